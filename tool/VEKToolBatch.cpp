// SPDX-License-Identifier: MIT
#include "VEKToolBatch.h"

#include "VEKToolDump.h"
#include "VEKToolJson.h"
#include "VEKToolProgress.h"
#include "VEKToolSpool.h"
#include "VEKToolThreads.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Bytes of a report read ahead that stay in memory before the rest waits in a file.
constexpr std::size_t SPOOL_WINDOW_S = std::size_t{256} * 1024;

// What one file gave, for the summary.
struct FileResult {
  int status = EXIT_ALL_READ_S;
  VEKRunCounts counts;
  std::size_t skipped = 0;
  bool failed = false; // unreadable or not well-formed
};

// A file's failure: on standard error as the tool says it for one file, and in the report in
// place of the summary, as a line or as the JSON object of a failed run.
void ReportFailure(int status, const std::string& message, const std::string& name,
                   const VEKRunOutcome* run, bool json, VEKReportSink& sink,
                   VEKXmlError error = VEKXmlError::NONE) {
  sink.Message("vek_attribute_tool: " + VEKPrintable(message) + "\n");
  if (json) {
    VEKJsonObject object;
    object.Add("file", name).AddNumber("status", status).Add("error", message);
    if (run != nullptr && run->error != VEKXmlError::NONE) {
      error = run->error;
    }
    if (error != VEKXmlError::NONE) {
      object.Add("code", VEKXmlErrorName(error));
    }
    if (run != nullptr && run->hasPlace) {
      object.AddNumber("line", static_cast<long long>(run->place.line))
          .AddNumber("column", static_cast<long long>(run->place.column));
    }
    sink.Report(object.Text() + "\n");
  } else {
    sink.Report(VEKPrintable(message) + "\n");
  }
}

// Reads one file of the batch on `threads` threads.
FileResult RunFile(const VEKListedFile& file, const VEKBatchSettings& settings, unsigned threads,
                   VEKReportSink& sink) {
  FileResult result;
  if (!file.error.empty()) {
    ReportFailure(EXIT_UNREADABLE_S, file.error, file.path, nullptr, settings.json, sink);
    result.status = EXIT_UNREADABLE_S;
    result.failed = true;
    return result;
  }
  VEKSceneReader scene;
  scene.SetPaths(true);           // every report gives each element's path
  scene.SetOwners(settings.json); // only the JSON reports give the owner's name
  if (scene.Open(file.path) != VEKSceneStatus::Loaded) {
    ReportFailure(EXIT_UNREADABLE_S, scene.Message(), file.path, nullptr, settings.json, sink,
                  scene.ErrorCode());
    result.status = EXIT_UNREADABLE_S;
    result.failed = true;
    return result;
  }
  VEKRunSettings run;
  run.command = settings.command;
  run.json = settings.json;
  const VEKReportOutcome outcome = VEKRunReport(scene, file.path, run, threads, sink);
  sink.Message(VEKSkippedEntityWarnings(scene, file.path));
  result.status = outcome.run.status;
  result.counts = outcome.counts;
  result.skipped = outcome.skipped;
  if (result.status == EXIT_UNREADABLE_S || result.status == EXIT_NOT_XML_S) {
    result.failed = true;
    ReportFailure(result.status, outcome.run.message, file.path, &outcome.run, settings.json, sink);
  }
  return result;
}

std::string Plural(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The summary across the files, `failed` of which could not be read to their end.
std::string Summary(const VEKBatchSettings& settings, std::size_t files, const FileResult& all,
                    std::size_t failed) {
  const bool dump = settings.command == "dump";
  if (settings.json) {
    VEKJsonObject summary;
    summary.AddNumber("files", static_cast<long long>(files))
        .AddNumber("status", all.status)
        .AddNumber("elements", static_cast<long long>(all.counts.elements));
    if (dump) {
      summary.AddNumber("refused", static_cast<long long>(all.counts.refused));
    } else {
      summary.AddNumber("equal", static_cast<long long>(all.counts.equal))
          .AddNumber("changed", static_cast<long long>(all.counts.changed))
          .AddNumber("notRead", static_cast<long long>(all.counts.refused));
    }
    summary.AddNumber("skipped", static_cast<long long>(all.skipped))
        .AddNumber("failed", static_cast<long long>(failed));
    return summary.Text() + "\n";
  }
  std::string line = "total: " + Plural(files, "file") + ", ";
  if (dump) {
    line += Plural(all.counts.elements, "attribute element") +
            (all.counts.refused == 0 ? "" : ", " + std::to_string(all.counts.refused) + " refused");
  } else {
    line += "round trip: " + std::to_string(all.counts.equal) + " equal, " +
            std::to_string(all.counts.changed) + " changed, " + std::to_string(all.counts.refused) +
            " not read";
  }
  if (all.skipped != 0) {
    line += ", " + Plural(all.skipped, "element") + " of unknown type skipped";
  }
  if (failed != 0) {
    line += ", " + Plural(failed, "file") + " failed";
  }
  return line + "\n";
}

// The progress line of a batch: the bytes of the files written and of the one being written,
// of the bytes of all (their sizes, when known).
class BatchProgress {
public:
  BatchProgress(bool enabled, const std::vector<VEKListedFile>& files) : line_(enabled) {
    for (std::size_t i = 0; enabled && i < files.size(); ++i) {
      struct stat info {};
      const bool sized = files[i].error.empty() && files[i].path != "-" &&
                         stat(files[i].path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
      sizes_.push_back(sized ? static_cast<std::uint64_t>(info.st_size) : 0);
      total_ += sizes_.back();
    }
  }
  // File `file` has been read up to `read` bytes.
  void Show(std::size_t file, std::uint64_t read) {
    if (file < sizes_.size()) {
      line_.Update(done_ + std::min(read, sizes_[file]), total_);
    }
  }
  void Done(std::size_t file) { done_ += file < sizes_.size() ? sizes_[file] : 0; }
  // Takes the line away before a message.
  void Clear() { line_.Clear(); }

private:
  VEKProgress line_;
  std::vector<std::uint64_t> sizes_;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
};

// Passes a report straight on, for files read one after another on the calling thread; the
// output's failure is kept, so that the batch stops at it.
class Forward : public VEKReportSink {
public:
  Forward(VEKReportSink& out, BatchProgress& progress) : out_(out), progress_(progress) {}
  bool Report(const std::string& text) override {
    failed_ = failed_ || !out_.Report(text);
    return !failed_;
  }
  void Message(const std::string& line) override {
    progress_.Clear();
    out_.Message(line);
  }
  bool Finish(std::string& /*message*/) override { return true; }
  void Read(std::uint64_t bytes) override { progress_.Show(file_, bytes); }
  bool Failed() const { return failed_; }
  // The file whose report comes next.
  void Next(std::size_t file) { file_ = file; }

private:
  VEKReportSink& out_;
  BatchProgress& progress_;
  std::size_t file_ = 0;
  bool failed_ = false;
};

// The threaded batch: the threads take the files in order, each report goes to a spool of its
// own, and the calling thread writes the spools in order. A thread takes a file only while it
// is among the next few to write, so that the spools in use stay few.
class Batch {
public:
  Batch(const std::vector<VEKListedFile>& files, const VEKBatchSettings& settings,
        VEKReportSink& out, unsigned threads, BatchProgress& progress)
      : files_(files), settings_(settings), out_(out), progress_(progress), threads_(threads),
        perFile_(std::max(1u, settings.threads / threads)), slots_(2 * std::size_t{threads}) {}

  // Reads the files into `results`; false when no thread could be made.
  bool Run(std::vector<FileResult>& results, bool& outputFailed);

private:
  struct Slot {
    std::unique_ptr<VEKReportSpool> spool;
    std::size_t file = NONE_S; // the file whose report the spool holds
    FileResult result;
  };
  static constexpr std::size_t NONE_S = static_cast<std::size_t>(-1);

  void Work();
  // Writes the reports from the spools, in the order of the files, until the last or a stop.
  void WriteInOrder(std::vector<FileResult>& results, bool& outputFailed);
  void Stop(std::exception_ptr error);

  const std::vector<VEKListedFile>& files_;
  const VEKBatchSettings& settings_;
  VEKReportSink& out_;
  BatchProgress& progress_; // drawn by the calling thread
  unsigned threads_;        // files read at once
  // Threads for each file: those left over when the files are fewer than asked for.
  unsigned perFile_;
  std::vector<Slot> slots_; // file k in slots_[k % size]

  std::mutex mutex_; // guards what follows and the slots
  std::condition_variable changed_;
  std::size_t next_ = 0;    // the next file to take
  std::size_t written_ = 0; // files whose reports have been written
  bool stopped_ = false;    // the output failed or a thread threw
  std::exception_ptr error_;
};

void Batch::Stop(std::exception_ptr error) {
  if (!error_) {
    error_ = error;
  }
  stopped_ = true;
  for (Slot& slot : slots_) {
    if (slot.spool) {
      slot.spool->Cancel();
    }
  }
  changed_.notify_all();
}

void Batch::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] {
      return stopped_ || next_ >= files_.size() || next_ < written_ + slots_.size();
    });
    if (stopped_ || next_ >= files_.size()) {
      return;
    }
    const std::size_t file = next_++;
    Slot& slot = slots_[file % slots_.size()];
    try {
      slot.spool = std::make_unique<VEKReportSpool>(SPOOL_WINDOW_S, settings_.spoolFolder);
    } catch (...) {
      Stop(std::current_exception());
      return;
    }
    slot.file = file;
    VEKReportSpool& spool = *slot.spool;
    changed_.notify_all();
    lock.unlock();
    FileResult result;
    std::exception_ptr error;
    try {
      result = RunFile(files_[file], settings_, perFile_, spool);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    slot.result = result;
    spool.Close();
    if (error) {
      Stop(error);
      return;
    }
  }
}

void Batch::WriteInOrder(std::vector<FileResult>& results, bool& outputFailed) {
  std::string text;
  bool message = false;
  for (std::size_t file = 0; file < files_.size(); ++file) {
    Slot& slot = slots_[file % slots_.size()];
    VEKReportSpool* spool = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this, &slot, file] { return stopped_ || slot.file == file; });
      if (stopped_) {
        return;
      }
      spool = slot.spool.get();
    }
    spool->StartWriting();
    while (spool->Take(text, message)) {
      if (message) {
        progress_.Clear();
        out_.Message(text);
      } else if (!out_.Report(text)) {
        outputFailed = true;
        std::lock_guard<std::mutex> lock(mutex_);
        Stop(nullptr);
      }
      progress_.Show(file, spool->BytesRead());
    }
    progress_.Done(file);
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) {
      return;
    }
    results.push_back(slot.result);
    written_ = file + 1;
    changed_.notify_all();
  }
}

bool Batch::Run(std::vector<FileResult>& results, bool& outputFailed) {
  std::vector<std::thread> threads = VEKStartThreads(threads_, [this] { Work(); });
  if (threads.empty()) {
    return false;
  }
  try {
    WriteInOrder(results, outputFailed);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stop(std::current_exception());
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true; // threads waiting for a file to take end
    changed_.notify_all();
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (error_) {
    std::rethrow_exception(error_);
  }
  return true;
}

} // namespace

VEKBatchOutcome VEKRunBatch(const std::vector<VEKListedFile>& files,
                            const VEKBatchSettings& settings, VEKReportSink& out) {
  std::vector<FileResult> results;
  bool outputFailed = false;
  const unsigned threads =
      static_cast<unsigned>(std::min<std::size_t>(settings.threads, files.size()));
  BatchProgress progress(settings.progress, files);
  bool threaded = false;
  if (threads > 1) {
    Batch batch(files, settings, out, threads, progress);
    threaded = batch.Run(results, outputFailed);
  }
  if (!threaded) {
    Forward forward(out, progress);
    for (std::size_t i = 0; i < files.size() && !forward.Failed(); ++i) {
      forward.Next(i);
      results.push_back(RunFile(files[i], settings, settings.threads, forward));
      progress.Done(i);
    }
    outputFailed = forward.Failed();
  }
  progress.Clear();
  VEKBatchOutcome outcome;
  FileResult all;
  std::size_t failed = 0;
  for (const FileResult& result : results) {
    all.status = std::max(all.status, result.status);
    all.counts.elements += result.counts.elements;
    all.counts.refused += result.counts.refused;
    all.counts.equal += result.counts.equal;
    all.counts.changed += result.counts.changed;
    all.skipped += result.skipped;
    failed += result.failed ? 1 : 0;
  }
  if (!outputFailed) {
    out.Report(Summary(settings, files.size(), all, failed));
  }
  if (!out.Finish(outcome.message)) {
    outcome.status = EXIT_UNREADABLE_S;
    return outcome;
  }
  outcome.status = all.status;
  return outcome;
}
