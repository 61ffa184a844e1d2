// SPDX-License-Identifier: MIT
// read_scene: the attribute elements of a scene one at a time, through the scene library's
// reader, which reads, parses and converts a batch of them at a time with the GIL released.
#include "VEKPyBindings.h"
#include "VEKPyReadSlice.h"
#include "VEKPySceneItem.h"
#include "VEKPySceneSource.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKSceneWarnings.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fills `data` with the item of `element`, which its reader read into `record` with `result`,
// with its warnings, the refusal when it failed, and a copy of its tree when there is one. The
// texts are copied, so that `element` keeps their room for the next element; the warnings are
// swapped with the item's empty ones.
void TakeItem(VEKPyItemData& data, const VEKSceneElement& element, HRESULT result,
              const VEKVisPropertiesValues& record, std::vector<VEKSceneWarning>& warnings,
              VEKSceneRefusal& refusal, std::shared_ptr<const VEKLightXmlElement> copy) {
  data.kind = element.kind;
  data.path.Assign(element.path);
  data.owner.Assign(element.owner);
  data.offset = element.place.offset;
  data.line = element.place.line;
  data.column = element.place.column;
  data.warnings.swap(warnings);
  data.result = result;
  data.record = record;
  if (FAILED(result)) {
    data.refusal = std::move(refusal);
  }
  data.copy = std::move(copy);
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

  // The next item, or a null object at the end.
  py::object Next() {
    VEKPyBusyGuard guard(busy_, "read_scene");
    if (done_) {
      return py::object();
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
        return py::object();
      }
    }
    ReadSlot& slot = batch_[next_++];
    py::object item = VEKPyNewItem(itemType_);
    TakeItem(VEKPyItemDataOf(item), slot.element, slot.result, *slot.record, slot.warnings,
             slot.refusal, std::move(slot.copy));
    return item;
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
      // Read into a fresh record, as the library's readout does, without noting each setter.
      slot.result = VEKReadAttributes(slot.element.kind, element, slot.record.emplace());
      VEKFindWarnings(slot.element.kind, element, slot.warnings);
      if (FAILED(slot.result)) {
        slot.refusal = VEKExplainRefusal(slot.element.kind, element, slot.result);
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
    HRESULT result = S_OK;
    std::optional<VEKVisPropertiesValues> record; // made afresh in place for each element
    std::vector<VEKSceneWarning> warnings;
    VEKSceneRefusal refusal;
    std::shared_ptr<const VEKLightXmlElement> copy;
  };
  static constexpr std::size_t BATCH_ELEMENTS_S = 1024;
  static constexpr std::uint64_t BATCH_BYTES_S = 4U << 20U;

  bool withElements_;
  py::object itemType_ = VEKPyItemType();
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

// The iterator's __next__ as the type's own slot, so that each item costs no call through
// pybind11's dispatch; null without an error at the end.
PyObject* IterNext(PyObject* self) {
  try {
    auto* iterator = reinterpret_cast<py::detail::instance*>(self)
                         ->get_value_and_holder()
                         .value_ptr<SceneIterator>();
    if (iterator == nullptr) {
      throw py::type_error("read_scene's reader was not made by read_scene");
    }
    return iterator->Next().release().ptr();
  } catch (...) {
    VEKPySetError(std::current_exception());
    return nullptr;
  }
}

void SetUpIterator(PyHeapTypeObject* type) {
  type->ht_type.tp_iternext = &IterNext;
}

} // namespace

py::object VEKPySceneItem(const VEKSceneElement& element, const VEKReadout& readout) {
  std::vector<VEKSceneWarning> warnings;
  VEKFindWarnings(element.kind, *element.element, warnings);
  VEKSceneRefusal refusal;
  if (FAILED(readout.result)) {
    refusal = VEKExplainRefusal(element.kind, *element.element, readout.result);
  }
  py::object item = VEKPyNewItem(VEKPyItemType());
  TakeItem(VEKPyItemDataOf(item), element, readout.result, readout.record, warnings, refusal,
           nullptr);
  return item;
}

void VEKPyBindScene(py::module_& module) {
  VEKPyBindSceneItem(module);
  py::class_<SceneIterator> iterator(module, "SceneReader", py::custom_type_setup(&SetUpIterator),
                                     R"(The iterator read_scene gives: one SceneItem at a time.

As a context manager it closes itself on leaving: close() lets go of what the reading holds and
closes a file it opened; the items are done after it.)");
  iterator.def("__iter__", [](py::object self) { return self; });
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
