// SPDX-License-Identifier: MIT
// read_scene: the attribute elements of a scene one at a time, through the attribute tool's
// scene reader, with the GIL released while it reads, parses and converts.
#include "VEKPyBindings.h"
#include "VEKPyStream.h"
#include "VEKToolRead.h"
#include "VEKToolScene.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

// One attribute element of a scene, as read.
struct SceneItem {
  py::str kind;
  py::str path;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  py::object record = py::none();  // the Record read, or None
  py::object error = py::none();   // the exception the reader's failure maps to, or None
  py::object element = py::none(); // the Element, when asked for, or None
};

std::string NameOf(const py::handle file) {
  return py::hasattr(file, "name") ? py::str(file.attr("name")).cast<std::string>()
                                   : std::string("<file>");
}

// Owns one reading of a scene. Each call of Next pulls one element and turns it into a SceneItem;
// when no element is left, Finish tells a normal end from a failure. A failure to read one
// element's values goes into that item's error, and the iteration goes on.
class SceneIterator {
public:
  SceneIterator(const py::object& source, bool withElements) : withElements_(withElements) {
    VEKSceneStatus status = VEKSceneStatus::Loaded;
    if (VEKPyIsPath(source)) {
      name_ = VEKPyPathOf(source);
      // The path is worked out first because that calls into Python. The GIL comes back at the end
      // of this branch, before the status test that may raise.
      py::gil_scoped_release release;
      status = reader_->Open(name_);
    } else {
      stream_ = std::make_unique<VEKPyStream>(source, false);
      name_ = NameOf(source);
      status = reader_->OpenStream(stream_->Get(), name_);
    }
    if (status != VEKSceneStatus::Loaded) {
      VEKPyRaiseOSError(reader_->Message());
    }
  }

  SceneItem Next() {
    // Taken before done_ is looked at and held to the end, since releasing the GIL below lets
    // another Python thread call Next on the same iterator.
    VEKPyBusyGuard guard(busy_, "read_scene");
    if (done_) {
      throw py::stop_iteration();
    }
    VEKSceneElement element;
    bool found = false;
    VEKReadout readout;
    std::shared_ptr<const VEKLightXmlElement> copy;
    {
      // No Python object may be touched directly until this block ends. When the source is a
      // Python file, VEKPyStream::Read takes the GIL back for its own call.
      py::gil_scoped_release release;
      found = reader_->Next(element);
      if (found) {
        readout = VEKReadElement(element);
        if (withElements_) {
          copy = VEKPyCopyTree(*element.element);
        }
      }
    }
    if (!found) {
      // Set ahead of Finish, which may throw: the error is raised once, and a further call gives
      // StopIteration.
      done_ = true;
      Finish();
      throw py::stop_iteration();
    }
    SceneItem item;
    item.kind = py::str(VEKAttributeKindName(element.kind));
    item.path = py::str(element.path);
    item.line = static_cast<std::uint64_t>(element.place.line);
    item.column = static_cast<std::uint64_t>(element.place.column);
    if (SUCCEEDED(readout.result)) {
      item.record = py::cast(std::move(readout.record));
    } else {
      item.record = py::none();
      // Stored rather than raised, so one bad element does not end the iteration. E_INVALIDARG,
      // for example, becomes a ValueError whose text starts with "reading " and the element's
      // path.
      item.error = VEKPyErrorFor(readout.result, std::string("reading ") + element.path);
    }
    item.element = copy ? py::cast(VEKPyElement{std::move(copy)}) : py::none();
    return item;
  }

  std::uint64_t BytesRead() const { return reader_->BytesRead(); }
  std::uint64_t TotalBytes() const { return reader_->TotalBytes(); }

private:
  // At the end of the reading: raises what went wrong, if anything.
  void Finish() {
    // Comes first because an exception from the Python file's read() can also show up as a reader
    // failure; tested later, it would be hidden behind the OSError or ParseError raised below.
    if (stream_) {
      stream_->RaiseIfFailed();
    }
    switch (reader_->Status()) {
    case VEKSceneStatus::Loaded:
      return;
    case VEKSceneStatus::Unreadable:
      // Throws, so control does not fall into the next case.
      VEKPyRaiseOSError(reader_->Message());
    case VEKSceneStatus::NotXml:
      break;
    }
    const VEKXmlPlace& place = reader_->ErrorPlace();
    VEKPyRaiseParseError(reader_->Message(), reader_->ErrorReason(), py::int_(place.offset),
                         py::int_(place.line), py::int_(place.column));
  }

  bool withElements_;
  std::string name_;
  std::unique_ptr<VEKPyStream> stream_; // outlives the reader, which reads from it
  // Members are destroyed in reverse order, so this must stay declared below stream_.
  std::unique_ptr<VEKSceneReader> reader_ = std::make_unique<VEKSceneReader>();
  bool busy_ = false;
  bool done_ = false;
};

// Gives, for example, <SceneItem 12:5 /Scene/Object[2]/LineAttributes[1] line Record(width=2)>; an
// item without a record shows its error in that place.
std::string ItemRepr(const SceneItem& item) {
  return "<SceneItem " + std::to_string(item.line) + ":" + std::to_string(item.column) + " " +
         item.path.cast<std::string>() + " " + item.kind.cast<std::string>() + " " +
         py::repr(item.record.is_none() ? item.error : item.record).cast<std::string>() + ">";
}

} // namespace

void VEKPyBindScene(py::module_& module) {
  py::class_<SceneItem> item(module, "SceneItem", "One attribute element of a scene, as read.");
  item.def_readonly("kind", &SceneItem::kind, "'general', 'surface', 'line' or 'point'.");
  item.def_readonly("path", &SceneItem::path,
                    "Where it stands: /Scene/Object[2]/LineAttributes[1].");
  item.def_readonly("line", &SceneItem::line, "The line of its start tag, from 1.");
  item.def_readonly("column", &SceneItem::column, "The column of its start tag, from 1.");
  item.def_readonly("record", &SceneItem::record, "The Record its reader set, or None.");
  item.def_readonly("error", &SceneItem::error,
                    "The exception its reader's failure maps to, or None.");
  item.def_readonly("element", &SceneItem::element,
                    "The Element, when read_scene was asked for elements; else None.");
  item.def("__repr__", &ItemRepr);

  // Bound without a constructor, so Python code gets one from read_scene rather than by calling
  // the class.
  py::class_<SceneIterator> iterator(module, "SceneReader",
                                     "The iterator read_scene gives: one SceneItem at a time.");
  iterator.def("__iter__", [](py::object self) { return self; });
  iterator.def("__next__", &SceneIterator::Next);
  iterator.def_property_readonly("bytes_read", &SceneIterator::BytesRead,
                                 "Bytes read from the source so far.");
  iterator.def_property_readonly("total_bytes", &SceneIterator::TotalBytes,
                                 "The source's whole size when known (a file), else 0.");
  module.def(
      "read_scene",
      [](const py::object& source, bool elements) {
        return std::make_unique<SceneIterator>(source, elements);
      },
      py::arg("source"), py::kw_only(), py::arg("elements") = false,
      R"(The attribute elements of a scene, one SceneItem at a time, in document order.

`source` is a path or a binary file object. Memory stays bounded by the largest attribute
element whatever the scene's size. A file that cannot be read raises OSError and text that is
not well-formed XML raises ParseError, when the reading reaches it. With elements=True each
item also carries a copy of its Element.)");
}
