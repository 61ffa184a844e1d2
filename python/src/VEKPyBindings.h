// SPDX-License-Identifier: MIT
// The parts of the Python module `vekorvo` and what they share: the element handle, text
// conversion and the mapping of result codes to Python exceptions.
#ifndef VEK_PY_BINDINGS_H
#define VEK_PY_BINDINGS_H

#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKResult.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKUnicodeString.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <string>

namespace py = pybind11;

// An element as Python holds it: a tree that no one changes once made, shared by the handles
// of its elements, so that a child handle keeps its whole tree alive.
struct VEKPyElement {
  std::shared_ptr<const VEKLightXmlElement> element;
};

// A copy of a parsed element and its subtree, made without recursion.
std::shared_ptr<const VEKLightXmlElement> VEKPyCopyTree(const VEKLightXmlParsedElement& root);

// Text between Python and the platform, as UTF-8.
VEKUnicodeString VEKPyText(const std::string& text);
py::str VEKPyStr(const VEKUnicodeString& text);

// The exception a failed result of `call` maps to, each a vekorvo.Error with the code:
// ArgumentError (a ValueError) for E_INVALIDARG, OutOfMemoryError (a MemoryError) for
// E_OUTOFMEMORY, UnsupportedError (a NotImplementedError) for E_NOTIMPL, Error otherwise; its
// message names the call, the result and `why`, when given.
py::object VEKPyErrorFor(HRESULT result, const std::string& call, const std::string& why = "");
// Raises that exception.
[[noreturn]] void VEKPyRaise(HRESULT result, const std::string& call, const std::string& why = "");
// vekorvo.ParseError with the whole text, the parser's own message and the place (None for a
// part that is not known).
[[noreturn]] void VEKPyRaiseParseError(const std::string& text, const std::string& message,
                                       py::object offset, py::object line, py::object column,
                                       VEKXmlError error);
// vekorvo.FileError (an OSError) with `message`.
[[noreturn]] void VEKPyRaiseOSError(const std::string& message);
// The FileError subclass that open() would raise for errno `number` (FileNotFoundError ...),
// with its errno, strerror and `filename`.
[[noreturn]] void VEKPyRaiseFileError(int number, py::handle filename);
// Sets the Python error of a C++ exception: ArgumentError for py::value_error, ArgumentTypeError
// for py::type_error and py::cast_error, OutOfMemoryError for std::bad_alloc, Error otherwise.
void VEKPySetError(std::exception_ptr thrown);

// An argument as the C++ object of a bound class, or as an int or a str: ArgumentTypeError
// naming `what` for anything else, rather than pybind11's own TypeError.
template <typename T> T& VEKPyArgument(py::handle value, const char* what, const char* type) {
  if (!py::isinstance<T>(value)) {
    throw py::type_error(std::string(what) + " must be a vekorvo." + type + ", not " +
                         Py_TYPE(value.ptr())->tp_name);
  }
  return value.cast<T&>();
}
int VEKPyIntArgument(py::handle value, const char* what);
std::string VEKPyStrArgument(py::handle value, const char* what);

// Marks an object in use for the length of a call that releases the GIL, so that a second
// thread cannot enter it meanwhile.
class VEKPyBusyGuard {
public:
  VEKPyBusyGuard(bool& busy, const char* what) : busy_(busy) {
    if (busy_) {
      throw py::value_error(std::string(what) + " is already in use on another thread");
    }
    busy_ = true;
  }
  ~VEKPyBusyGuard() { busy_ = false; }
  VEKPyBusyGuard(const VEKPyBusyGuard&) = delete;
  VEKPyBusyGuard& operator=(const VEKPyBusyGuard&) = delete;

private:
  bool& busy_;
};

// The vekorvo.SceneItem of `element` as read_scene gives it (without its Element), its reader
// having read it into `readout`.
py::object VEKPySceneItem(const VEKSceneElement& element, const VEKReadout& readout);

void VEKPyBindErrors(py::module_& module);
void VEKPyBindRecord(py::module_& module);
void VEKPyBindElement(py::module_& module);
void VEKPyBindConverters(py::module_& module);
void VEKPyBindScene(py::module_& module);
void VEKPyBindSceneTable(py::module_& module);
void VEKPyBindSceneWriter(py::module_& module);
void VEKPyBindDiff(py::module_& module);
void VEKPyBindEdit(py::module_& module);

#endif
