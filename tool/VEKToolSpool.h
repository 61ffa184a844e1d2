// SPDX-License-Identifier: MIT
// The report of one file of many, passed from the thread that makes it to the thread that
// writes the reports in order. While the file is the one being written, its report streams
// through a small window of memory; before that, what does not fit in the window waits in a
// temporary file, so that a file read ahead never blocks its thread and memory stays flat.
#ifndef VEK_TOOL_SPOOL_H
#define VEK_TOOL_SPOOL_H

#include "VEKToolReport.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

class VEKReportSpool : public VEKReportSink {
public:
  // Keeps up to `window` bytes in memory; more go to a file in `folder` (or wait, when no file
  // can be made there).
  VEKReportSpool(std::size_t window, std::string folder);
  ~VEKReportSpool() override;
  VEKReportSpool(const VEKReportSpool&) = delete;
  VEKReportSpool& operator=(const VEKReportSpool&) = delete;

  // The making side. Report fails only once the spool is cancelled; Finish does nothing (the
  // maker may add lines after a run has ended), Close ends the report.
  bool Report(const std::string& text) override;
  void Message(const std::string& line) override;
  bool Finish(std::string& message) override;
  void Close();
  void Read(std::uint64_t bytes) override { read_.store(bytes, std::memory_order_relaxed); }

  // The writing side: from now on the report is being written (what comes waits for room
  // rather than going to the file).
  void StartWriting();
  // The next piece, in order, into `text`, with `message` true for a line of standard error;
  // waits for one. False once the report is finished and everything has been taken.
  bool Take(std::string& text, bool& message);
  // The report will not be written: what comes is dropped, and Report fails from now on.
  void Cancel();
  // The bytes of its scene the report has been made from so far.
  std::uint64_t BytesRead() const { return read_.load(std::memory_order_relaxed); }

private:
  struct Piece {
    bool message;
    std::string text;
  };
  // Adds a piece; false once cancelled.
  bool Put(bool message, const std::string& text, std::unique_lock<std::mutex>& lock);
  bool OpenFile();
  // Appends a piece to the file; false when it cannot.
  bool WritePiece(bool message, const std::string& text);
  // Reads the piece at readAt_ from the file; false when it cannot be read.
  bool ReadPiece(std::string& text, bool& message);

  const std::size_t window_;
  const std::string folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> memory_; // the pieces in memory, before any in the file
  std::size_t memoryBytes_ = 0;
  int file_ = -1;               // the file of pieces, once one is needed; -1 otherwise
  bool noFile_ = false;         // none could be made: the maker waits for room instead
  std::uint64_t writtenAt_ = 0; // the end of the pieces in the file
  std::uint64_t readAt_ = 0;    // the next piece to take from the file
  bool filing_ = false;         // pieces go to the file until it has been read to its end
  bool writing_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
  std::atomic<std::uint64_t> read_{0};
};

#endif
