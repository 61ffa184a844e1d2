// SPDX-License-Identifier: MIT
// The eight converters in a loop on 1, 2, 4 ... threads up to the core count: calls per second.
// Each thread writes its own elements and reads its own parsed documents.
#include "VEKBenchFixtures.h"
#include "VEKBenchSuite.h"
#include "VEKLightXmlDocument.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The benchmark library calls this on each thread of a run, so cases, names and documents are
// locals that no two threads share. They are built before the state loop, which keeps parsing out
// of the measured time.
void EightConverters(benchmark::State& state) {
  std::vector<VEKConverterCase> cases = VEKConverterCases();
  std::vector<VEKUnicodeString> names;
  std::vector<VEKLightXmlDocument> documents(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    names.emplace_back(cases[i].kindName);
    const std::string text = VEKWrittenText(cases[i]);
    if (FAILED(documents[i].Parse(text.data(), text.size()))) {
      state.SkipWithError("an element text does not parse");
      return;
    }
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // A new element for each write, so making and freeing it is part of the measured time.
      VEKLightXmlElement element;
      benchmark::DoNotOptimize(cases[i].write(cases[i].record, cases[i].kind, names[i], element));
      benchmark::DoNotOptimize(element);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
      VEKVisPropertiesValues values;
      benchmark::DoNotOptimize(cases[i].read(documents[i].GetRoot(), values));
      benchmark::DoNotOptimize(values);
    }
  }
  // Eight fits four cases, each written once and read once per iteration. The factor does not
  // follow cases.size(), so a change in the number of cases needs a change here.
  state.SetItemsProcessed(state.iterations() * 8);
}

} // namespace

void VEKRegisterThreadBenchmarks(const VEKBenchOptions& options) {
  benchmark::internal::Benchmark* benchmark =
      benchmark::RegisterBenchmark("threads/module", EightConverters)
          ->Unit(benchmark::kNanosecond)
          ->UseRealTime()
          ->MinTime(options.threadMinTime)
          ->Repetitions(options.repetitions)
          ->ReportAggregatesOnly(true);
  // Threads adds a count to the same benchmark: 1, 2 and 4 give three runs.
  for (const int threads : options.threadCounts) {
    benchmark->Threads(threads);
  }
}
