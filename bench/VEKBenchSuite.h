// SPDX-License-Identifier: MIT
// Registration of the benchmark groups, and the table printed after the run.
#ifndef VEK_BENCH_SUITE_H
#define VEK_BENCH_SUITE_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// How long and how often each group runs.
struct VEKBenchOptions {
  double callMinTime = 0.1;   // seconds per repetition of a single-call benchmark
  double sceneMinTime = 0.2;  // seconds per repetition of a scene below a million elements
  double threadMinTime = 0.2; // seconds per repetition of a thread benchmark
  int repetitions = 5;        // repetitions whose median is reported
  int largeSceneRepetitions = 3;
  std::vector<std::size_t> sceneSizes = {1000, 10000, 100000, 1000000};
  // Scenes streamed to a file; --stream_write_max=10000000 adds ten million (1.5 GB, minutes).
  std::vector<std::size_t> streamWriteSizes = {1000, 10000, 100000, 1000000};
  std::vector<std::size_t> streamReadSizes = {100000, 1000000};
  std::vector<int> threadCounts; // 1, 2, 4 ... and the core count
};

void VEKRegisterConverterBenchmarks(const VEKBenchOptions& options);
void VEKRegisterSceneBenchmarks(const VEKBenchOptions& options);
void VEKRegisterThreadBenchmarks(const VEKBenchOptions& options);
void VEKRegisterStreamBenchmarks(const VEKBenchOptions& options);
// Whether the platform this program was built with has the stream reader.
bool VEKHasStreamReader();

// The median of one benchmark: time per iteration and its counters.
struct VEKBenchResult {
  double nanoseconds = 0; // CPU time per iteration (wall time for a thread benchmark)
  std::map<std::string, double> counters;
};

// Prints the runs as the console reporter does and keeps each benchmark's median, under its
// name without the repetition suffixes ("writer/Line/module", "scene_read/module/1000",
// "threads/module/threads:2").
class VEKTableReporter : public benchmark::ConsoleReporter {
public:
  // In colour only on a terminal.
  VEKTableReporter();
  void ReportRuns(const std::vector<Run>& runs) override;

  // The tables of the issue: converters, scenes, threads and the targets.
  void PrintTables(std::ostream& out, const VEKBenchOptions& options) const;

private:
  const VEKBenchResult* Find(const std::string& name) const;
  std::map<std::string, VEKBenchResult> results_;
};

#endif
