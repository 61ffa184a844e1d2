// SPDX-License-Identifier: MIT
// vekorvo.SceneItem as a plain extension type: an item is made for every attribute element read,
// so that it is kept as small and cheap to make and drop as an object can be.
#include "VEKPySceneItem.h"

#include "VEKSceneReadout.h"

#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <utility>

namespace {

// The Python values an item makes on first access, each kept once made.
enum Field : std::size_t {
  KIND,
  PATH,
  OWNER,
  WARNINGS,
  REASON,
  REASON_CODE,
  RECORD,
  ERROR,
  ELEMENT,
  FIELD_COUNT
};

struct ItemObject {
  PyObject_HEAD VEKPyItemData data;
  PyObject* made[FIELD_COUNT]; // null until made
};

ItemObject& ItemOf(PyObject* self) {
  return *reinterpret_cast<ItemObject*>(self);
}

py::object StrOrNone(bool none, std::string_view text) {
  return none ? py::object(py::none()) : py::object(py::str(text.data(), text.size()));
}

py::object Make(const VEKPyItemData& data, Field field) {
  const bool failed = FAILED(data.result);
  switch (field) {
  case KIND: {
    // Interned: the four names are shared by every item and compare by address.
    PyObject* kind = PyUnicode_InternFromString(VEKAttributeKindName(data.kind));
    if (kind == nullptr) {
      throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(kind);
  }
  case PATH:
    return py::str(data.path.View().data(), data.path.View().size());
  case OWNER:
    return StrOrNone(data.owner.Empty(), data.owner.View());
  case WARNINGS: {
    py::list warnings;
    if (!data.warnings.empty()) {
      const py::object type = py::module_::import("vekorvo._items").attr("SceneWarning");
      for (const VEKSceneWarning& warning : data.warnings) {
        warnings.append(type(VEKSceneWarningCodeName(warning.code), warning.attribute,
                             warning.message,
                             StrOrNone(warning.suggestion.empty(), warning.suggestion)));
      }
    }
    return std::move(warnings);
  }
  case REASON:
    return StrOrNone(!failed, data.refusal.message);
  case REASON_CODE:
    return failed ? py::object(py::str(VEKSceneRefusalCodeName(data.refusal.code)))
                  : py::object(py::none());
  case RECORD:
    return failed ? py::object(py::none()) : py::cast(data.record);
  case ERROR:
    return failed ? VEKPyErrorFor(data.result, "reading " + std::string(data.path.View()),
                                  data.refusal.message)
                  : py::object(py::none());
  case ELEMENT:
    return data.copy ? py::cast(VEKPyElement{data.copy}) : py::object(py::none());
  case FIELD_COUNT:
    break;
  }
  return py::none();
}

// The value of `field`, made now when it was not yet.
py::object Made(PyObject* self, Field field) {
  ItemObject& item = ItemOf(self);
  PyObject*& made = item.made[field];
  if (made == nullptr) {
    py::object value = Make(item.data, field);
    // Making it may run Python code, and so another thread, which may have made it meanwhile.
    if (made == nullptr) {
      made = value.release().ptr();
    }
  }
  return py::reinterpret_borrow<py::object>(made);
}

// Runs `body` for a slot of the type, turning what it throws into the Python error.
template <typename BODY> PyObject* Guarded(BODY body) {
  try {
    return body().release().ptr();
  } catch (...) {
    VEKPySetError(std::current_exception());
    return nullptr;
  }
}

template <Field FIELD> PyObject* Get(PyObject* self, void*) {
  return Guarded([&] { return Made(self, FIELD); });
}

template <std::uint64_t VEKPyItemData::*PLACE> PyObject* GetNumber(PyObject* self, void*) {
  return PyLong_FromUnsignedLongLong(ItemOf(self).data.*PLACE);
}

void Dealloc(PyObject* self) {
  ItemObject& item = ItemOf(self);
  PyTypeObject* type = Py_TYPE(self);
  for (PyObject*& made : item.made) {
    Py_CLEAR(made);
  }
  item.data.~VEKPyItemData();
  type->tp_free(self);
  Py_DECREF(type);
}

// A new item of `type`, its data default-made and nothing made of it yet.
py::object NewItem(PyTypeObject* type) {
  PyObject* self = type->tp_alloc(type, 0); // zeroed, so that `made` is all null
  if (self == nullptr) {
    throw py::error_already_set();
  }
  new (&ItemOf(self).data) VEKPyItemData();
  return py::reinterpret_steal<py::object>(self);
}

PyObject* Repr(PyObject* self) {
  return Guarded([&] {
    const ItemObject& item = ItemOf(self);
    const py::object record = Made(self, RECORD);
    const std::string text =
        "<SceneItem " + std::to_string(item.data.line) + ":" + std::to_string(item.data.column) +
        " " + Made(self, PATH).cast<std::string>() + " " + Made(self, KIND).cast<std::string>() +
        " " + py::repr(record.is_none() ? Made(self, ERROR) : record).cast<std::string>() + ">";
    return py::str(text);
  });
}

// The item as one row for pandas or CSV: its place, kind and refusal, its warnings' messages
// joined by "; " (None without any), and its record's properties (all None when refused).
PyObject* AsDict(PyObject* self, PyObject*) {
  return Guarded([&] {
    const VEKPyItemData& data = ItemOf(self).data;
    py::dict row;
    row["kind"] = Made(self, KIND);
    row["path"] = Made(self, PATH);
    row["owner"] = Made(self, OWNER);
    row["offset"] = data.offset;
    row["line"] = data.line;
    row["column"] = data.column;
    row["reason"] = Made(self, REASON);
    row["reason_code"] = Made(self, REASON_CODE);
    py::list messages;
    for (const py::handle warning : Made(self, WARNINGS)) {
      messages.append(warning.attr("message"));
    }
    row["warnings"] =
        messages.empty() ? py::object(py::none()) : py::str("; ").attr("join")(messages);
    const py::object record = Made(self, RECORD);
    row.attr("update")(
        (record.is_none() ? py::cast(VEKVisPropertiesValues()) : record).attr("as_dict")());
    return row;
  });
}

// Pickled as its state, which _from_state makes an item of again.
PyObject* Reduce(PyObject* self, PyObject*) {
  return Guarded([&] {
    const VEKPyItemData& data = ItemOf(self).data;
    const py::tuple state = py::make_tuple(
        Made(self, KIND), Made(self, PATH), Made(self, OWNER), data.offset, data.line, data.column,
        Made(self, WARNINGS), Made(self, REASON), Made(self, REASON_CODE), Made(self, RECORD),
        Made(self, ERROR), Made(self, ELEMENT));
    const py::object type =
        py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(Py_TYPE(self)));
    return py::object(py::make_tuple(type.attr("_from_state"), py::make_tuple(state)));
  });
}

PyObject* FromState(PyObject* type, PyObject* argument) {
  return Guarded([&] {
    const py::tuple state = py::reinterpret_borrow<py::object>(argument).cast<py::tuple>();
    if (state.size() != 12) {
      throw py::value_error("not the state of a SceneItem");
    }
    py::object item = NewItem(reinterpret_cast<PyTypeObject*>(type));
    VEKPyItemData& data = ItemOf(item.ptr()).data;
    data.offset = state[3].cast<std::uint64_t>();
    data.line = state[4].cast<std::uint64_t>();
    data.column = state[5].cast<std::uint64_t>();
    // Every value is as it was given, made already.
    const std::size_t fields[FIELD_COUNT][2] = {{KIND, 0},     {PATH, 1},   {OWNER, 2},
                                                {WARNINGS, 6}, {REASON, 7}, {REASON_CODE, 8},
                                                {RECORD, 9},   {ERROR, 10}, {ELEMENT, 11}};
    for (const auto& field : fields) {
      ItemOf(item.ptr()).made[field[0]] = py::object(state[field[1]]).release().ptr();
    }
    return item;
  });
}

const PyGetSetDef GETTERS_S[] = {
    {"kind", &Get<KIND>, nullptr, "'general', 'surface', 'line' or 'point'.", nullptr},
    {"path", &Get<PATH>, nullptr, "Where it stands: /Scene/Object[2]/LineAttributes[1].", nullptr},
    {"owner", &Get<OWNER>, nullptr,
     "The name of the owning object (the nearest name attribute), or None.", nullptr},
    {"offset", &GetNumber<&VEKPyItemData::offset>, nullptr,
     "The byte offset of its start tag's '<'.", nullptr},
    {"line", &GetNumber<&VEKPyItemData::line>, nullptr, "The line of its start tag, from 1.",
     nullptr},
    {"column", &GetNumber<&VEKPyItemData::column>, nullptr, "The column of its start tag, from 1.",
     nullptr},
    {"record", &Get<RECORD>, nullptr, "The Record its reader set, or None.", nullptr},
    {"error", &Get<ERROR>, nullptr, "The vekorvo.Error its reader's failure maps to, or None.",
     nullptr},
    {"warnings", &Get<WARNINGS>, nullptr,
     "What its reader quietly defaults or drops: a list of SceneWarning.", nullptr},
    {"reason", &Get<REASON>, nullptr, "Why its reader refused it, or None when it was read.",
     nullptr},
    {"reason_code", &Get<REASON_CODE>, nullptr,
     "'material-first', 'bad-colour' or 'other' for a refusal, else None.", nullptr},
    {"element", &Get<ELEMENT>, nullptr,
     "The Element, when read_scene was asked for elements; else None.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

const PyMethodDef METHODS_S[] = {
    {"as_dict", &AsDict, METH_NOARGS,
     "as_dict(self)\n--\n\nThe item as one row for pandas or CSV: kind, path, owner, offset, "
     "line, column, reason, reason_code, warnings (their messages joined by '; ', or None), then "
     "the record's properties as Record.as_dict() gives them (all None when refused)."},
    {"__reduce__", &Reduce, METH_NOARGS, nullptr},
    {"_from_state", &FromState, METH_O | METH_CLASS, "An item of a pickled state."},
    {nullptr, nullptr, 0, nullptr}};

} // namespace

void VEKPyBindSceneItem(py::module_& module) {
  // The tables are Python's to read, never to change; its API takes them without const.
  PyType_Slot slots[] = {
      {Py_tp_dealloc, reinterpret_cast<void*>(&Dealloc)},
      {Py_tp_repr, reinterpret_cast<void*>(&Repr)},
      {Py_tp_getset, const_cast<PyGetSetDef*>(GETTERS_S)},
      {Py_tp_methods, const_cast<PyMethodDef*>(METHODS_S)},
      {Py_tp_doc, const_cast<char*>("One attribute element of a scene, as read.")},
      {0, nullptr}};
  // The type as Python makes it: its name, its size, its flags and its slots.
  PyType_Spec shape = {"vekorvo._vekorvo.SceneItem", static_cast<int>(sizeof(ItemObject)), 0,
                       Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
  PyObject* type = PyType_FromSpec(&shape);
  if (type == nullptr) {
    throw py::error_already_set();
  }
  module.add_object("SceneItem", py::reinterpret_steal<py::object>(type));
}

py::object VEKPyItemType() {
  return py::module_::import("vekorvo._vekorvo").attr("SceneItem");
}

py::object VEKPyNewItem(const py::object& type) {
  return NewItem(reinterpret_cast<PyTypeObject*>(type.ptr()));
}

VEKPyItemData& VEKPyItemDataOf(const py::object& item) {
  return ItemOf(item.ptr()).data;
}
