// SPDX-License-Identifier: MIT
// Progress of a long run on standard error: bytes read of the total, the rate and the time
// left, on one line that is redrawn in place.
#ifndef VEK_TOOL_PROGRESS_H
#define VEK_TOOL_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class VEKProgress {
public:
  // Shows nothing unless `enabled`; then only once the run has lasted a second.
  explicit VEKProgress(bool enabled, std::FILE* terminal = stderr);
  ~VEKProgress() { Clear(); }
  VEKProgress(const VEKProgress&) = delete;
  VEKProgress& operator=(const VEKProgress&) = delete;

  // Redraws the line, at most a few times a second, for `read` bytes of `total` (0: unknown).
  void Update(std::uint64_t read, std::uint64_t total);
  // Takes the line away, so that a message or the end of the run starts on a clean line.
  void Clear();

  // The line's text (without the carriage return), for `read` of `total` bytes after
  // `seconds`; exposed for the tests.
  static std::string Line(std::uint64_t read, std::uint64_t total, double seconds);

  // True when a progress line belongs on standard error: it is a terminal, and the report goes
  // elsewhere (`toStandardOutput` false) or standard output is no terminal, so that the two
  // never mix.
  static bool Wanted(bool toStandardOutput = true);

private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  std::FILE* terminal_;
  Clock::time_point start_;
  Clock::time_point last_;
  bool shown_ = false;
};

#endif
