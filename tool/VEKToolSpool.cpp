// SPDX-License-Identifier: MIT
#include "VEKToolSpool.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A piece in the file: a byte that says which stream, eight bytes of size, then the text.
constexpr std::size_t HEADER_SIZE_S = 9;

// Moves all `size` bytes between `data` and the file at `at` by `io` (pread or pwrite), through
// short counts and interruptions; false when the file ends or fails first.
template <typename Byte, typename Io>
bool Whole(Io io, int file, Byte* data, std::size_t size, std::uint64_t at) {
  while (size > 0) {
    const ssize_t done = io(file, data, size, static_cast<off_t>(at));
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done <= 0) {
      return false;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
    at += static_cast<std::uint64_t>(done);
  }
  return true;
}

bool WriteAll(int file, const char* data, std::size_t size, std::uint64_t at) {
  return Whole(::pwrite, file, data, size, at);
}

bool ReadAll(int file, char* data, std::size_t size, std::uint64_t at) {
  return Whole(::pread, file, data, size, at);
}

} // namespace

VEKReportSpool::VEKReportSpool(std::size_t window, std::string folder)
    : window_(window), folder_(std::move(folder)) {}

VEKReportSpool::~VEKReportSpool() {
  if (file_ >= 0) {
    close(file_);
  }
}

bool VEKReportSpool::OpenFile() {
  std::string name = folder_ + "/vek_attribute_tool.XXXXXX";
  file_ = mkstemp(&name[0]);
  if (file_ < 0) {
    noFile_ = true;
    return false;
  }
  unlink(name.c_str()); // the file goes with its last descriptor
  return true;
}

bool VEKReportSpool::WritePiece(bool message, const std::string& text) {
  char header[HEADER_SIZE_S];
  header[0] = message ? 1 : 0;
  const std::uint64_t size = text.size();
  std::memcpy(header + 1, &size, sizeof size);
  if (!WriteAll(file_, header, HEADER_SIZE_S, writtenAt_) ||
      !WriteAll(file_, text.data(), text.size(), writtenAt_ + HEADER_SIZE_S)) {
    return false;
  }
  writtenAt_ += HEADER_SIZE_S + text.size();
  return true;
}

bool VEKReportSpool::ReadPiece(std::string& text, bool& message) {
  char header[HEADER_SIZE_S];
  std::uint64_t size = 0;
  if (!ReadAll(file_, header, HEADER_SIZE_S, readAt_)) {
    return false;
  }
  std::memcpy(&size, header + 1, sizeof size);
  message = header[0] != 0;
  text.resize(static_cast<std::size_t>(size));
  if (!ReadAll(file_, &text[0], text.size(), readAt_ + HEADER_SIZE_S)) {
    return false;
  }
  readAt_ += HEADER_SIZE_S + size;
  return true;
}

bool VEKReportSpool::Put(bool message, const std::string& text,
                         std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (cancelled_) {
      return false;
    }
    if (filing_) {
      // Once pieces wait in the file, the next ones follow them there, so that order holds.
      if (!noFile_ && WritePiece(message, text)) {
        changed_.notify_all();
        return true;
      }
      // The file cannot take it: wait until it has been read to its end, then keep to memory.
      noFile_ = true;
      changed_.wait(lock);
      continue;
    }
    if (memory_.empty() || memoryBytes_ + text.size() <= window_) {
      memory_.push_back(Piece{message, text});
      memoryBytes_ += text.size();
      changed_.notify_all();
      return true;
    }
    if (!writing_ && !noFile_ && (file_ >= 0 || OpenFile())) {
      filing_ = true;
      continue;
    }
    changed_.wait(lock); // the window is full: wait until the writer takes a piece
  }
}

bool VEKReportSpool::Report(const std::string& text) {
  std::unique_lock<std::mutex> lock(mutex_);
  return Put(false, text, lock);
}

void VEKReportSpool::Message(const std::string& line) {
  std::unique_lock<std::mutex> lock(mutex_);
  Put(true, line, lock);
}

bool VEKReportSpool::Finish(std::string& /*message*/) {
  return true;
}

void VEKReportSpool::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void VEKReportSpool::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  memory_.clear();
  memoryBytes_ = 0;
  changed_.notify_all();
}

void VEKReportSpool::StartWriting() {
  std::lock_guard<std::mutex> lock(mutex_);
  writing_ = true;
  changed_.notify_all();
}

bool VEKReportSpool::Take(std::string& text, bool& message) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (cancelled_) {
      return false;
    }
    if (!memory_.empty()) {
      Piece& piece = memory_.front();
      text.swap(piece.text);
      message = piece.message;
      memoryBytes_ -= text.size();
      memory_.pop_front();
      changed_.notify_all();
      return true;
    }
    if (readAt_ < writtenAt_) {
      if (!ReadPiece(text, message)) {
        throw std::runtime_error("cannot read back a report kept in a temporary file in " +
                                 folder_ + ": " + std::strerror(errno != 0 ? errno : EIO));
      }
      if (readAt_ == writtenAt_) {
        // Read to its end: the pieces to come keep to memory, and the file starts over.
        filing_ = false;
        readAt_ = 0;
        writtenAt_ = 0;
        // Only room is lost should the file not shrink.
        const int shrunk = ftruncate(file_, 0);
        (void)shrunk;
        changed_.notify_all();
      }
      return true;
    }
    if (finished_) {
      return false;
    }
    changed_.wait(lock);
  }
}
