// SPDX-License-Identifier: MIT
// A C stream over a Python file object, so that the platform's stream reader and writer can use
// any object with read() or write(): files, io.BytesIO, gzip.open ... Its fileno() would not do:
// it bypasses what Python has buffered, and a compressed file's gives the compressed bytes.
#ifndef VEK_PY_STREAM_H
#define VEK_PY_STREAM_H

#include "VEKPyBindings.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

// True for a path (str, bytes or os.PathLike), false for a file object.
bool VEKPyIsPath(const py::handle source);
// The path as the file system's bytes.
std::string VEKPyPathOf(const py::handle source);

class VEKPyStream {
public:
  // A stream that reads (or writes) through `file`'s read (or write) method; each call on it
  // takes the GIL, so that the stream may be used while the GIL is released.
  VEKPyStream(py::object file, bool writing);
  ~VEKPyStream();
  VEKPyStream(const VEKPyStream&) = delete;
  VEKPyStream& operator=(const VEKPyStream&) = delete;

  std::FILE* Get() const { return stream_; }
  // Raises the Python exception that a read or write met, if any.
  void RaiseIfFailed();

private:
  static ssize_t Read(void* cookie, char* buffer, std::size_t size);
  static ssize_t Write(void* cookie, const char* buffer, std::size_t size);

  py::object method_;
  std::optional<py::error_already_set> error_;
  std::FILE* stream_ = nullptr;
};

#endif
