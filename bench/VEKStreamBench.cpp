// SPDX-License-Identifier: MIT
// Scenes as streams, to and from a file: N objects, each with one attribute element and its
// colour, written by the converters through the stream writer and read element by element
// through the stream reader into the readers, each beside pugixml building or loading the
// whole document and the hand-written code. Reports elements per second and the peak of heap
// bytes in use during one pass.
#include "VEKBenchAlloc.h"
#include "VEKBenchBaselines.h"
#include "VEKBenchFixtures.h"
#include "VEKBenchSuite.h"
#include "VEKXmlStreamWriter.h"
#if VEK_BENCH_STREAM_READER
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKToolDump.h"
#include "VEKXmlStreamReader.h"
#endif

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char XSI_NAMESPACE_S[] = "http://www.w3.org/2001/XMLSchema-instance";

// The records of the objects repeat with this period, so that a scene of any size needs them
// made once.
constexpr std::size_t RECORD_PERIOD_S = 4096;

// A file in VEK_BENCH_TMPDIR, or else in /dev/shm when there is one, so that what is timed is
// the writing and reading and not the disk's writeback; /tmp otherwise.
std::string ScenePath(const char* what, std::size_t count) {
  const char* folder = std::getenv("VEK_BENCH_TMPDIR");
  if (folder == nullptr) {
    folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  }
  return std::string(folder) + "/vek_bench_" + what + "_" + std::to_string(count) + "_" +
         std::to_string(getpid()) + ".xml";
}

std::vector<VEKVisPropertiesValues> PeriodRecords() {
  std::vector<VEKVisPropertiesValues> records;
  for (std::size_t i = 0; i < RECORD_PERIOD_S; ++i) {
    records.push_back(VEKSceneRecord(i));
  }
  return records;
}

// Runs `pass` once with the bytes followed, then in the timed loop; the file it writes or
// reads is `path`.
template <typename Pass>
void RunStream(benchmark::State& state, const std::string& path, Pass pass) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  VEKResetHeapCounters(true);
  pass();
  const double peak = static_cast<double>(VEKGetHeapCounters().peakBytes);
  VEKResetHeapCounters(false);
  for (auto _ : state) {
    pass();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(count));
  state.counters["peak_bytes"] = peak;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fseek(file, 0, SEEK_END);
    state.counters["text_bytes"] = static_cast<double>(std::ftell(file));
    std::fclose(file);
  }
}

// ---- Writing: line elements only, as the line writer makes them

void StreamWriteWithModule(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  std::vector<VEKVisPropertiesValues> records = PeriodRecords();
  const std::string path = ScenePath("stream_write_module", count);
  const VEKUnicodeString objectName("Object");
  const VEKUnicodeString lineName("LineAttributes");
  VEKLightXmlElement scene;
  scene.SetTagName("Scene");
  scene.SetAttribute("xmlns:xsi", XSI_NAMESPACE_S);
  RunStream(state, path, [&] {
    std::remove(path.c_str()); // a new file each pass, as for the baseline
    VEKXmlStreamWriter writer;
    if (writer.OpenFile(path.c_str()) != S_OK || writer.BeginRoot(scene) != S_OK) {
      state.SkipWithError(writer.GetErrorMessage().ToUtf8());
      return;
    }
    for (std::size_t i = 0; i < count; ++i) {
      VEKLightXmlElement line;
      VEKOrvoGeneratorServices::CreateOrvoLineAttributes(records[i % RECORD_PERIOD_S], 2, lineName,
                                                         line);
      VEKLightXmlElement object;
      object.SetTagName(objectName);
      object.AddChild(line);
      writer.Append(object);
    }
    if (writer.EndRoot() != S_OK) {
      state.SkipWithError(writer.GetErrorMessage().ToUtf8());
    }
  });
  std::remove(path.c_str());
}

void StreamWriteByHand(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const std::vector<VEKVisPropertiesValues> records = PeriodRecords();
  const std::string path = ScenePath("stream_write_pugixml", count);
  RunStream(state, path, [&] {
    std::remove(path.c_str()); // a new file each pass, as for the module
    pugi::xml_document document;
    pugi::xml_node scene = document.append_child("Scene");
    scene.append_attribute("xmlns:xsi").set_value(XSI_NAMESPACE_S);
    for (std::size_t i = 0; i < count; ++i) {
      VEKWriteLineByHand(records[i % RECORD_PERIOD_S], "LineAttributes",
                         scene.append_child("Object"));
    }
    if (!document.save_file(path.c_str(), "", pugi::format_raw | pugi::format_no_declaration,
                            pugi::encoding_utf8)) {
      state.SkipWithError("pugixml cannot save the scene");
    }
  });
  std::remove(path.c_str());
}

// ---- Reading: the four kinds in turn, each object's element read by the reader of its kind

// The mixed scene file of `count` objects, made once for the benchmark that reads it.
struct MixedScene {
  explicit MixedScene(std::size_t count) : path(ScenePath("stream_read", count)) {
    VEKWriteMixedScene(path, count);
  }
  ~MixedScene() { std::remove(path.c_str()); }
  MixedScene(const MixedScene&) = delete;
  MixedScene& operator=(const MixedScene&) = delete;
  std::string path;
};

#if VEK_BENCH_STREAM_READER
void StreamReadWithModule(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const MixedScene scene(count);
  const std::vector<VEKConverterCase> cases = VEKConverterCases();
  std::vector<VEKVisPropertiesValues> records(count);
  RunStream(state, scene.path, [&] {
    VEKXmlStreamReader reader;
    if (reader.OpenFile(scene.path.c_str()) != S_OK) {
      state.SkipWithError("cannot open the scene");
      return;
    }
    const VEKLightXmlParsedElement* object = nullptr;
    std::size_t i = 0;
    HRESULT hr = S_OK;
    while ((hr = reader.Next(object)) == S_OK && i < count) {
      ChildPosition position = object->GetFirstChildPosition();
      cases[i % 4].read(object->GetNextChild(position), records[i]);
      ++i;
    }
    if (hr != S_FALSE || i != count) {
      state.SkipWithError("the scene does not read back");
    }
  });
}

// The scene library's reader on the same file: every attribute element with its kind, place,
// owner and the record its reader set (no paths), the figure to hold beside the one above.
void SceneReadWithLibrary(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const MixedScene scene(count);
  std::uint64_t allocations = 0;
  std::uint64_t passes = 0;
  RunStream(state, scene.path, [&] {
    VEKSceneReader reader;
    reader.SetPaths(false);
    if (reader.Open(scene.path) != VEKSceneStatus::Loaded) {
      state.SkipWithError("cannot open the scene");
      return;
    }
    VEKSceneElement element;
    std::size_t i = 0;
    const std::uint64_t before = VEKGetHeapCounters().allocations;
    while (reader.Next(element)) {
      const VEKReadout readout = VEKReadElement(element.kind, *element.element);
      benchmark::DoNotOptimize(readout.result);
      ++i;
    }
    allocations += VEKGetHeapCounters().allocations - before;
    ++passes;
    if (reader.Status() != VEKSceneStatus::Loaded || i != count) {
      state.SkipWithError("the scene does not read back");
    }
  });
  state.counters["allocs_per_element"] =
      static_cast<double>(allocations) / static_cast<double>(passes * count);
}

// The tool's dump on the same file: each element read, analysed (warnings, refusal) and its
// text or JSON line appended to one buffer that is emptied as the tool writes it out; the
// allocations per element show that neither reading nor formatting allocates once warmed up.
void SceneDump(benchmark::State& state, bool json) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const MixedScene scene(count);
  std::uint64_t allocations = 0;
  std::uint64_t passes = 0;
  RunStream(state, scene.path, [&] {
    VEKSceneReader reader;
    reader.SetPaths(true); // as the tool's dump reads
    if (reader.Open(scene.path) != VEKSceneStatus::Loaded) {
      state.SkipWithError("cannot open the scene");
      return;
    }
    VEKElementReport report;
    VEKRunCounts counts;
    std::string pending;
    std::size_t written = 0;
    const std::uint64_t before = VEKGetHeapCounters().allocations;
    while (reader.Next(report.element)) {
      VEKAnalyseElement(report.element, report);
      if (json) {
        VEKAppendDumpJson(scene.path, report, counts, pending);
      } else {
        VEKAppendDumpText(report, counts, pending);
      }
      if (pending.size() >= 64 * 1024) {
        written += pending.size();
        pending.clear();
      }
    }
    allocations += VEKGetHeapCounters().allocations - before;
    ++passes;
    benchmark::DoNotOptimize(written);
    if (reader.Status() != VEKSceneStatus::Loaded || counts.elements != count) {
      state.SkipWithError("the scene does not read back");
    }
  });
  state.counters["allocs_per_element"] =
      static_cast<double>(allocations) / static_cast<double>(passes * count);
}

void SceneDumpText(benchmark::State& state) {
  SceneDump(state, false);
}

void SceneDumpJson(benchmark::State& state) {
  SceneDump(state, true);
}
#endif

void StreamReadByHand(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const MixedScene scene(count);
  const std::vector<VEKConverterCase> cases = VEKConverterCases();
  std::vector<VEKVisPropertiesValues> records(count);
  RunStream(state, scene.path, [&] {
    pugi::xml_document document;
    if (!document.load_file(scene.path.c_str(), pugi::parse_default, pugi::encoding_utf8)) {
      state.SkipWithError("the scene does not parse");
      return;
    }
    std::size_t i = 0;
    for (pugi::xml_node object = document.document_element().first_child(); object && i < count;
         object = object.next_sibling()) {
      cases[i % 4].readByHand(object.first_child(), records[i]);
      ++i;
    }
  });
}

void Register(const char* name, void (*function)(benchmark::State&), std::size_t count,
              const VEKBenchOptions& options) {
  benchmark::internal::Benchmark* benchmark = benchmark::RegisterBenchmark(name, function)
                                                  ->Arg(static_cast<std::int64_t>(count))
                                                  ->Unit(benchmark::kMillisecond)
                                                  ->ReportAggregatesOnly(true);
  if (count >= 1000000) {
    // A million elements take about a second: timed once per repetition.
    benchmark->Iterations(1)->Repetitions(options.largeSceneRepetitions);
  } else {
    benchmark->MinTime(options.sceneMinTime)->Repetitions(options.repetitions);
  }
}

} // namespace

bool VEKHasStreamReader() {
  return VEK_BENCH_STREAM_READER != 0;
}

void VEKRegisterStreamBenchmarks(const VEKBenchOptions& options) {
  for (const std::size_t count : options.streamWriteSizes) {
    Register("stream_write/module", StreamWriteWithModule, count, options);
    if (count <= 1000000) { // ten million elements as one document take gigabytes
      Register("stream_write/pugixml", StreamWriteByHand, count, options);
    }
  }
  for (const std::size_t count : options.streamReadSizes) {
#if VEK_BENCH_STREAM_READER
    Register("stream_read/module", StreamReadWithModule, count, options);
    Register("scene_read/library", SceneReadWithLibrary, count, options);
    Register("scene_dump/text", SceneDumpText, count, options);
    Register("scene_dump/json", SceneDumpJson, count, options);
#endif
    Register("stream_read/pugixml", StreamReadByHand, count, options);
  }
}
