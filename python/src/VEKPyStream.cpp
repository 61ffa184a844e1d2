// SPDX-License-Identifier: MIT
#include "VEKPyStream.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Bytes asked of the Python file at a time: one call for each chunk of the stream reader.
constexpr std::size_t BUFFER_SIZE_S = std::size_t{64} * 1024;

} // namespace

// Decides which way a source or target goes: str, bytes and objects such as pathlib.Path are
// opened by name, anything else is wrapped in a VEKPyStream.
bool VEKPyIsPath(const py::handle source) {
  return py::isinstance<py::str>(source) || py::isinstance<py::bytes>(source) ||
         py::hasattr(source, "__fspath__");
}

std::string VEKPyPathOf(const py::handle source) {
  // os.fsencode accepts all three kinds of path and gives bytes in the file system's encoding.
  return py::module_::import("os").attr("fsencode")(source).cast<std::string>();
}

VEKPyStream::VEKPyStream(py::object file, bool writing) {
  const char* const name = writing ? "write" : "read";
  if (!py::hasattr(file, name)) {
    throw py::type_error(std::string("expected a path or a binary file object with ") + name +
                         "(), not " + Py_TYPE(file.ptr())->tp_name);
  }
  // The bound method also keeps the file object alive as long as this stream.
  method_ = file.attr(name);
  // No close function is set, so fclose ends the C stream and leaves the Python file open.
  cookie_io_functions_t functions{};
  if (writing) {
    functions.write = &VEKPyStream::Write;
  } else {
    functions.read = &VEKPyStream::Read;
  }
  // The cookie is this object's address, so the object must stay in place while the stream is
  // open; its users hold it by unique_ptr.
  stream_ = fopencookie(this, writing ? "w" : "r", functions);
  if (stream_ == nullptr) {
    throw std::bad_alloc();
  }
  std::setvbuf(stream_, nullptr, _IOFBF, BUFFER_SIZE_S);
}

// The stream is closed in the body, while method_ and error_ still exist for Write to use.
VEKPyStream::~VEKPyStream() {
  // Flushes what is buffered, through Write.
  std::fclose(stream_);
}

// Raises a stored failure once: error_ is emptied, then the exception goes back through Python's
// error indicator. The GIL must be held.
void VEKPyStream::RaiseIfFailed() {
  if (error_) {
    py::error_already_set error = std::move(*error_);
    error_.reset();
    error.restore();
    throw py::error_already_set();
  }
}

ssize_t VEKPyStream::Read(void* cookie, char* buffer, std::size_t size) {
  auto& self = *static_cast<VEKPyStream*>(cookie);
  // The C library may call this with the GIL held, as during OpenStream, or released, as during
  // Next; acquiring works in both cases.
  py::gil_scoped_acquire gil;
  try {
    const py::object chunk = self.method_(size);
    if (!PyBytes_Check(chunk.ptr()) && !PyByteArray_Check(chunk.ptr())) {
      throw py::type_error(std::string("read() gave ") + Py_TYPE(chunk.ptr())->tp_name +
                           ", not bytes: open the file in binary mode");
    }
    const py::buffer_info bytes = py::buffer(chunk).request();
    const auto count = static_cast<std::size_t>(bytes.size);
    // The buffer holds size bytes, so a longer chunk must be refused before the copy. A shorter
    // one is fine, and an empty one tells the C library that the file has ended.
    if (count > size) {
      throw py::value_error("read() gave more bytes than asked for");
    }
    std::memcpy(buffer, bytes.ptr, count);
    return static_cast<ssize_t>(count);
  } catch (py::error_already_set& error) {
    self.error_ = std::move(error);
  } catch (py::builtin_exception& error) {
    // Makes the C++ exception, such as the type_error above, a pending Python error, which the
    // next line takes off the indicator and keeps for RaiseIfFailed.
    error.set_error();
    self.error_ = py::error_already_set();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    self.error_ = py::error_already_set();
  } catch (...) {
    // Nothing may cross the C library's frames.
    PyErr_SetString(PyExc_OSError, "the file object failed");
    self.error_ = py::error_already_set();
  }
  return -1;
}

ssize_t VEKPyStream::Write(void* cookie, const char* buffer, std::size_t size) {
  auto& self = *static_cast<VEKPyStream*>(cookie);
  py::gil_scoped_acquire gil;
  try {
    std::size_t written = 0;
    while (written < size) {
      // Raw files may take part of the bytes; buffered ones give None or the whole count. A
      // copy, since the file may keep what it is given.
      const py::object result = self.method_(py::bytes(buffer + written, size - written));
      // If a raw file takes 4096 of 10000 bytes, the next call offers the 5904 left.
      written += result.is_none() ? size - written : result.cast<std::size_t>();
    }
    return static_cast<ssize_t>(size);
  } catch (py::error_already_set& error) {
    self.error_ = std::move(error);
  } catch (py::builtin_exception& error) {
    error.set_error();
    self.error_ = py::error_already_set();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    self.error_ = py::error_already_set();
  } catch (...) {
    // Nothing may cross the C library's frames.
    PyErr_SetString(PyExc_OSError, "the file object failed");
    self.error_ = py::error_already_set();
  }
  return -1;
}
