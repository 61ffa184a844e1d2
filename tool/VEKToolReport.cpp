// SPDX-License-Identifier: MIT
#include "VEKToolReport.h"

#include "VEKLightXmlDocument.h"
#include "VEKToolProgress.h"
#include "VEKToolSkipped.h"
#include "VEKToolThreads.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

bool VEKStreamSink::Report(const std::string& text) {
  if (error_ == 0 && std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    error_ = errno != 0 ? errno : EIO;
  }
  return error_ == 0;
}

void VEKStreamSink::Message(const std::string& line) {
  std::fputs(line.c_str(), errors_);
}

bool VEKStreamSink::Finish(std::string& message) {
  if (error_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_) != 0)) {
    error_ = errno != 0 ? errno : EIO;
  }
  if (error_ != 0) {
    message = std::string("standard output: cannot write: ") + std::strerror(error_);
  }
  return error_ == 0;
}

unsigned VEKAvailableCores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? hardware : 1;
}

namespace {

// Dump text is handed to the sink in pieces of about this size.
constexpr std::size_t FLUSH_SIZE_S = std::size_t{64} * 1024;
// Elements in a batch of the threaded run: enough that handing a batch over (a thread woken,
// a lock taken) costs little beside its work, few enough that the batches in flight stay small.
constexpr std::size_t BATCH_ELEMENTS_S = 1024;
// The bytes of scene a batch spans at most, so that large elements keep it small too.
constexpr std::uint64_t BATCH_BYTES_S = std::uint64_t{1} << 20;
// Batches in flight at most, whatever the threads: the reader is the slowest stage, and a few
// batches ahead of each thread keep them all busy.
constexpr std::size_t MOST_BATCHES_S = 16;

// About the bytes `element` holds: the text it spans, and its own attributes' values, which
// entity references may make far longer than their text.
std::uint64_t BytesHeld(const VEKSceneElement& element) {
  std::uint64_t bytes = element.end - element.place.offset;
  const int count = element.element->GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    bytes += element.element->GetAttributeValue(i).GetSizeInBytes();
  }
  return bytes;
}

bool IsDump(const VEKRunSettings& settings) {
  return settings.command == "dump";
}

// Appends the report of one element to `out`, counted into `counts`; a refusal's line for
// standard error goes to `messages`.
void AppendElement(const std::string& name, const VEKRunSettings& settings,
                   const VEKElementReport& report, VEKRunCounts& counts, std::string& out,
                   std::string& messages) {
  if (FAILED(report.readout.result)) {
    messages += "vek_attribute_tool: " + VEKRefusalMessage(name, report) + "\n";
  }
  if (IsDump(settings)) {
    if (settings.json) {
      VEKAppendDumpJson(name, report, counts, out);
    } else {
      VEKAppendDumpText(report, counts, out);
    }
  } else {
    out +=
        settings.json ? VEKRoundtripJson(name, report, counts) : VEKRoundtripText(report, counts);
  }
}

void AddCounts(const VEKRunCounts& more, VEKRunCounts& counts) {
  counts.elements += more.elements;
  counts.refused += more.refused;
  counts.equal += more.equal;
  counts.changed += more.changed;
}

// The end of a run, after the last element: the fault that stopped the reading, or the skipped
// elements and the summary; then the outcome. `writing` is false once the output has failed.
VEKReportOutcome Finish(VEKSceneReader& scene, const std::string& name,
                        const VEKRunSettings& settings, bool writing, VEKSkippedList& skipped,
                        const VEKRunCounts& counts, VEKReportSink& sink) {
  VEKReportOutcome outcome;
  outcome.counts = counts;
  VEKRunOutcome& run = outcome.run;
  if (writing && scene.Status() != VEKSceneStatus::Loaded) {
    // What was read before the fault has been reported; the fault ends the run.
    run.message = scene.Message();
    run.status = scene.Status() == VEKSceneStatus::Unreadable ? EXIT_UNREADABLE_S : EXIT_NOT_XML_S;
    run.hasPlace = scene.Status() == VEKSceneStatus::NotXml;
    run.place = scene.ErrorPlace();
    run.error = scene.ErrorCode();
    sink.Finish(run.message);
    return outcome;
  }
  if (writing) {
    outcome.skipped = static_cast<std::size_t>(skipped.Count());
    std::string summary;
    if (IsDump(settings)) {
      summary = settings.json ? VEKDumpSummaryJson(name, counts, outcome.skipped)
                              : VEKDumpSummaryText(name, counts, outcome.skipped);
    } else {
      summary = settings.json ? VEKRoundtripSummaryJson(name, counts, outcome.skipped)
                              : VEKRoundtripSummaryText(counts, outcome.skipped);
    }
    if (!skipped.Drain(summary, [&sink](const std::string& piece) { return sink.Report(piece); })) {
      run.status = EXIT_UNREADABLE_S;
      run.message = name + ": the list of skipped elements cannot be read back";
      return outcome;
    }
  }
  if (!sink.Finish(run.message)) {
    run.status = EXIT_UNREADABLE_S;
    return outcome;
  }
  run.status = counts.refused == 0 ? EXIT_ALL_READ_S : EXIT_REFUSED_S;
  return outcome;
}

VEKReportOutcome RunSerial(VEKSceneReader& scene, const std::string& name,
                           const VEKRunSettings& settings, VEKReportSink& sink) {
  VEKProgress progress(settings.progress);
  VEKRunCounts counts;
  VEKSkippedList skipped(name, settings.json);
  skipped.Collect(scene);
  // One report and one buffer for the whole run, so that their room is made once.
  VEKElementReport report;
  std::string pending;
  std::string messages;
  bool writing = true;
  while (writing && scene.Next(report.element)) {
    VEKAnalyseElement(report.element, report);
    AppendElement(name, settings, report, counts, pending, messages);
    if (!messages.empty()) {
      progress.Clear();
      sink.Message(messages);
      messages.clear();
    }
    if (pending.size() >= FLUSH_SIZE_S) {
      writing = sink.Report(pending);
      pending.clear();
      sink.Read(scene.BytesRead());
    }
    progress.Update(scene.BytesRead(), scene.TotalBytes());
  }
  if (writing && !pending.empty()) {
    writing = sink.Report(pending);
  }
  progress.Clear();
  return Finish(scene, name, settings, writing, skipped, counts, sink);
}

// The threaded run. The calling thread reads the scene into batches: each element's place,
// path and owner, and a copy of its subtree, which outlives the reader's next step. The other
// threads take the batches in turn, convert and format their elements, and whichever finishes
// the oldest batch not yet written writes it and those done after it, so that the report comes
// out in document order. The batches live in a ring; the reader waits for a batch written
// before it fills it again, which bounds the memory.
class Pipeline {
public:
  Pipeline(VEKSceneReader& scene, const std::string& name, const VEKRunSettings& settings,
           unsigned workers, VEKReportSink& sink)
      : scene_(scene), name_(name), settings_(settings), workers_(workers), sink_(sink),
        ring_(std::min<std::size_t>(2 * std::size_t{workers} + 2, MOST_BATCHES_S)),
        progress_(settings.progress), skipped_(name, settings.json) {}

  VEKReportOutcome Run();

private:
  enum class State { Free, Filled, Taken, Done };
  // An element of a batch as the reader leaves it: what VEKSceneElement holds, its texts in
  // the batch's `texts`. The reader writes a batch's memory in one run from its start, which
  // goes faster than into texts and vectors of their own that another thread has just read.
  struct Item {
    VEKAttributeKind kind = VEKAttributeKind::General;
    const VEKLightXmlParsedElement* element = nullptr; // in the batch's copies
    VEKXmlPlace place;
    std::uint64_t end = 0;
    std::size_t ownerSteps = 0;
    std::size_t ownerSize = 0;
    std::size_t pathSize = 0; // the path follows the owner in `texts`
    bool nested = false;
  };
  // A batch of its own cache lines: the reader fills one while a worker counts into the one
  // before it, and they must not share a line.
  struct alignas(64) Batch {
    std::vector<Item> items;
    std::string texts;               // the owner and path of each item in turn
    VEKLightXmlElementCopies copies; // the elements' subtrees
    std::string text;                // the report of the elements
    std::string messages;            // lines for standard error
    VEKRunCounts counts;
    std::uint64_t bytesRead = 0; // of the scene when the batch was filled
    bool converted = false;      // its one large element converted into `text` as it was read
    State state = State::Free;
  };

  // Fills `batch` with the next elements; false when the scene has no more after them.
  bool Fill(Batch& batch);
  // Converts and formats the reader's element into `batch`, on the reading thread.
  void ConvertHere(Batch& batch);
  void Work();
  void Convert(Batch& batch, VEKElementReport& report);
  // Writes the done batches from the oldest unwritten on, unless another thread is at it.
  void WriteDone(std::unique_lock<std::mutex>& lock);
  void Failed(std::exception_ptr error);

  VEKSceneReader& scene_;
  const std::string& name_;
  const VEKRunSettings& settings_;
  unsigned workers_;
  VEKReportSink& sink_;
  std::vector<Batch> ring_;
  VEKProgress progress_;  // drawn by the thread writing
  VEKSceneElement next_;  // the reader's element, its texts reused
  bool held_ = false;     // next_ is a large element that waits for a batch of its own
  VEKElementReport here_; // the report of a large element, made on the reading thread
  VEKSkippedList skipped_;

  std::mutex mutex_; // guards what follows, and the states of the batches
  std::condition_variable readerWait_;
  std::condition_variable workerWait_;
  std::uint64_t filled_ = 0;  // batches handed over, in order: batch k is ring_[k % size]
  std::uint64_t taken_ = 0;   // batches taken by the workers
  std::uint64_t written_ = 0; // batches written (or dropped after a failure)
  bool readingDone_ = false;
  bool writing_ = false; // a thread is writing batches
  bool stopped_ = false; // the output failed or a thread threw: no more work
  bool outputFailed_ = false;
  std::exception_ptr error_;
  VEKRunCounts counts_;
};

bool Pipeline::Fill(Batch& batch) {
  batch.copies.Clear();
  batch.items.clear();
  batch.texts.clear();
  batch.text.clear();
  batch.messages.clear();
  batch.counts = VEKRunCounts();
  batch.converted = false;
  bool more = true;
  std::uint64_t from = 0; // where the batch's first element starts
  if (held_) {
    held_ = false;
    ConvertHere(batch);
  }
  while (!batch.converted && batch.items.size() < BATCH_ELEMENTS_S && (more = scene_.Next(next_))) {
    if (BytesHeld(next_) >= BATCH_BYTES_S) {
      // A large element is converted here in a batch of its own, while the reader still holds
      // it: a copy for another thread would double what it costs (a million attributes, or a
      // value that entities made large).
      if (batch.items.empty()) {
        ConvertHere(batch);
      } else {
        held_ = true;
      }
      break;
    }
    // Member by member: an item made aside and copied in would wait for the copy's stores.
    batch.items.emplace_back();
    Item& item = batch.items.back();
    item.kind = next_.kind;
    item.element = &batch.copies.Add(*next_.element);
    item.place = next_.place;
    item.end = next_.end;
    item.ownerSteps = next_.ownerSteps;
    item.ownerSize = next_.owner.size();
    item.pathSize = next_.path.size();
    item.nested = next_.nested;
    batch.texts += next_.owner;
    batch.texts += next_.path;
    from = batch.items.size() == 1 ? next_.place.offset : from;
    if (next_.end - from >= BATCH_BYTES_S) {
      break; // large elements: the batch is full by its bytes
    }
  }
  batch.bytesRead = scene_.BytesRead();
  return more;
}

void Pipeline::ConvertHere(Batch& batch) {
  VEKSceneElement& element = here_.element;
  element.kind = next_.kind;
  element.element = next_.element;
  element.place = next_.place;
  element.end = next_.end;
  element.owner.swap(next_.owner);
  element.ownerSteps = next_.ownerSteps;
  element.path.swap(next_.path);
  element.nested = next_.nested;
  VEKAnalyseElement(element, here_);
  AppendElement(name_, settings_, here_, batch.counts, batch.text, batch.messages);
  batch.converted = true;
}

void Pipeline::Convert(Batch& batch, VEKElementReport& report) {
  VEKSceneElement& element = report.element;
  std::size_t at = 0;
  for (const Item& item : batch.items) {
    element.kind = item.kind;
    element.element = item.element;
    element.place = item.place;
    element.end = item.end;
    element.owner.assign(batch.texts, at, item.ownerSize);
    at += item.ownerSize;
    element.ownerSteps = item.ownerSteps;
    element.path.assign(batch.texts, at, item.pathSize);
    at += item.pathSize;
    element.nested = item.nested;
    VEKAnalyseElement(element, report);
    AppendElement(name_, settings_, report, batch.counts, batch.text, batch.messages);
  }
}

void Pipeline::Failed(std::exception_ptr error) {
  if (!error_) {
    error_ = error;
  }
  stopped_ = true;
  readerWait_.notify_all();
}

void Pipeline::Work() {
  VEKElementReport report; // its texts keep their room from batch to batch
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workerWait_.wait(lock, [this] { return taken_ < filled_ || readingDone_; });
    if (taken_ == filled_) {
      return;
    }
    Batch& batch = ring_[taken_++ % ring_.size()];
    batch.state = State::Taken;
    if (!stopped_) {
      lock.unlock();
      try {
        Convert(batch, report);
        lock.lock();
      } catch (...) {
        lock.lock();
        Failed(std::current_exception());
      }
    }
    batch.state = State::Done;
    WriteDone(lock);
  }
}

void Pipeline::WriteDone(std::unique_lock<std::mutex>& lock) {
  if (writing_) {
    return; // the thread at it writes this batch too once it gets there
  }
  writing_ = true;
  while (written_ < filled_ && ring_[written_ % ring_.size()].state == State::Done) {
    Batch& batch = ring_[written_ % ring_.size()];
    if (!stopped_) {
      lock.unlock();
      bool written = false;
      try {
        if (!batch.messages.empty()) {
          progress_.Clear();
          sink_.Message(batch.messages);
        }
        written = sink_.Report(batch.text);
        sink_.Read(batch.bytesRead);
        progress_.Update(batch.bytesRead, scene_.TotalBytes());
        lock.lock();
      } catch (...) {
        lock.lock();
        Failed(std::current_exception());
      }
      AddCounts(batch.counts, counts_);
      if (!written && !stopped_) {
        outputFailed_ = true;
        Failed(nullptr);
      }
    }
    batch.state = State::Free;
    ++written_;
    readerWait_.notify_one();
  }
  writing_ = false;
}

VEKReportOutcome Pipeline::Run() {
  std::vector<std::thread> threads = VEKStartThreads(workers_, [this] { Work(); });
  if (threads.empty()) { // none at all: this thread reads alone
    return RunSerial(scene_, name_, settings_, sink_);
  }
  skipped_.Collect(scene_);
  try {
    bool more = true;
    while (more) {
      std::unique_lock<std::mutex> lock(mutex_);
      Batch& batch = ring_[filled_ % ring_.size()];
      readerWait_.wait(lock, [this, &batch] { return stopped_ || batch.state == State::Free; });
      if (stopped_) {
        break;
      }
      lock.unlock();
      more = Fill(batch); // the batch is free: no other thread looks at it
      lock.lock();
      if (!batch.items.empty() || batch.converted) {
        batch.state = State::Filled;
        ++filled_;
        workerWait_.notify_one();
      }
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    Failed(std::current_exception());
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    readingDone_ = true;
  }
  workerWait_.notify_all();
  for (std::thread& thread : threads) {
    thread.join();
  }
  progress_.Clear();
  if (error_) {
    std::rethrow_exception(error_);
  }
  return Finish(scene_, name_, settings_, !outputFailed_, skipped_, counts_, sink_);
}

} // namespace

VEKReportOutcome VEKRunReport(VEKSceneReader& scene, const std::string& name,
                              const VEKRunSettings& settings, unsigned threads,
                              VEKReportSink& sink) {
  if (threads <= 1) {
    return RunSerial(scene, name, settings, sink);
  }
  Pipeline pipeline(scene, name, settings, threads - 1, sink);
  return pipeline.Run();
}
