// SPDX-License-Identifier: MIT
// read_scene: the attribute elements of a scene one at a time, through the scene library's
// reader, which reads, parses and converts a batch of them at a time with the GIL released.
#include "VEKPyBindings.h"
#include "VEKPyReadSlice.h"
#include "VEKPySceneSource.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKSceneWarnings.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One attribute element of a scene, as read.
struct SceneItem {
  py::str kind;
  py::str path;
  py::object owner = py::none(); // the owning object's name, or None
  std::uint64_t offset = 0;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  py::list warnings;              // SceneWarning values
  py::object reason = py::none(); // why the reader refused the element, or None
  py::object reasonCode = py::none();
  py::object record = py::none();  // the Record read, or None
  py::object error = py::none();   // the exception the reader's failure maps to, or None
  py::object element = py::none(); // the Element, when asked for, or None
};

// What the items of one reading share, made once: the kind names and the warning type.
struct ItemParts {
  py::str kinds[4] = {py::str(VEKAttributeKindName(VEKAttributeKind::General)),
                      py::str(VEKAttributeKindName(VEKAttributeKind::Surface)),
                      py::str(VEKAttributeKindName(VEKAttributeKind::Line)),
                      py::str(VEKAttributeKindName(VEKAttributeKind::Point))};
  py::object warningType = py::module_::import("vekorvo._items").attr("SceneWarning");
};

// A warning as Python sees it: a SceneWarning named tuple.
py::object VEKPyWarning(const VEKSceneWarning& warning, const ItemParts& parts) {
  return parts.warningType(VEKSceneWarningCodeName(warning.code), warning.attribute,
                           warning.message,
                           warning.suggestion.empty() ? py::object(py::none())
                                                      : py::object(py::str(warning.suggestion)));
}

// The item of `element`, which its reader read into `readout`, with its warnings, the refusal
// when it failed, and a copy of its tree when there is one.
SceneItem MakeItem(const VEKSceneElement& element, VEKReadout& readout,
                   const std::vector<VEKSceneWarning>& warnings, const VEKSceneRefusal& refusal,
                   std::shared_ptr<const VEKLightXmlElement> copy, const ItemParts& parts) {
  SceneItem item;
  item.kind = parts.kinds[static_cast<int>(element.kind)];
  item.path = py::str(element.path);
  if (!element.owner.empty()) {
    item.owner = py::str(element.owner);
  }
  item.offset = element.place.offset;
  item.line = element.place.line;
  item.column = element.place.column;
  for (const VEKSceneWarning& warning : warnings) {
    item.warnings.append(VEKPyWarning(warning, parts));
  }
  if (SUCCEEDED(readout.result)) {
    item.record = py::cast(std::move(readout.record));
  } else {
    item.record = py::none();
    item.reason = py::str(refusal.message);
    item.reasonCode = py::str(VEKSceneRefusalCodeName(refusal.code));
    item.error =
        VEKPyErrorFor(readout.result, std::string("reading ") + element.path, refusal.message);
  }
  item.element = copy ? py::cast(VEKPyElement{std::move(copy)}) : py::none();
  return item;
}

class SceneIterator {
public:
  SceneIterator(const py::object& source, bool withElements) : withElements_(withElements) {
    reader_->SetPaths(true); // each item has its path
    VEKPyOpenScene(source, *reader_, input_);
  }
  SceneIterator(const SceneIterator&) = delete;
  SceneIterator& operator=(const SceneIterator&) = delete;

  // Ends the reading: what it holds is let go, a file it opened closed; the items are done.
  void Close() {
    VEKPyBusyGuard guard(busy_, "read_scene");
    done_ = true;
    batch_.clear();
    next_ = 0;
    filled_ = 0;
    if (reader_) {
      bytesRead_ = reader_->BytesRead();
      totalBytes_ = reader_->TotalBytes();
      reader_.reset();
    }
    input_.Close();
  }

  SceneItem Next() {
    VEKPyBusyGuard guard(busy_, "read_scene");
    if (done_) {
      throw py::stop_iteration();
    }
    if (next_ == filled_) {
      if (!ended_) {
        Fill();
        // Ctrl-C and other signals are handled between batches, so that a read that Python's
        // own loop never sees (list(read_scene(...))) can still be stopped; the batch stays.
        if (PyErr_CheckSignals() != 0) {
          throw py::error_already_set();
        }
      }
      if (next_ == filled_) {
        done_ = true;
        Finish();
        throw py::stop_iteration();
      }
    }
    ReadSlot& slot = batch_[next_++];
    return MakeItem(slot.element, slot.readout, slot.warnings, slot.refusal, std::move(slot.copy),
                    parts_);
  }

  std::uint64_t BytesRead() const { return reader_ ? reader_->BytesRead() : bytesRead_; }
  std::uint64_t TotalBytes() const { return reader_ ? reader_->TotalBytes() : totalBytes_; }

private:
  // Reads the next batch of elements with the GIL released: up to BATCH_ELEMENTS_S of them,
  // fewer once its slice of time is over or BATCH_BYTES_S of the source have passed, so that
  // the GIL is taken back once a batch and signals are seen every few milliseconds.
  void Fill() {
    next_ = 0;
    filled_ = 0;
    py::gil_scoped_release release;
    VEKPyReadSlice slice(*reader_);
    const std::uint64_t startBytes = reader_->BytesRead();
    while (filled_ < BATCH_ELEMENTS_S) {
      if (filled_ == batch_.size()) {
        batch_.emplace_back();
      }
      ReadSlot& slot = batch_[filled_];
      if (!reader_->Next(slot.element)) {
        ended_ = true;
        return;
      }
      const VEKLightXmlParsedElement& element = *slot.element.element;
      slot.readout = VEKReadElement(slot.element.kind, element);
      VEKFindWarnings(slot.element.kind, element, slot.warnings);
      if (FAILED(slot.readout.result)) {
        slot.refusal = VEKExplainRefusal(slot.element.kind, element, slot.readout.result);
      }
      if (withElements_) {
        slot.copy = VEKPyCopyTree(element);
      }
      slot.element.element = nullptr; // the reader's, valid only until its next call
      ++filled_;
      if (slice.Over() || reader_->BytesRead() - startBytes > BATCH_BYTES_S) {
        return;
      }
    }
  }

  // At the end of the reading: raises what went wrong, if anything.
  void Finish() { VEKPyRaiseIfSceneFailed(*reader_, input_); }

  // One element as a batch holds it until its item is made: its texts and place, what its
  // reader read, its warnings, why it was refused and a copy of its tree when asked for.
  struct ReadSlot {
    VEKSceneElement element; // reused, so that its texts keep their room
    VEKReadout readout;
    std::vector<VEKSceneWarning> warnings;
    VEKSceneRefusal refusal;
    std::shared_ptr<const VEKLightXmlElement> copy;
  };
  static constexpr std::size_t BATCH_ELEMENTS_S = 1024;
  static constexpr std::uint64_t BATCH_BYTES_S = 4U << 20U;

  bool withElements_;
  ItemParts parts_;
  std::vector<ReadSlot> batch_;
  std::size_t next_ = 0;   // the next slot of the batch to hand out
  std::size_t filled_ = 0; // how many slots the batch holds
  bool ended_ = false;     // the reader has no further element
  VEKPySceneInput input_;  // outlives the reader, which reads from it
  std::unique_ptr<VEKSceneReader> reader_ = std::make_unique<VEKSceneReader>();
  std::uint64_t bytesRead_ = 0;  // as they were when closed
  std::uint64_t totalBytes_ = 0; // as they were when closed
  bool busy_ = false;
  bool done_ = false;
};

std::string ItemRepr(const SceneItem& item) {
  return "<SceneItem " + std::to_string(item.line) + ":" + std::to_string(item.column) + " " +
         item.path.cast<std::string>() + " " + item.kind.cast<std::string>() + " " +
         py::repr(item.record.is_none() ? item.error : item.record).cast<std::string>() + ">";
}

// The item as one row for pandas or CSV: its place, kind and refusal, its warnings' messages
// joined by "; " (None without any), and its record's properties (all None when refused).
py::dict ItemAsDict(const SceneItem& item) {
  py::dict row;
  row["kind"] = item.kind;
  row["path"] = item.path;
  row["owner"] = item.owner;
  row["offset"] = item.offset;
  row["line"] = item.line;
  row["column"] = item.column;
  row["reason"] = item.reason;
  row["reason_code"] = item.reasonCode;
  py::list messages;
  for (const py::handle warning : item.warnings) {
    messages.append(warning.attr("message"));
  }
  row["warnings"] =
      messages.empty() ? py::object(py::none()) : py::str("; ").attr("join")(messages);
  const py::object record =
      item.record.is_none() ? py::cast(VEKVisPropertiesValues()) : item.record;
  row.attr("update")(record.attr("as_dict")());
  return row;
}

py::tuple ItemState(const SceneItem& item) {
  return py::make_tuple(item.kind, item.path, item.owner, item.offset, item.line, item.column,
                        item.warnings, item.reason, item.reasonCode, item.record, item.error,
                        item.element);
}

SceneItem ItemFromState(const py::tuple& state) {
  if (state.size() != 12) {
    throw py::value_error("not the state of a SceneItem");
  }
  SceneItem item;
  item.kind = state[0];
  item.path = state[1];
  item.owner = state[2];
  item.offset = state[3].cast<std::uint64_t>();
  item.line = state[4].cast<std::uint64_t>();
  item.column = state[5].cast<std::uint64_t>();
  item.warnings = state[6];
  item.reason = state[7];
  item.reasonCode = state[8];
  item.record = state[9];
  item.error = state[10];
  item.element = state[11];
  return item;
}

} // namespace

py::object VEKPySceneItem(const VEKSceneElement& element, const VEKReadout& readout) {
  std::vector<VEKSceneWarning> warnings;
  VEKFindWarnings(element.kind, *element.element, warnings);
  VEKSceneRefusal refusal;
  if (FAILED(readout.result)) {
    refusal = VEKExplainRefusal(element.kind, *element.element, readout.result);
  }
  VEKReadout copy = readout;
  return py::cast(MakeItem(element, copy, warnings, refusal, nullptr, ItemParts()));
}

void VEKPyBindScene(py::module_& module) {
  py::class_<SceneItem> item(module, "SceneItem", "One attribute element of a scene, as read.");
  item.def_readonly("kind", &SceneItem::kind, "'general', 'surface', 'line' or 'point'.");
  item.def_readonly("path", &SceneItem::path,
                    "Where it stands: /Scene/Object[2]/LineAttributes[1].");
  item.def_readonly("owner", &SceneItem::owner,
                    "The name of the owning object (the nearest name attribute), or None.");
  item.def_readonly("offset", &SceneItem::offset, "The byte offset of its start tag's '<'.");
  item.def_readonly("line", &SceneItem::line, "The line of its start tag, from 1.");
  item.def_readonly("column", &SceneItem::column, "The column of its start tag, from 1.");
  item.def_readonly("record", &SceneItem::record, "The Record its reader set, or None.");
  item.def_readonly("error", &SceneItem::error,
                    "The vekorvo.Error its reader's failure maps to, or None.");
  item.def_readonly("warnings", &SceneItem::warnings,
                    "What its reader quietly defaults or drops: a list of SceneWarning.");
  item.def_readonly("reason", &SceneItem::reason,
                    "Why its reader refused it, or None when it was read.");
  item.def_readonly("reason_code", &SceneItem::reasonCode,
                    "'material-first', 'bad-colour' or 'other' for a refusal, else None.");
  item.def_readonly("element", &SceneItem::element,
                    "The Element, when read_scene was asked for elements; else None.");
  item.def("as_dict", &ItemAsDict,
           "as_dict(self)\n--\n\nThe item as one row for pandas or CSV: kind, path, owner, "
           "offset, line, column, reason, reason_code, warnings (their messages joined by '; ', "
           "or None), then the record's properties as Record.as_dict() gives them (all None "
           "when refused).");
  item.def("__repr__", &ItemRepr);
  item.def(py::pickle(&ItemState, &ItemFromState));

  py::class_<SceneIterator> iterator(module, "SceneReader",
                                     R"(The iterator read_scene gives: one SceneItem at a time.

As a context manager it closes itself on leaving: close() lets go of what the reading holds and
closes a file it opened; the items are done after it.)");
  iterator.def("__iter__", [](py::object self) { return self; });
  iterator.def("__next__", &SceneIterator::Next);
  iterator.def("close", &SceneIterator::Close,
               "close(self)\n--\n\nEnds the reading; a second close does nothing.");
  iterator.def("__enter__", [](py::object self) { return self; });
  iterator.def("__exit__", [](SceneIterator& self, const py::args&) { self.Close(); });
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
      R"(read_scene(source, *, elements=False)
--

The attribute elements of a scene, one SceneItem at a time, in document order.

`source` is a path (str or os.PathLike; a file compressed by gzip is read as such) or a binary
file object. Memory stays bounded by the largest attribute element whatever the scene's size.
A file that cannot be opened raises FileNotFoundError and the like at once; a file that cannot
be read raises vekorvo.FileError and text that is not well-formed XML ParseError, when the
reading reaches it. With elements=True each item also carries a copy of its Element. The reader
is a context manager with close().)");
}
