// SPDX-License-Identifier: MIT
// Each converter on a representative record or element, beside its hand-written pugixml
// baseline: time per call and heap allocations per call.
#include "VEKBenchAlloc.h"
#include "VEKBenchFixtures.h"
#include "VEKBenchSuite.h"
#include "VEKLightXmlDocument.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Registers a module and a pugixml benchmark for the writer and for the reader of each converter
// case, and one more reader pair for the LineBetween text. Registration only stores each function
// with copies of its arguments; the library runs them later. Each benchmark function prepares its
// input, resets the heap counters, runs the timed loop and then calls CountAllocations. The
// counters are shared state, so the reset has to stand between the set-up and the loop, or the
// allocations of the set-up would be counted as well.
void CountAllocations(benchmark::State& state) {
  // Has to run after the loop, when iterations() holds the finished count: 3000 allocations in
  // 1000 iterations give 3.
  state.counters["allocs"] = static_cast<double>(VEKGetHeapCounters().allocations) /
                             static_cast<double>(state.iterations());
}

void WriteWithModule(benchmark::State& state, VEKConverterCase entry) {
  // Built before the reset, so that the loop pays for the writer and its element but not for the
  // name.
  const VEKUnicodeString name(entry.kindName);
  VEKResetHeapCounters(false);
  for (auto _ : state) {
    VEKLightXmlElement element;
    const HRESULT hr = entry.write(entry.record, entry.kind, name, element);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(element);
  }
  CountAllocations(state);
}

// The element is appended to a document kept for the whole run and removed again, so that
// pugixml reuses its memory page as it would in a document of many elements.
void WriteByHand(benchmark::State& state, VEKConverterCase entry) {
  pugi::xml_document document;
  VEKResetHeapCounters(false);
  for (auto _ : state) {
    const pugi::xml_node node = entry.writeByHand(entry.record, entry.kindName, document);
    benchmark::DoNotOptimize(node);
    document.remove_child(node);
  }
  CountAllocations(state);
}

void ReadWithModule(benchmark::State& state, VEKReaderFunction read, std::string text) {
  // Parsed outside the timed loop, but once per call of this function, which the library may call
  // several times while it looks for a fitting iteration count.
  VEKLightXmlDocument document;
  if (FAILED(document.Parse(text.data(), text.size()))) {
    state.SkipWithError("the element text does not parse");
    return;
  }
  VEKLightXmlElementItf* const element = document.GetRoot();
  VEKResetHeapCounters(false);
  for (auto _ : state) {
    // A fresh record each time, so that nothing read in one iteration carries over to the next,
    // although the element is the same.
    VEKVisPropertiesValues values;
    const HRESULT hr = read(element, values);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(values);
  }
  CountAllocations(state);
}

void ReadByHand(benchmark::State& state, VEKHandReaderFunction read, std::string text) {
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) {
    state.SkipWithError("the element text does not parse");
    return;
  }
  const pugi::xml_node element = document.document_element();
  VEKResetHeapCounters(false);
  for (auto _ : state) {
    VEKVisPropertiesValues values;
    const bool ok = read(element, values);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(values);
  }
  CountAllocations(state);
}

void Configure(benchmark::internal::Benchmark* benchmark, const VEKBenchOptions& options) {
  // The parameter has the name of the namespace; `benchmark::` still finds the namespace, because
  // lookup before `::` passes over variables.
  benchmark->Unit(benchmark::kNanosecond)
      ->MinTime(options.callMinTime)
      ->Repetitions(options.repetitions)
      ->ReportAggregatesOnly(true);
}

} // namespace

void VEKRegisterConverterBenchmarks(const VEKBenchOptions& options) {
  for (const VEKConverterCase& entry : VEKConverterCases()) {
    const std::string kind = entry.kindName;
    Configure(benchmark::RegisterBenchmark(("writer/" + kind + "/module").c_str(), WriteWithModule,
                                           entry),
              options);
    Configure(
        benchmark::RegisterBenchmark(("writer/" + kind + "/pugixml").c_str(), WriteByHand, entry),
        options);
  }
  for (const VEKConverterCase& entry : VEKConverterCases()) {
    const std::string kind = entry.kindName;
    // Written once here and copied into both registrations, so that the two sides read identical
    // text.
    const std::string text = VEKWrittenText(entry);
    Configure(benchmark::RegisterBenchmark(("reader/" + kind + "/module").c_str(), ReadWithModule,
                                           entry.read, text),
              options);
    Configure(benchmark::RegisterBenchmark(("reader/" + kind + "/pugixml").c_str(), ReadByHand,
                                           entry.readByHand, text),
              options);
    // LineBetween is no case of its own: it runs the readers of Line on another text, and so has
    // no writer benchmark.
    if (kind == "Line") {
      const std::string between = VEKLineBetweenText();
      Configure(benchmark::RegisterBenchmark("reader/LineBetween/module", ReadWithModule,
                                             entry.read, between),
                options);
      Configure(benchmark::RegisterBenchmark("reader/LineBetween/pugixml", ReadByHand,
                                             entry.readByHand, between),
                options);
    }
  }
}
