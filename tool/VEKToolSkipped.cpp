// SPDX-License-Identifier: MIT
#include "VEKToolSkipped.h"

#include "VEKToolDump.h"

#include <utility>

// Formats skipped elements as they arrive and buffers the lines, moving the whole buffer to a
// temporary file each time it outgrows the window. Memory thus holds only lines newer than the
// file's, so Drain keeps the order by handing out the file first. After Collect the reader and the
// list point at each other, and the reader must outlive the list.
VEKSkippedList::VEKSkippedList(std::string scene, bool json, std::size_t window)
    : scene_(std::move(scene)), json_(json), window_(window) {}

VEKSkippedList::~VEKSkippedList() {
  if (collecting_ != nullptr) {
    collecting_->SetSkipHandler(nullptr, nullptr);
  }
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

void VEKSkippedList::Add(const std::vector<VEKSkippedElement>& elements) {
  if (elements.empty()) {
    return;
  }
  count_ += elements.size();
  memory_ += json_ ? VEKSkippedJson(scene_, elements) : VEKSkippedText(elements);
  if (memory_.size() <= window_ || noFile_) {
    return;
  }
  if (file_ == nullptr) {
    file_ = std::tmpfile(); // unlinked: gone with the tool, whatever ends it
    noFile_ = file_ == nullptr;
  }
  if (file_ != nullptr) {
    // Erases just the bytes the file took: if 100 of 300 are written, the last 200 stay, and
    // noFile_ then keeps later lines behind them in memory.
    memory_.erase(0, std::fwrite(memory_.data(), 1, memory_.size(), file_));
    // A full disk: what the file did not take stays in memory, after what it holds.
    noFile_ = !memory_.empty();
  }
}

void VEKSkippedList::Collect(VEKSceneReader& scene) {
  collecting_ = &scene;
  scene.SetSkipHandler(
      [](void* context, VEKSkippedElement& element) {
        auto& list = *static_cast<VEKSkippedList*>(context);
        list.one_.resize(1);
        std::swap(list.one_[0], element);
        list.Add(list.one_);
      },
      this);
}

bool VEKSkippedList::Drain(const std::string& tail,
                           const std::function<bool(const std::string&)>& write) {
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
      return false;
    }
    std::string piece(std::size_t{64} * 1024, '\0');
    for (;;) {
      const std::size_t got = std::fread(&piece[0], 1, piece.size(), file_);
      if (got == 0) {
        break;
      }
      if (!write(piece.substr(0, got))) {
        return false;
      }
    }
    if (std::ferror(file_) != 0) {
      return false;
    }
  }
  return write(memory_ + tail);
}
