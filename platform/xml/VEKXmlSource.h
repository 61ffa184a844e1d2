// SPDX-License-Identifier: MIT
// Where the bytes of a document come from: a file the reader opens, a FILE* the caller owns, or
// a text in memory; read a chunk at a time, with 64-bit counts.
#ifndef VEK_XML_SOURCE_H
#define VEK_XML_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class VEKXmlSource {
public:
  VEKXmlSource() = default;
  ~VEKXmlSource() { Close(); }
  VEKXmlSource(const VEKXmlSource&) = delete;
  VEKXmlSource& operator=(const VEKXmlSource&) = delete;

  // Each Open closes any earlier source. OpenFile gives false, with the reason in `why`, when
  // the file cannot be opened.
  bool OpenFile(const char* path, std::string& why);
  void OpenStream(std::FILE* file);
  void OpenText(const char* text, std::size_t size);
  void Close();

  // Reads up to `size` bytes into `into`; 0 at the end of the source or when reading fails
  // (GetFailure tells which).
  std::size_t Read(char* into, std::size_t size);
  // Why reading failed; empty when it has not.
  const std::string& GetFailure() const { return failure_; }

  std::uint64_t GetBytesRead() const { return read_; }
  // The whole size when known (a regular file, a text), else 0.
  std::uint64_t GetTotalBytes() const { return total_; }

private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  const char* text_ = nullptr;
  std::size_t textSize_ = 0;
  std::uint64_t read_ = 0;
  std::uint64_t total_ = 0;
  std::string failure_;
};

#endif
