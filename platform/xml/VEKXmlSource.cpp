// SPDX-License-Identifier: MIT
#include "VEKXmlSource.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

// Feeds the bytes of one file, stream or text to the caller chunk by chunk and counts them.
// Opening goes through Close first, which clears the counts and the failure, then sets either
// file_ or text_, and Read goes by which one is set.
bool VEKXmlSource::OpenFile(const char* path, std::string& why) {
  Close();
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    why = std::string("Cannot open ") + path + ": " + std::strerror(errno);
    return false;
  }
  file_ = file;
  owned_ = true;
  struct stat status {};
  // A pipe has no file size to give, so total_ stays 0, meaning unknown.
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
    total_ = static_cast<std::uint64_t>(status.st_size);
  }
  return true;
}

void VEKXmlSource::OpenStream(std::FILE* file) {
  Close();
  file_ = file;
  struct stat status {};
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
    total_ = static_cast<std::uint64_t>(status.st_size);
  }
}

void VEKXmlSource::OpenText(const char* text, std::size_t size) {
  Close();
  text_ = text;
  textSize_ = size;
  total_ = size;
}

void VEKXmlSource::Close() {
  if (file_ != nullptr && owned_) {
    std::fclose(file_);
  }
  file_ = nullptr;
  owned_ = false;
  text_ = nullptr;
  textSize_ = 0;
  read_ = 0;
  total_ = 0;
  failure_.clear();
}

std::size_t VEKXmlSource::Read(char* into, std::size_t size) {
  std::size_t got = 0;
  if (text_ != nullptr) {
    // With 10 bytes of text, 8 of them read and 4 asked for, left is 2 and 2 are copied; the next
    // call gives 0.
    const std::uint64_t left = textSize_ - read_;
    got = left < size ? static_cast<std::size_t>(left) : size;
    std::memcpy(into, text_ + read_, got);
  } else if (file_ != nullptr) {
    got = std::fread(into, 1, size, file_);
    if (got == 0 && std::ferror(file_) != 0 && failure_.empty()) {
      failure_ = std::string("Cannot read the source: ") + std::strerror(errno);
    }
  }
  read_ += got;
  return got;
}
