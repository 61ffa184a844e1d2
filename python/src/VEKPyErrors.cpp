// SPDX-License-Identifier: MIT
// Result codes and C++ exceptions as Python exceptions.
#include "VEKPyBindings.h"
#include "VEKSceneReadout.h"

#include <new>
#include <stdexcept>

namespace {

py::object ErrorsModule() {
  return py::module_::import("vekorvo._errors");
}

[[noreturn]] void RaiseObject(const py::object& error) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

} // namespace

py::object VEKPyErrorFor(HRESULT result, const std::string& call, const std::string& why) {
  const std::string message =
      call + " gave " + VEKResultName(result) + (why.empty() ? "" : ": " + why);
  switch (result) {
  case E_INVALIDARG:
    return py::reinterpret_borrow<py::object>(PyExc_ValueError)(message);
  case E_OUTOFMEMORY:
    return py::reinterpret_borrow<py::object>(PyExc_MemoryError)(message);
  case E_NOTIMPL:
    return py::reinterpret_borrow<py::object>(PyExc_NotImplementedError)(message);
  default:
    return ErrorsModule().attr("Error")(message, static_cast<std::uint32_t>(result));
  }
}

void VEKPyRaise(HRESULT result, const std::string& call, const std::string& why) {
  RaiseObject(VEKPyErrorFor(result, call, why));
}

void VEKPyRaiseParseError(const std::string& text, const std::string& message, py::object offset,
                          py::object line, py::object column) {
  RaiseObject(ErrorsModule().attr("ParseError")(text, message, offset, line, column));
}

void VEKPyRaiseOSError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

void VEKPyBindErrors(py::module_& module) {
  ErrorsModule(); // fails the import early if the Python half is missing
  // Nothing thrown by the library or the platform reaches Python unmapped.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) {
        std::rethrow_exception(thrown);
      }
    } catch (const std::bad_alloc&) {
      PyErr_SetString(PyExc_MemoryError, "out of memory");
    } catch (const py::error_already_set&) {
      throw;
    } catch (const py::builtin_exception&) {
      throw;
    } catch (const std::exception& error) {
      const py::object object = ErrorsModule().attr("Error")(
          std::string("unexpected failure: ") + error.what(), static_cast<std::uint32_t>(E_FAIL));
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(object.ptr())), object.ptr());
    } catch (...) {
      const py::object object =
          ErrorsModule().attr("Error")("unexpected failure", static_cast<std::uint32_t>(E_FAIL));
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(object.ptr())), object.ptr());
    }
  });
  static_cast<void>(module);
}
