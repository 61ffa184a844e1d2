// SPDX-License-Identifier: MIT
#include "VEKToolProgress.h"

#include <unistd.h>

namespace {

// Steps are of 1000, not 1024, and end at TB, so 1500000 becomes "1.5 MB"; plain bytes get no
// decimal.
std::string Bytes(std::uint64_t bytes) {
  const char* units[] = {"B", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1000 && unit + 1 < sizeof units / sizeof units[0]) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}

} // namespace

VEKProgress::VEKProgress(bool enabled, std::FILE* terminal)
    : enabled_(enabled), terminal_(terminal), start_(Clock::now()), last_(start_) {}

std::string VEKProgress::Line(std::uint64_t read, std::uint64_t total, double seconds) {
  std::string line = "read " + Bytes(read);
  // With no time elapsed the rate is 0, which avoids a division by zero and drops the time left
  // below.
  const double rate = seconds > 0 ? static_cast<double>(read) / seconds : 0;
  if (total > 0) {
    char percent[16];
    std::snprintf(percent, sizeof percent, " (%.0f%%)",
                  100.0 * static_cast<double>(read) / static_cast<double>(total));
    line += " of " + Bytes(total) + percent;
  }
  line += ", " + Bytes(static_cast<std::uint64_t>(rate)) + "/s";
  // Requiring total above read keeps the unsigned subtraction from wrapping and rules out an
  // unknown total of 0; 250 of 1000 bytes in 5 s gives 750 / 50, "15 s left".
  if (total > read && rate > 0) {
    char left[32];
    std::snprintf(left, sizeof left, ", %.0f s left", static_cast<double>(total - read) / rate);
    line += left;
  }
  return line;
}

bool VEKProgress::Wanted(bool toStandardOutput) {
  return isatty(STDERR_FILENO) == 1 && (!toStandardOutput || isatty(STDOUT_FILENO) == 0);
}

void VEKProgress::Update(std::uint64_t read, std::uint64_t total) {
  if (!enabled_) {
    return;
  }
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) {
    return;
  }
  // Moves only when a line is drawn, so calls turned away above don't postpone the next redraw.
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // The escape erases what a longer earlier line would leave behind.
  std::fprintf(terminal_, "\r%s\033[K", Line(read, total, seconds).c_str());
  std::fflush(terminal_);
  shown_ = true;
}

void VEKProgress::Clear() {
  // Makes repeated calls, and the destructor's, write nothing once the line is gone.
  if (shown_) {
    std::fputs("\r\033[K", terminal_);
    std::fflush(terminal_);
    shown_ = false;
  }
}
