// SPDX-License-Identifier: MIT
// The benchmark program: checks that the baselines do what the converters do, runs every group
// (or those that --benchmark_filter selects) and prints the tables.
#include "VEKBenchAlloc.h"
#include "VEKBenchFixtures.h"
#include "VEKBenchSuite.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  VEKCountPugixmlAllocations();
  // Repetitions of all benchmarks run interleaved in random order, so that a busy machine's
  // slow spells fall on module and baseline alike; a flag on the command line comes after and
  // wins.
  // --stream_write_max=N streams scenes up to N elements (powers of ten from 1000), ours alone.
  std::vector<char*> arguments;
  const std::string streamMaxFlag = "--stream_write_max=";
  std::size_t streamMax = 1000000;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(streamMaxFlag, 0) == 0) {
      streamMax = std::stoul(argument.substr(streamMaxFlag.size()));
    } else {
      arguments.push_back(argv[i]);
    }
  }
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  argc = count;
  argv = arguments.data();
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  if (!VEKCheckBaselines()) {
    std::cerr << "a baseline does not do what its converter does\n";
    return 1;
  }

  VEKBenchOptions options;
  options.streamWriteSizes.clear();
  for (std::size_t count = 1000; count <= streamMax; count *= 10) {
    options.streamWriteSizes.push_back(count);
  }
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  for (int threads = 1; threads < cores; threads *= 2) {
    options.threadCounts.push_back(threads);
  }
  options.threadCounts.push_back(cores > 0 ? cores : 1);

  VEKRegisterConverterBenchmarks(options);
  VEKRegisterSceneBenchmarks(options);
  VEKRegisterThreadBenchmarks(options);
  VEKRegisterStreamBenchmarks(options);

  VEKTableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTables(std::cout, options);
  benchmark::Shutdown();
  return 0;
}
