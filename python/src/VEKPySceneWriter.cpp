// SPDX-License-Identifier: MIT
// SceneWriter: a scene written through the scene library's writer, element by element, with the
// GIL released while it writes.
#include "VEKPyBindings.h"
#include "VEKPyStream.h"
#include "VEKSceneWriter.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

// The scene library's writer, with Python's errors: ValueError for what XML cannot carry and
// calls out of order, OSError for output that cannot be written, MemoryError.
class SceneWriter {
public:
  SceneWriter(const py::object& target, const py::object& root, bool indent, bool declaration) {
    const unsigned flags =
        (indent ? VEK_XML_WRITE_INDENT : 0u) | (declaration ? VEK_XML_WRITE_DECLARATION : 0u);
    HRESULT result = S_OK;
    if (VEKPyIsPath(target)) {
      const std::string path = VEKPyPathOf(target);
      VEKPyProbeForWriting(path, target);
      py::gil_scoped_release release;
      result = writer_->OpenFile(path.c_str(), flags);
    } else {
      stream_ = std::make_unique<VEKPyStream>(target, true);
      result = writer_->OpenStream(stream_->Get(), flags);
    }
    Check(result);
    if (root.is_none()) {
      Call([](VEKSceneWriter& writer) { return writer.BeginScene(); });
    } else {
      const VEKLightXmlElement& top = *VEKPyArgument<VEKPyElement>(root, "root", "Element").element;
      Call([&top](VEKSceneWriter& writer) { return writer.BeginScene(top); });
    }
    opened_ = true;
  }
  ~SceneWriter() {
    if (opened_ && !settled_) {
      // As an unclosed file does: the caller is told, with the exception being handled kept.
      PyObject* type = nullptr;
      PyObject* value = nullptr;
      PyObject* traceback = nullptr;
      PyErr_Fetch(&type, &value, &traceback);
      if (PyErr_WarnEx(PyExc_ResourceWarning,
                       "SceneWriter was never closed: its scene lacks the root's end tag",
                       1) != 0) {
        PyErr_WriteUnraisable(nullptr);
      }
      PyErr_Restore(type, value, traceback);
    }
  }
  SceneWriter(const SceneWriter&) = delete;
  SceneWriter& operator=(const SceneWriter&) = delete;

  void Append(const py::object& given) {
    const VEKPyElement& element = VEKPyArgument<VEKPyElement>(given, "element", "Element");
    Call([&element](VEKSceneWriter& writer) { return writer.Append(*element.element); });
  }

  // Ends the root and flushes; a second close does nothing.
  void Close() {
    if (!closed_) {
      settled_ = true;
      Call([](VEKSceneWriter& writer) { return writer.EndScene(); });
      closed_ = true;
      if (stream_) {
        std::fflush(stream_->Get());
        stream_->RaiseIfFailed();
      }
    }
  }

  // Leaves the root open, so that the text is not mistaken for a whole scene, and lets go of
  // the file.
  void Abandon() {
    settled_ = true;
    closed_ = true;
    writer_.reset();
    stream_.reset();
  }

private:
  template <typename Step> void Call(Step step) {
    VEKPyBusyGuard guard(busy_, "SceneWriter");
    if (!writer_ || closed_) {
      throw py::value_error("the SceneWriter is closed");
    }
    HRESULT result = S_OK;
    {
      py::gil_scoped_release release;
      result = step(*writer_);
    }
    Check(result);
  }

  void Check(HRESULT result) {
    if (stream_) {
      stream_->RaiseIfFailed();
    }
    if (result == E_INVALIDARG) {
      throw py::value_error(writer_->GetErrorMessage().ToUtf8());
    }
    if (result == E_OUTOFMEMORY) {
      throw std::bad_alloc();
    }
    if (FAILED(result)) {
      VEKPyRaiseOSError(writer_->GetErrorMessage().ToUtf8());
    }
  }

  std::unique_ptr<VEKPyStream> stream_; // outlives the writer, which writes to it
  std::unique_ptr<VEKSceneWriter> writer_ = std::make_unique<VEKSceneWriter>();
  bool busy_ = false;
  bool opened_ = false;  // the root was begun
  bool settled_ = false; // closed, or abandoned, or a close was tried
  bool closed_ = false;
};

} // namespace

void VEKPyBindSceneWriter(py::module_& module) {
  py::class_<SceneWriter> writer(
      module, "SceneWriter",
      R"(SceneWriter(target, root=None, *, indent=False, declaration=True)
--

Writes a scene: the root, the elements appended, the root's end.

`target` is a path or a binary file object (a text file is refused at once); `root` is the root
Element, its children written first (by default <Scene>); the xsi prefix, which the attribute
elements' type attribute needs, is declared on it unless it declares it already. close() ends
the root; a writer dropped without it gives a ResourceWarning, its scene unfinished. As a
context manager it ends the root on a clean exit, and leaves it open after an exception, so
that the text is not taken for a whole scene. A name or value that XML cannot carry raises
ArgumentError (a ValueError); output that cannot be written raises FileError (an OSError).)");
  writer.def(py::init<const py::object&, const py::object&, bool, bool>(), py::arg("target"),
             py::arg("root") = py::none(), py::kw_only(), py::arg("indent") = false,
             py::arg("declaration") = true,
             "__init__(self, /, target, root=None, *, indent=False, declaration=True)\n--\n\n"
             "Opens `target` and writes the root's start.");
  writer.def("append", &SceneWriter::Append, py::arg("element"),
             "append(self, element)\n--\n\nWrites `element` and its subtree inside the root.");
  writer.def("close", &SceneWriter::Close,
             "close(self)\n--\n\nEnds the root and flushes; the file is done. A second "
             "close does nothing.");
  writer.def("__enter__", [](py::object self) { return self; });
  writer.def("__exit__",
             [](SceneWriter& self, const py::object& type, const py::object&, const py::object&) {
               if (type.is_none()) {
                 self.Close();
               } else {
                 self.Abandon();
               }
             });
}
