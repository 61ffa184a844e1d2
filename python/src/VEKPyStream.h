// SPDX-License-Identifier: MIT
// Paths and file objects as the platform's streams take them. A C stream over a Python file
// object lets the platform's stream reader and writer use any object with read() or write():
// files, io.BytesIO, gzip.open ... Its fileno() would not do: it bypasses what Python has
// buffered, and a compressed file's gives the compressed bytes.
#ifndef VEK_PY_STREAM_H
#define VEK_PY_STREAM_H

#include "VEKPyBindings.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

// True for a path (str or os.PathLike), false for anything else. bytes are never a path, as
// they are text to parse().
bool VEKPyIsPath(const py::handle source);
// The path as the file system's bytes; ValueError for one that holds a NUL, as open() gives.
std::string VEKPyPathOf(const py::handle source);
// Raises what open() would raise for a file that cannot be opened for reading (and
// IsADirectoryError for a folder), naming it by `source`; true when the file starts with the
// magic bytes of gzip.
bool VEKPyProbeForReading(const std::string& path, const py::handle source);
// Raises what open() would raise for a file that cannot be created or written.
void VEKPyProbeForWriting(const std::string& path, const py::handle source);

class VEKPyStream {
public:
  // A stream that reads (or writes) through `file`'s read (or write) method; each call on it
  // takes the GIL, so that the stream may be used while the GIL is released. A text file is
  // refused at once with TypeError.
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
  // Keeps the Python error being handled, to be raised by RaiseIfFailed.
  void Keep(std::exception_ptr thrown);

  py::object method_;
  std::optional<py::error_already_set> error_;
  std::FILE* stream_ = nullptr;
};

#endif
