// SPDX-License-Identifier: MIT
#include "VEKPyStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace {

// Bytes asked of the Python file at a time: one call for each chunk of the stream reader.
constexpr std::size_t BUFFER_SIZE_S = std::size_t{64} * 1024;

// Closes a descriptor when it goes out of scope, keeping errno.
struct Descriptor {
  int fd;
  ~Descriptor() {
    const int saved = errno;
    close(fd);
    errno = saved;
  }
};

} // namespace

bool VEKPyIsPath(const py::handle source) {
  return py::isinstance<py::str>(source) || py::hasattr(source, "__fspath__");
}

// os.fspath turns a str or os.PathLike into its text, os.fsencode turns that into bytes in the
// file system's encoding, and the cast copies those bytes unchanged.
std::string VEKPyPathOf(const py::handle source) {
  const py::module_ os = py::module_::import("os");
  std::string path = os.attr("fsencode")(os.attr("fspath")(source)).cast<std::string>();
  // std::string keeps a NUL but c_str() callers stop at it, so "a\0b" would otherwise open the
  // file "a".
  if (path.find('\0') != std::string::npos) {
    throw py::value_error("embedded null byte in the path");
  }
  return path;
}

bool VEKPyProbeForReading(const std::string& path, const py::handle source) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    VEKPyRaiseFileError(errno, source);
  }
  const Descriptor opened{fd};
  struct stat status {};
  // Opening a folder with O_RDONLY succeeds, so it has to be caught here. If fstat fails, `status`
  // stays zeroed and the function returns false.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    VEKPyRaiseFileError(EISDIR, source);
  }
  // Only a regular file is peeked at: a FIFO would lose the bytes read.
  unsigned char magic[2] = {0, 0};
  // A file of 0 or 1 bytes makes pread return less than 2, which gives false rather than an error.
  return S_ISREG(status.st_mode) && pread(fd, magic, sizeof magic, 0) == 2 && magic[0] == 0x1f &&
         magic[1] == 0x8b;
}

void VEKPyProbeForWriting(const std::string& path, const py::handle source) {
  // Without O_TRUNC an existing file keeps its contents; a missing one is created and left empty.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    VEKPyRaiseFileError(errno, source);
  }
  close(fd);
}

VEKPyStream::VEKPyStream(py::object file, bool writing) {
  const char* const name = writing ? "write" : "read";
  // Tested first, since bytes have neither read() nor write() and would get the vaguer message
  // below.
  if (py::isinstance<py::bytes>(file)) {
    throw py::type_error("bytes are not a path: pass a str or an os.PathLike, or "
                         "io.BytesIO(data) for a scene held in memory");
  }
  if (!py::hasattr(file, name)) {
    throw py::type_error(std::string("expected a path or a binary file object with ") + name +
                         "(), not " + Py_TYPE(file.ptr())->tp_name);
  }
  if (py::isinstance(file, py::module_::import("io").attr("TextIOBase"))) {
    throw py::type_error(std::string(Py_TYPE(file.ptr())->tp_name) +
                         " is a text file: open the file in binary mode ('" +
                         (writing ? "wb" : "rb") + "')");
  }
  // The bound method holds a reference to the file, keeping it alive as long as this object.
  method_ = file.attr(name);
  // The seek and close hooks stay null, so the stream cannot seek and fclose leaves the Python
  // file open.
  cookie_io_functions_t functions{};
  if (writing) {
    functions.write = &VEKPyStream::Write;
  } else {
    functions.read = &VEKPyStream::Read;
  }
  // `this` is the cookie handed to Read and Write, so the object must stay at its address while
  // the stream is open.
  stream_ = fopencookie(this, writing ? "w" : "r", functions);
  if (stream_ == nullptr) {
    // The destructor does not run after a throw here, so fclose never gets a null stream.
    throw std::bad_alloc();
  }
  std::setvbuf(stream_, nullptr, _IOFBF, BUFFER_SIZE_S);
}

// An error in this last flush is kept in `error_` and lost with the object; to see it, flush the
// stream and call RaiseIfFailed beforehand.
VEKPyStream::~VEKPyStream() {
  // Flushes what is buffered, through Write.
  std::fclose(stream_);
}

void VEKPyStream::RaiseIfFailed() {
  if (error_) {
    py::error_already_set error = std::move(*error_);
    // Cleared before the throw, so one failure is raised once and a second call does nothing.
    error_.reset();
    error.restore();
    throw py::error_already_set();
  }
}

void VEKPyStream::Keep(std::exception_ptr thrown) {
  // Sets Python's error indicator, which the error_already_set built next fetches and clears; the
  // GIL must be held. A later failure replaces an earlier one.
  VEKPySetError(thrown);
  error_ = py::error_already_set();
}

ssize_t VEKPyStream::Read(void* cookie, char* buffer, std::size_t size) {
  auto& self = *static_cast<VEKPyStream*>(cookie);
  py::gil_scoped_acquire gil;
  // Nothing may cross the C library's frames.
  try {
    const py::object chunk = self.method_(size);
    if (!PyBytes_Check(chunk.ptr()) && !PyByteArray_Check(chunk.ptr())) {
      throw py::type_error(std::string("read() gave ") + Py_TYPE(chunk.ptr())->tp_name +
                           ", not bytes: open the file in binary mode");
    }
    const py::buffer_info bytes = py::buffer(chunk).request();
    const auto count = static_cast<std::size_t>(bytes.size);
    // `buffer` has room for `size` bytes only, so a longer chunk would overrun it in the copy.
    if (count > size) {
      throw py::value_error("read() gave more bytes than asked for");
    }
    std::memcpy(buffer, bytes.ptr, count);
    // Fewer bytes than asked for are fine; 0 tells the stream that the file has ended.
    return static_cast<ssize_t>(count);
  } catch (...) {
    self.Keep(std::current_exception());
  }
  return -1;
}

ssize_t VEKPyStream::Write(void* cookie, const char* buffer, std::size_t size) {
  auto& self = *static_cast<VEKPyStream*>(cookie);
  py::gil_scoped_acquire gil;
  // Nothing may cross the C library's frames.
  try {
    std::size_t written = 0;
    while (written < size) {
      // Raw files may take part of the bytes; buffered ones give None or the whole count. A
      // copy, since the file may keep what it is given.
      const std::size_t left = size - written;
      const py::object result = self.method_(py::bytes(buffer + written, left));
      if (result.is_none()) {
        break;
      }
      // Python's bool is a subclass of int, so True would otherwise pass as a count of 1.
      if (!PyLong_Check(result.ptr()) || PyBool_Check(result.ptr())) {
        throw py::type_error(std::string("write() gave ") + Py_TYPE(result.ptr())->tp_name +
                             ", not the number of bytes written");
      }
      const auto count = result.cast<long long>();
      // A count of 0 would repeat the loop forever; testing the sign first keeps the unsigned cast
      // valid.
      if (count <= 0 || static_cast<unsigned long long>(count) > left) {
        VEKPyRaiseOSError("write() took " + std::to_string(count) + " of " + std::to_string(left) +
                          " bytes");
      }
      // If 60 of 100 bytes are taken, the next round offers the 40 that start at offset 60.
      written += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(size);
  } catch (...) {
    self.Keep(std::current_exception());
  }
  return -1;
}
