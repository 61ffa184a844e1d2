// SPDX-License-Identifier: MIT
// dump or roundtrip over many files: each file read by one of a number of threads, the reports
// written in the order of the files as each would be alone, then one summary across them.
#ifndef VEK_TOOL_BATCH_H
#define VEK_TOOL_BATCH_H

#include "VEKToolFiles.h"
#include "VEKToolReport.h"
#include "VEKToolRun.h"

#include <string>
#include <vector>

// What to run over the files and how.
struct VEKBatchSettings {
  std::string command; // "dump" or "roundtrip"
  bool json = false;
  unsigned threads = 1;  // files read at once
  bool progress = false; // a progress line on standard error, over the bytes of all files
  // Where a report read ahead waits, past what is kept in memory.
  std::string spoolFolder = "/tmp";
};

// How the batch ended: the worst exit status of the files (0 all read, 1 a reader refused, 3 a
// file unreadable, 4 a file not well-formed), or 3 with a message when the output failed.
struct VEKBatchOutcome {
  int status = 0;
  std::string message; // empty unless the output failed
};

// Reads `files` and sends their reports to `out`: for each file what a run on it alone gives,
// its failure (on standard error, and in the report as a line or a JSON object) in place of the
// summary it could not reach; then the summary across the files.
VEKBatchOutcome VEKRunBatch(const std::vector<VEKListedFile>& files,
                            const VEKBatchSettings& settings, VEKReportSink& out);

#endif
