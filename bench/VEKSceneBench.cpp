// SPDX-License-Identifier: MIT
// Whole scenes of N line elements: written by the writers and saved as XML text, and that text
// parsed and every element translated, each beside the hand-written pugixml baseline. Reports
// elements per second and the peak of heap bytes in use during one pass, measured in a pass of
// its own before the timed ones.
#include "VEKBenchAlloc.h"
#include "VEKBenchBaselines.h"
#include "VEKBenchFixtures.h"
#include "VEKBenchSuite.h"
#include "VEKLightXmlDocument.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Registers four scene benchmarks, writing and reading by module and by pugixml, for each
// configured size. The size travels as the benchmark's argument and comes back as state.range(0).
// Each benchmark function prepares its records or text first and then hands RunScene a lambda that
// does one whole pass. RunScene calls it once to find the peak and then repeatedly for the time,
// so a pass has to be repeatable and to build its documents anew. The heap counters are shared
// state, which makes the order of resets and readings in RunScene matter.
std::vector<VEKVisPropertiesValues> SceneRecords(std::size_t count) {
  std::vector<VEKVisPropertiesValues> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    records.push_back(VEKSceneRecord(i));
  }
  return records;
}

// Runs `pass` once with the bytes followed, then in the timed loop. `pass` returns the size
// of the scene's text.
template <typename Pass> void RunScene(benchmark::State& state, Pass pass) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  VEKResetHeapCounters(true);
  const std::size_t textBytes = pass();
  // Has to be read before the next reset, which starts the counters afresh for the timed loop and
  // keeps the allocations of this first pass out of its total.
  const double peak = static_cast<double>(VEKGetHeapCounters().peakBytes);
  VEKResetHeapCounters(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pass());
  }
  // The library divides the items by the time: 10 passes over 1000 elements count as 10000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(count));
  state.counters["text_bytes"] = static_cast<double>(textBytes);
  state.counters["peak_bytes"] = peak;
  // Divided by passes and then by elements: 50000 allocations in 10 passes over 1000 elements give
  // 5.
  state.counters["allocs_per_element"] = static_cast<double>(VEKGetHeapCounters().allocations) /
                                         static_cast<double>(state.iterations()) /
                                         static_cast<double>(count);
}

void WriteWithModule(benchmark::State& state) {
  const std::vector<VEKVisPropertiesValues> source =
      SceneRecords(static_cast<std::size_t>(state.range(0)));
  std::vector<VEKVisPropertiesValues> records = source;
  // Both names are built once, outside the pass, so their conversion counts neither in the time
  // nor in the allocations per element.
  const VEKUnicodeString sceneName("Scene");
  const VEKUnicodeString lineName("Line");
  RunScene(state, [&] {
    VEKLightXmlElement scene;
    scene.SetTagName(sceneName);
    for (VEKVisPropertiesValues& record : records) {
      VEKLightXmlElement line;
      VEKOrvoGeneratorServices::CreateOrvoLineAttributes(record, 2, lineName, line);
      scene.AddChild(line);
    }
    std::string text;
    // The element tree is still alive while the text grows, so the peak covers both together. The
    // same holds for the document and text of WriteByHand.
    VEKWriteXml(scene, text);
    return text.size();
  });
}

void WriteByHand(benchmark::State& state) {
  const std::vector<VEKVisPropertiesValues> records =
      SceneRecords(static_cast<std::size_t>(state.range(0)));
  RunScene(state, [&] {
    pugi::xml_document document;
    pugi::xml_node scene = document.append_child("Scene");
    for (const VEKVisPropertiesValues& record : records) {
      VEKWriteLineByHand(record, "Line", scene);
    }
    std::string text;
    VEKBenchStringWriter writer(text);
    // Raw format leaves out indentation and line breaks, so that none of them add to text_bytes.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return text.size();
  });
}

void ReadWithModule(benchmark::State& state) {
  const std::string text = VEKSceneText(static_cast<std::size_t>(state.range(0)));
  // Allocated before RunScene, so the vector's own storage is not among the allocations of a pass.
  // The passes share it: the first fills fresh records, the later ones overwrite them.
  std::vector<VEKVisPropertiesValues> records(static_cast<std::size_t>(state.range(0)));
  RunScene(state, [&] {
    VEKLightXmlDocument document;
    if (FAILED(document.Parse(text.data(), text.size()))) {
      // The text is the same in every pass, so a failure shows in the first one, before the timed
      // loop, which then runs no iterations.
      state.SkipWithError("the scene does not parse");
      return text.size();
    }
    const VEKLightXmlParsedElement* scene = document.GetRoot();
    std::size_t i = 0;
    ChildPosition position = scene->GetFirstChildPosition();
    // GetNextChild advances `position`, so it must be called exactly once per turn. The scene may
    // hold no more elements than `records`, since `i` is not checked.
    while (position != nullptr) {
      VEKLightXmlElementItf* line = scene->GetNextChild(position);
      VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(line, records[i++]);
    }
    return text.size();
  });
}

void ReadByHand(benchmark::State& state) {
  const std::string text = VEKSceneText(static_cast<std::size_t>(state.range(0)));
  std::vector<VEKVisPropertiesValues> records(static_cast<std::size_t>(state.range(0)));
  RunScene(state, [&] {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) {
      state.SkipWithError("the scene does not parse");
      return text.size();
    }
    std::size_t i = 0;
    // An empty node converts to false, which ends the loop after the last sibling and skips it for
    // a scene without children.
    for (pugi::xml_node line = document.document_element().first_child(); line;
         line = line.next_sibling()) {
      VEKReadLineByHand(line, records[i++]);
    }
    return text.size();
  });
}

} // namespace

void VEKRegisterSceneBenchmarks(const VEKBenchOptions& options) {
  struct Entry {
    const char* name;
    void (*function)(benchmark::State&);
  };
  const Entry entries[] = {{"scene_write/module", WriteWithModule},
                           {"scene_write/pugixml", WriteByHand},
                           {"scene_read/module", ReadWithModule},
                           {"scene_read/pugixml", ReadByHand}};
  // Each name is combined with each size, and the library appends the argument: scene_read/module
  // with 1000 becomes scene_read/module/1000.
  for (const Entry& entry : entries) {
    for (const std::size_t count : options.sceneSizes) {
      benchmark::internal::Benchmark* benchmark =
          benchmark::RegisterBenchmark(entry.name, entry.function)
              ->Arg(static_cast<std::int64_t>(count))
              ->Unit(benchmark::kMillisecond)
              ->ReportAggregatesOnly(true);
      // The limit is inclusive. A fixed iteration count and a minimum time exclude each other in
      // the library, so each branch sets just one of them. With one iteration a repetition still
      // makes two passes, the first being the untimed one for the peak.
      if (count >= 1000000) {
        // A million elements take about a second: timed once per repetition.
        benchmark->Iterations(1)->Repetitions(options.largeSceneRepetitions);
      } else {
        benchmark->MinTime(options.sceneMinTime)->Repetitions(options.repetitions);
      }
    }
  }
}
