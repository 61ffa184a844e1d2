// SPDX-License-Identifier: MIT
// Result codes and C++ exceptions as the module's Python exceptions, each a vekorvo.Error.
#include "VEKPyBindings.h"
#include "VEKSceneReadout.h"

#include <climits>
#include <new>
#include <stdexcept>

namespace {

// Looked up at each use instead of being kept in a static, which would hold a Python reference
// past the interpreter's end. After the first import this is a lookup of the loaded module.
py::object ErrorsModule() {
  return py::module_::import("vekorvo._errors");
}

// Sets the object as Python's current error, under its own class, and throws error_already_set,
// which picks that error up. The raising helpers below end here, so control does not return to
// their callers.
[[noreturn]] void RaiseObject(const py::object& error) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// The same without the throw, for VEKPySetError, which has to return with the error set.
void SetObject(const py::object& error) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

} // namespace

// Builds the exception without raising it. Codes other than the three named here become the base
// Error. The message reads like "to_xml gave", the code's name, then a colon and `why` if there is
// one.
py::object VEKPyErrorFor(HRESULT result, const std::string& call, const std::string& why) {
  const std::string message =
      call + " gave " + VEKResultName(result) + (why.empty() ? "" : ": " + why);
  const char* type = "Error";
  switch (result) {
  case E_INVALIDARG:
    type = "ArgumentError";
    break;
  case E_OUTOFMEMORY:
    type = "OutOfMemoryError";
    break;
  case E_NOTIMPL:
    type = "UnsupportedError";
    break;
  default:
    break;
  }
  // HRESULT is signed and failure codes have the top bit set, so without the cast Python would see
  // a negative number.
  return ErrorsModule().attr(type)(message, static_cast<std::uint32_t>(result));
}

void VEKPyRaise(HRESULT result, const std::string& call, const std::string& why) {
  RaiseObject(VEKPyErrorFor(result, call, why));
}

// `text` is the full wording for the reader and `message` the parser's own words; the place is
// passed as separate values for programs to use.
void VEKPyRaiseParseError(const std::string& text, const std::string& message, py::object offset,
                          py::object line, py::object column, VEKXmlError error) {
  RaiseObject(ErrorsModule().attr("ParseError")(text, message, offset, line, column,
                                                VEKXmlErrorName(error)));
}

// Takes a finished message and no error number, so callers put the path and the system's reason
// into it themselves.
void VEKPyRaiseOSError(const std::string& message) {
  RaiseObject(ErrorsModule().attr("FileError")(message));
}

// The Python function `_file_error` builds the exception from the error number and file name.
// RaiseObject takes the class from the object it returns.
void VEKPyRaiseFileError(int number, py::handle filename) {
  RaiseObject(ErrorsModule().attr("_file_error")(number, filename));
}

int VEKPyIntArgument(py::handle value, const char* what) {
  // bool is a subclass of int in Python, so True would otherwise pass as 1.
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(what) + " must be an int, not " +
                         Py_TYPE(value.ptr())->tp_name);
  }
  int overflow = 0;
  const long number = PyLong_AsLongAndOverflow(value.ptr(), &overflow);
  // On overflow the call returns -1 and sets the flag without a Python error, so the flag has to
  // be tested too: -1 alone is in range. Where long is wider than int, 2147483648 fits it and is
  // caught by the range test.
  if (overflow != 0 || number < INT_MIN || number > INT_MAX) {
    throw py::value_error(std::string(what) + " must be an int in " + std::to_string(INT_MIN) +
                          ".." + std::to_string(INT_MAX));
  }
  return static_cast<int>(number);
}

std::string VEKPyStrArgument(py::handle value, const char* what) {
  if (!PyUnicode_Check(value.ptr())) {
    throw py::type_error(std::string(what) + " must be a str, not " +
                         Py_TYPE(value.ptr())->tp_name);
  }
  return value.cast<std::string>();
}

// Turns a C++ exception into Python's current error and must be called with the GIL held. The
// order of the handlers matters: value_error, type_error and cast_error derive from
// builtin_exception, which derives from std::exception, so the general ones have to come last.
void VEKPySetError(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (py::error_already_set& error) {
    // Already a Python exception, such as one raised inside an edit function, so it goes back with
    // its own type and traceback.
    error.restore();
  } catch (const std::bad_alloc&) {
    SetObject(ErrorsModule().attr("OutOfMemoryError")("out of memory"));
  } catch (const py::value_error& error) {
    SetObject(ErrorsModule().attr("ArgumentError")(error.what()));
  } catch (const py::type_error& error) {
    SetObject(ErrorsModule().attr("ArgumentTypeError")(error.what()));
  } catch (const py::cast_error& error) {
    SetObject(ErrorsModule().attr("ArgumentTypeError")(error.what()));
  } catch (const py::builtin_exception& error) {
    // StopIteration, IndexError, KeyError: the protocols' own.
    error.set_error();
  } catch (const std::exception& error) {
    SetObject(ErrorsModule().attr("Error")(std::string("unexpected failure: ") + error.what(),
                                           static_cast<std::uint32_t>(E_FAIL)));
  } catch (...) {
    SetObject(
        ErrorsModule().attr("Error")("unexpected failure", static_cast<std::uint32_t>(E_FAIL)));
  }
}

void VEKPyBindErrors(py::module_& module) {
  ErrorsModule(); // fails the import early if the Python half is missing
  // Nothing thrown by the library or the platform reaches Python unmapped.
  py::register_exception_translator([](std::exception_ptr thrown) {
    // rethrow_exception on a null pointer is undefined, so null is left alone.
    if (thrown) {
      VEKPySetError(thrown);
    }
  });
  static_cast<void>(module);
}
