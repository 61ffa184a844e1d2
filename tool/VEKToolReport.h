// SPDX-License-Identifier: MIT
// The report of dump or roundtrip on one scene, made on one thread or on several: the scene read
// on the calling thread, the elements converted and formatted on others in batches, and the
// batches written in document order from a bounded ring, so that memory stays flat whatever the
// scene's size. Either way the report is the same, byte for byte.
#ifndef VEK_TOOL_REPORT_H
#define VEK_TOOL_REPORT_H

#include "VEKSceneReader.h"
#include "VEKToolDump.h"
#include "VEKToolRun.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where a report goes: its text, and the lines for standard error, each in the order made.
// Called from one thread at a time, though not always the same one.
class VEKReportSink {
public:
  virtual ~VEKReportSink() = default;
  // Takes report text; false once the output has failed, so that the run stops.
  virtual bool Report(const std::string& text) = 0;
  // Takes a line for standard error, "\n" included.
  virtual void Message(const std::string& line) = 0;
  // Ends the output; false, with a message, when any of it failed.
  virtual bool Finish(std::string& message) = 0;
  // How many bytes of the scene have been read for the report so far, for a progress line.
  virtual void Read(std::uint64_t /*bytes*/) {}
};

// A sink on two streams (standard output and standard error); the first failure to write the
// report is kept, so that a full disk or a closed pipe ends the run as an error.
class VEKStreamSink : public VEKReportSink {
public:
  VEKStreamSink(std::FILE* out, std::FILE* errors) : out_(out), errors_(errors) {}
  bool Report(const std::string& text) override;
  void Message(const std::string& line) override;
  bool Finish(std::string& message) override;

private:
  std::FILE* out_;
  std::FILE* errors_;
  int error_ = 0;
};

// How a report ended: the outcome as a run gives it, and what was counted.
struct VEKReportOutcome {
  VEKRunOutcome run;
  VEKRunCounts counts;
  std::size_t skipped = 0; // elements skipped for their type, listed in the report
};

// Reads the scene that `scene` has open, named `name`, for settings.command "dump" or
// "roundtrip", and sends the report to `sink`: on the calling thread alone for `threads` 1, else
// with `threads` - 1 threads more for converting, formatting and writing (fewer when no more can
// be made). A reader's refusal is a line for standard error.
VEKReportOutcome VEKRunReport(VEKSceneReader& scene, const std::string& name,
                              const VEKRunSettings& settings, unsigned threads,
                              VEKReportSink& sink);

// The threads this process may run on (at least 1): the default of -j.
unsigned VEKAvailableCores();

#endif
