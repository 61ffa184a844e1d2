// SPDX-License-Identifier: MIT
#include "VEKBenchFixtures.h"
#include "VEKBenchSuite.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

// printf-style formatting into a string. The argument types must match the format, and a result
// longer than 511 characters is cut there.
std::string Format(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

std::string CpuModel() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    // rfind with position 0 tests for a prefix without searching the rest of the line. The first
    // match is returned, which is the first processor listed; the + 2 skips the colon and the
    // blank after it.
    if (line.rfind("model name", 0) == 0) {
      return line.substr(line.find(':') + 2);
    }
  }
  // Reached when the file cannot be opened, since getline then fails at once, or when it has no
  // such line.
  return "unknown";
}

// glibc's malloc settings as the environment gives them.
std::string MallocSettings() {
  const char* const names[] = {
      "GLIBC_TUNABLES",  "MALLOC_ARENA_MAX", "MALLOC_MMAP_THRESHOLD_", "MALLOC_TRIM_THRESHOLD_",
      "MALLOC_TOP_PAD_", "MALLOC_MMAP_MAX_", "MALLOC_PERTURB_",        "MALLOC_CHECK_"};
  std::string set;
  for (const char* name : names) {
    // getenv returns null just for an unset variable, so one set to an empty value is still
    // listed. Two set variables read like "MALLOC_ARENA_MAX=1, MALLOC_PERTURB_=5".
    if (const char* value = std::getenv(name)) {
      set += std::string(set.empty() ? "" : ", ") + name + "=" + value;
    }
  }
  return set.empty() ? "glibc malloc with its default settings (no tunables, no MALLOC_* "
                       "variables), the same for the module and the baselines"
                     : "glibc malloc with " + set + ", the same for the module and the baselines";
}

// The table's convention for a missing figure: a negative value prints as "-", whereas 0 is a real
// measurement and is printed. Callers may scale a value first, since -1 / 1e6 is still negative.
std::string Number(double value, const char* format) {
  return value < 0 ? std::string("-") : Format(format, value);
}

const char* Verdict(bool met) {
  return met ? "met" : "NOT met";
}

} // namespace

// OO_Defaults is tabular with colour, OO_Tabular the same layout without it, which keeps escape
// codes out of a redirected file.
VEKTableReporter::VEKTableReporter()
    : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

// Lets the base class print the runs, then stores one result per benchmark for PrintTables, which
// therefore has to be called after the benchmarks have run.
void VEKTableReporter::ReportRuns(const std::vector<Run>& runs) {
  benchmark::ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // With several repetitions the median aggregate is kept, and the single runs, mean and
    // deviation are passed over. With one repetition there are no aggregates, so the iteration run
    // itself is taken.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if (run.error_occurred || !(median || single)) {
      continue;
    }
    // Rebuilt from its parts, because the full run name can also carry settings such as the
    // minimum time or the repetitions. PrintTables looks results up under exactly these strings:
    // "scene_read/module" with the argument "1000" becomes "scene_read/module/1000".
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) {
      name += "/" + run.run_name.args;
    }
    if (!run.run_name.threads.empty()) {
      name += "/" + run.run_name.threads;
    }
    // Creates the entry on first use. A later run of the same name overwrites the time and the
    // counters it brings.
    VEKBenchResult& result = results_[name];
    // Thread time for one thread, so that a busy machine's preemptions do not count; wall time
    // for several.
    const bool wall = !run.run_name.threads.empty();
    // The adjusted times are expressed in the run's own unit, so dividing by the units per second
    // and multiplying by 1e9 gives nanoseconds. A benchmark in microseconds that reports 2.5
    // becomes 2.5 * 1e9 / 1e6 = 2500 ns.
    result.nanoseconds = (wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) * 1e9 /
                         benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& counter : run.counters) {
      result.counters[counter.first] = counter.second.value;
    }
  }
}

// The pointer refers into `results_` and is null for an unknown name. It uses find rather than
// operator[], which would insert an empty result and is not available on a const map.
const VEKBenchResult* VEKTableReporter::Find(const std::string& name) const {
  const auto found = results_.find(name);
  return found == results_.end() ? nullptr : &found->second;
}

void VEKTableReporter::PrintTables(std::ostream& out, const VEKBenchOptions& options) const {
  // A value of -1 stands for a benchmark that did not run (filtered out or failed).
  const auto time = [&](const std::string& name) {
    const VEKBenchResult* result = Find(name);
    return result ? result->nanoseconds : -1.0;
  };
  const auto counter = [&](const std::string& name, const char* key) {
    const VEKBenchResult* result = Find(name);
    // A benchmark that ran without reporting this counter counts as missing too. The test is
    // needed because `at` throws for an absent key.
    if (result == nullptr || result->counters.count(key) == 0) {
      return -1.0;
    }
    return result->counters.at(key);
  };
  // Passes the missing mark on: if either figure is negative the ratio is -1, and a zero divisor
  // gives -1 instead of infinity. A numerator of 0 is valid and yields 0.
  const auto ratio = [](double a, double b) { return (a < 0 || b <= 0) ? -1.0 : a / b; };

  out << "\n## Machine\n\n"
      << std::thread::hardware_concurrency() << " cores, " << CpuModel() << "; " << MallocSettings()
      << ". Medians of " << options.repetitions << " repetitions (" << options.largeSceneRepetitions
      << " for a million elements), run interleaved in random order, of the thread's CPU time "
         "(wall time for the thread group); ratios are module / baseline from this run.\n";

  // Worst figures, for the targets.
  double worstWriter = -1;
  double worstReader = -1;
  double worstReaderAllocations = -1;
  // Cleared by any converter row without a ratio, so that a filtered run cannot meet the writer
  // and reader targets on the rows it happens to have.
  bool allConverters = true;

  out << "\n## Converters, one call (ns; heap allocations per call)\n\n"
      << "| converter | module ns | allocs | pugixml ns | allocs | ratio | target |\n"
      << "|---|---:|---:|---:|---:|---:|---|\n";
  const std::vector<VEKConverterCase> cases = VEKConverterCases();
  // `name` is the common stem of the row's two benchmarks, to which "/module" and "/pugixml" are
  // added for the lookup; `writer` selects the limit and the worst figure that the row feeds.
  struct Row {
    std::string label;
    std::string name;
    bool writer;
  };
  std::vector<Row> rows;
  for (const VEKConverterCase& entry : cases) {
    rows.push_back({entry.writerName, std::string("writer/") + entry.kindName, true});
  }
  for (const VEKConverterCase& entry : cases) {
    rows.push_back({entry.readerName, std::string("reader/") + entry.kindName, false});
    // The line reader gets a second row, for the thickness between two table entries.
    if (std::string(entry.kindName) == "Line") {
      rows.push_back({std::string(entry.readerName) + ", 0.37 mm", "reader/LineBetween", false});
    }
  }
  for (const Row& row : rows) {
    const double module = time(row.name + "/module");
    const double baseline = time(row.name + "/pugixml");
    const double allocations = counter(row.name + "/module", "allocs");
    const double r = ratio(module, baseline);
    // These limits decide the verdict in the row; the Targets table at the end repeats them as its
    // own literals, so a change has to be made in both places.
    const double limit = row.writer ? 0.5 : 1.0;
    // The worst figures start at -1, so the first real ratio replaces it through std::max. A row
    // without a ratio contributes nothing to them, its allocation count included.
    if (r < 0) {
      allConverters = false;
    } else if (row.writer) {
      worstWriter = std::max(worstWriter, r);
    } else {
      worstReader = std::max(worstReader, r);
      worstReaderAllocations = std::max(worstReaderAllocations, allocations);
    }
    out << "| " << row.label << " | " << Number(module, "%.1f") << " | "
        << Number(allocations, "%.2f") << " | " << Number(baseline, "%.1f") << " | "
        << Number(counter(row.name + "/pugixml", "allocs"), "%.2f") << " | " << Number(r, "%.2f")
        << " | " << Format("<= %.1f", limit)
        << (r < 0        ? ""
            : r <= limit ? ", met"
                         : ", NOT met")
        << " |\n";
  }

  // Scenes: time per element, elements per second and peak heap over the text size.
  std::map<std::string, std::vector<double>> perElement; // module's ns per element by N
  double worstReadPeak = -1;
  // The word is both part of the benchmark names ("scene_write/module/1000") and the key into
  // `perElement`, so it has to match the names used at registration.
  for (const char* direction : {"write", "read"}) {
    out << "\n## Scene " << direction << ", N line elements ("
        << (std::string(direction) == "write" ? "writers and save as XML text"
                                              : "parse with VEKLightXmlDocument and translate")
        << ")\n\n"
        << "| N | text MB | module ns/el | module el/s | pugixml ns/el | pugixml el/s | ratio "
           "| module peak MB (x text) | pugixml peak MB (x text) |\n"
        << "|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const std::size_t count : options.sceneSizes) {
      const std::string suffix = "/" + std::to_string(count);
      const std::string module = std::string("scene_") + direction + "/module" + suffix;
      const std::string baseline = std::string("scene_") + direction + "/pugixml" + suffix;
      const double n = static_cast<double>(count);
      // One iteration handles the whole scene, so the time is divided by N: 500,000,000 ns for a
      // million elements are 500 ns each.
      const double moduleTime = time(module) < 0 ? -1 : time(module) / n;
      const double baselineTime = time(baseline) < 0 ? -1 : time(baseline) / n;
      // The module's text size serves as the divisor for both peak columns, so the baseline's "x
      // text" figure also needs the module's run.
      const double text = counter(module, "text_bytes");
      const double modulePeak = counter(module, "peak_bytes");
      const double baselinePeak = counter(baseline, "peak_bytes");
      // Sizes that did not run are left out, which `spread` later notices by the shorter list.
      if (moduleTime >= 0) {
        perElement[direction].push_back(moduleTime);
      }
      const double modulePeakRatio = ratio(modulePeak, text);
      if (std::string(direction) == "read" && modulePeakRatio >= 0) {
        worstReadPeak = std::max(worstReadPeak, modulePeakRatio);
      }
      // The rate is the inverse of the time per element: 500 ns give 1e9 / 500 = 2e+06 elements
      // per second. The guards keep a missing time from being turned into a rate.
      out << "| " << count << " | " << Number(text / 1e6, "%.2f") << " | "
          << Number(moduleTime, "%.1f") << " | "
          << Number(moduleTime < 0 ? -1 : 1e9 / moduleTime, "%.3g") << " | "
          << Number(baselineTime, "%.1f") << " | "
          << Number(baselineTime < 0 ? -1 : 1e9 / baselineTime, "%.3g") << " | "
          << Number(ratio(moduleTime, baselineTime), "%.2f") << " | "
          << Number(modulePeak / 1e6, "%.2f") << " (" << Number(modulePeakRatio, "%.2f") << ") | "
          << Number(baselinePeak / 1e6, "%.2f") << " (" << Number(ratio(baselinePeak, text), "%.2f")
          << ") |\n";
    }
  }

  // Streams to and from a file: time per element, and peak heap beside the file's size.
  std::vector<double> streamWriteTimes;
  double worstStreamWrite = -1;
  double worstStreamRead = -1;
  bool allStreamReads = true;
  // `sizes` points into `options`, which outlives the loop, and doubles as the mark that tells the
  // write group from the read group.
  const struct {
    const char* name;
    const char* title;
    const std::vector<std::size_t>* sizes;
  } streams[] = {
      {"stream_write",
       "Stream write to a file, N objects of one line element (converters and the stream writer; "
       "pugixml builds the whole document and saves it)",
       &options.streamWriteSizes},
      {"stream_read",
       VEKHasStreamReader()
           ? "Stream read of a scene file, N objects of the four kinds in turn (the stream reader "
             "into the four readers; pugixml loads the file and the code by hand reads it)"
           : "Stream read of a scene file (this platform has no stream reader yet)",
       &options.streamReadSizes},
  };
  for (const auto& stream : streams) {
    // Compares addresses, not contents, so it holds even if both size lists are equal.
    const bool write = stream.sizes == &options.streamWriteSizes;
    out << "\n## " << stream.title << "\n\n"
        << "| N | file MB | module ns/el | pugixml ns/el | ratio | module peak MB | pugixml peak "
           "MB |\n|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const std::size_t count : *stream.sizes) {
      const std::string suffix = "/" + std::to_string(count);
      const std::string module = std::string(stream.name) + "/module" + suffix;
      const std::string baseline = std::string(stream.name) + "/pugixml" + suffix;
      const double n = static_cast<double>(count);
      const double moduleTime = time(module) < 0 ? -1 : time(module) / n;
      const double baselineTime = time(baseline) < 0 ? -1 : time(baseline) / n;
      const double r = ratio(moduleTime, baselineTime);
      if (write && moduleTime >= 0) {
        streamWriteTimes.push_back(moduleTime);
      }
      // A reference, so the update below lands in the worst figure of the group being printed.
      double& worst = write ? worstStreamWrite : worstStreamRead;
      // The groups treat a missing ratio differently. A write size without a baseline is left out
      // of the worst figure, so the module may be streamed alone at some sizes; one missing read
      // size invalidates the read figure as a whole.
      if (r >= 0) {
        worst = std::max(worst, r);
      } else if (!write) {
        allStreamReads = false;
      }
      // Either benchmark may supply the file size: a missing one is -1, so the maximum picks the
      // other.
      const double text = std::max(counter(module, "text_bytes"), counter(baseline, "text_bytes"));
      out << "| " << count << " | " << Number(text < 0 ? -1 : text / 1e6, "%.1f") << " | "
          << Number(moduleTime, "%.1f") << " | " << Number(baselineTime, "%.1f") << " | "
          << Number(r, "%.2f") << " | " << Number(counter(module, "peak_bytes") / 1e6, "%.2f")
          << " | " << Number(counter(baseline, "peak_bytes") / 1e6, "%.2f") << " |\n";
    }
  }
  // Needs a time for every requested size, otherwise it stays at -1. The check for an empty list
  // comes before the iterators are dereferenced. Times from 480 to 600 ns give 600 / 480 - 1 =
  // 0.25, which is over the 0.20 target.
  const double streamWriteSpread =
      streamWriteTimes.size() == options.streamWriteSizes.size() && !streamWriteTimes.empty()
          ? *std::max_element(streamWriteTimes.begin(), streamWriteTimes.end()) /
                    *std::min_element(streamWriteTimes.begin(), streamWriteTimes.end()) -
                1.0
          : -1.0;
  // Drops a worst figure that was taken from part of the sizes, so the target shows "-" rather
  // than a partial result.
  if (!allStreamReads) {
    worstStreamRead = -1;
  }

  out << "\n## Threads: the eight converters in a loop (calls per second)\n\n"
      << "| threads | calls/s | calls/s per thread | x 1 thread |\n|---:|---:|---:|---:|\n";
  // The reference for the last column and for the two-thread target; without it both show "-".
  const double single = counter("threads/module/threads:1", "items_per_second");
  double twoThreads = -1;
  for (const int threads : options.threadCounts) {
    const double rate =
        counter("threads/module/threads:" + std::to_string(threads), "items_per_second");
    // If the thread counts do not include 2, as on a single core, `twoThreads` keeps its -1 and
    // the target counts as not met.
    if (threads == 2) {
      twoThreads = ratio(rate, single);
    }
    // Perfect scaling would keep the per-thread column constant: 3.6e+06 calls per second on 2
    // threads are 1.8e+06 for each.
    out << "| " << threads << " | " << Number(rate, "%.3g") << " | "
        << Number(rate < 0 ? -1 : rate / threads, "%.3g") << " | "
        << Number(ratio(rate, single), "%.2f") << " |\n";
  }

  // Spread of the module's time per element over the scene sizes: max / min - 1.
  const auto spread = [&](const char* direction) {
    // operator[] creates an empty list for a direction without results, and the size test then
    // returns -1. One missing scene size has the same effect, since a spread over fewer sizes
    // could look better than it is.
    const std::vector<double>& times = perElement[direction];
    if (times.size() != options.sceneSizes.size()) {
      return -1.0;
    }
    return *std::max_element(times.begin(), times.end()) /
               *std::min_element(times.begin(), times.end()) -
           1.0;
  };
  // The two scene targets use this fixed size, looked up by name, so 100000 has to be among the
  // scene sizes that ran.
  const std::string scene = "/" + std::to_string(100000);
  const double writeScene =
      ratio(time("scene_write/module" + scene), time("scene_write/pugixml" + scene));
  const double readScene =
      ratio(time("scene_read/module" + scene), time("scene_read/pugixml" + scene));
  const double writeSpread = spread("write");
  const double readSpread = spread("read");

  // `met` is worked out beforehand because the targets compare in different directions (<=, >= and
  // ==); `target` is just the text shown for that condition.
  struct Target {
    const char* what;
    const char* target;
    double measured;
    bool met;
    const char* format;
  };
  // The ">= 0" tests are essential: a missing figure is -1 and would otherwise pass a "<=" limit.
  // The allocation and throughput targets do without them, because -1 is neither 0 nor at least
  // 1.8. Each limit appears as text and again in its condition, so both have to be changed
  // together.
  const Target targets[] = {
      {"each writer / its pugixml baseline (worst)", "<= 0.5", worstWriter,
       allConverters && worstWriter >= 0 && worstWriter <= 0.5, "%.2f"},
      {"each reader / its pugixml baseline (worst)", "<= 1.0", worstReader,
       allConverters && worstReader >= 0 && worstReader <= 1.0, "%.2f"},
      {"heap allocations per reader call (worst)", "0", worstReaderAllocations,
       worstReaderAllocations == 0, "%.2f"},
      {"scene write, 10^5 elements / baseline", "<= 1.0", writeScene,
       writeScene >= 0 && writeScene <= 1.0, "%.2f"},
      {"scene read, 10^5 elements / baseline", "<= 1.5", readScene,
       readScene >= 0 && readScene <= 1.5, "%.2f"},
      {"time per element, write, 10^3..10^6 (max/min - 1)", "<= 0.20", writeSpread,
       writeSpread >= 0 && writeSpread <= 0.2, "%.2f"},
      {"time per element, read, 10^3..10^6 (max/min - 1)", "<= 0.20", readSpread,
       readSpread >= 0 && readSpread <= 0.2, "%.2f"},
      {"peak memory reading a scene / its text (worst N)", "<= 3", worstReadPeak,
       worstReadPeak >= 0 && worstReadPeak <= 3.0, "%.2f"},
      {"throughput on 2 threads / 1 thread", ">= 1.8", twoThreads, twoThreads >= 1.8, "%.2f"},
      {"stream write to a file / pugixml build and save (worst N)", "<= 1.0", worstStreamWrite,
       worstStreamWrite >= 0 && worstStreamWrite <= 1.0, "%.2f"},
      {"time per element, stream write, every N (max/min - 1)", "<= 0.20", streamWriteSpread,
       streamWriteSpread >= 0 && streamWriteSpread <= 0.2, "%.2f"},
      {"stream read of a file / pugixml load_file and by hand (worst N)", "<= 1.5", worstStreamRead,
       worstStreamRead >= 0 && worstStreamRead <= 1.5, "%.2f"},
  };
  out << "\n## Targets\n\n| what | target | measured | |\n|---|---|---:|---|\n";
  // A target that was not measured prints "-" together with "NOT met", so a filtered run does not
  // report success for what it skipped.
  for (const Target& target : targets) {
    out << "| " << target.what << " | " << target.target << " | "
        << Number(target.measured, target.format) << " | " << Verdict(target.met) << " |\n";
  }
}
