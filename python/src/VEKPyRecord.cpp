// SPDX-License-Identifier: MIT
// vekorvo.Record: the visual property record with one Python property for each of its values,
// None where the record holds none.
#include "VEKPyBindings.h"
#include "VEKVisPropertiesValues.h"

#include <pybind11/operators.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using Record = VEKVisPropertiesValues;

// `value` as an integer from `low` to `high`; TypeError for no integer, ValueError outside.
long long Integer(py::handle value, const char* name, long long low, long long high) {
  // A bool passes too, since Python's bool is a subclass of int; a float such as 1.0 does not.
  if (!PyLong_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be an int, not " +
                         Py_TYPE(value.ptr())->tp_name);
  }
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  // On overflow the call returns -1, which lies inside the signed range, so the flag has to be
  // tested as well. The message uses Python's half-open form: limits 0 and 4294967295 print as
  // range(0, 4294967296).
  if (overflow != 0 || number < low || number > high) {
    throw py::value_error(std::string(name) + " must lie in range(" + std::to_string(low) + ", " +
                          std::to_string(high + 1) + ")");
  }
  return number;
}

unsigned int Unsigned(py::handle value, const char* name) {
  // The limits are those of the C type, so the cast cannot wrap: -1 raises ValueError instead of
  // becoming 4294967295.
  return static_cast<unsigned int>(Integer(value, name, 0, UINT_MAX));
}

int Signed(py::handle value, const char* name) {
  return static_cast<int>(Integer(value, name, INT_MIN, INT_MAX));
}

// The record can be made to hold a value but not to drop it, except for the colour.
void RefuseNone(py::handle value, const char* name) {
  // Tested ahead of Integer, whose message would only say that an int is needed. The constructor
  // skips None before it calls a setter, so this concerns assignment to an attribute.
  if (value.is_none()) {
    throw py::type_error(std::string(name) + " cannot be set to None: the record cannot drop it");
  }
}

// Gives the number for S_OK and None for any other result, success codes such as S_FALSE included.
// The value is ignored in the second case, so what a caller's local started with does not matter.
py::object Held(HRESULT result, unsigned int value) {
  return result == S_OK ? py::object(py::int_(value)) : py::object(py::none());
}

py::object Held(HRESULT result, int value) {
  return result == S_OK ? py::object(py::int_(value)) : py::object(py::none());
}

py::object GetColor(const Record& record) {
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  if (record.GetColor(red, green, blue) != S_OK) {
    return py::none();
  }
  return py::make_tuple(red, green, blue);
}

void SetColor(Record& record, py::handle value) {
  if (value.is_none()) {
    record.ResetColor();
    return;
  }
  // A string is a sequence as well, and "red" has length 3, so strings are refused by type. A list
  // of three ints is accepted like a tuple.
  if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) ||
      py::len(value) != 3) {
    throw py::type_error("color must be an (r, g, b) tuple or None");
  }
  const py::sequence rgb = py::reinterpret_borrow<py::sequence>(value);
  // All three components are converted before the record is touched, so a bad one raises and
  // leaves the colour as it was.
  record.SetColor(Unsigned(rgb[0], "red"), Unsigned(rgb[1], "green"), Unsigned(rgb[2], "blue"), 0);
}

py::object GetOpacity(const Record& record) {
  unsigned int alpha = 0;
  const HRESULT result = record.GetOpacity(alpha);
  return Held(result, alpha);
}

py::object GetLineType(const Record& record) {
  unsigned int code = 0;
  const HRESULT result = record.GetLineType(code);
  return Held(result, code);
}

py::object GetWidth(const Record& record) {
  unsigned int index = 0;
  const HRESULT result = record.GetWidth(index);
  return Held(result, index);
}

py::object GetWidthMM(const Record& record) {
  unsigned int index = 0;
  if (record.GetWidth(index) != S_OK) {
    return py::none();
  }
  // The line writer passes the index as an int in the same way.
  const float thickness = VEKGetMMThickness(static_cast<int>(index), 1);
  // The shortest decimal that reads back as the same float: 0.35, not 0.3499999940395355.
  const char* const formats[] = {"%.1g", "%.2g", "%.3g", "%.4g", "%.5g",
                                 "%.6g", "%.7g", "%.8g", "%.9g"};
  for (const char* format : formats) {
    VEKUnicodeString text;
    double value = 0.0;
    // Tries one more significant digit each time and stops at the first text that reads back as
    // the same float. For a thickness of 0.35f, "%.1g" gives a one-digit number that differs, then
    // "%.2g" gives 0.35, which matches. The comparison must be made as float: as doubles, 0.35 and
    // the widened float differ.
    if (text.BuildFromNum(static_cast<double>(thickness), format) == S_OK &&
        text.ConvertToNum(&value) == S_OK && static_cast<float>(value) == thickness) {
      return py::float_(value);
    }
  }
  // Nine significant digits identify any finite float, so this is for a conversion that fails or a
  // thickness that is not a number.
  return py::float_(static_cast<double>(thickness));
}

// Symbol codes are set as unsigned and held as the enumeration's int: read back as set.
py::object GetSymbol(const Record& record) {
  VEKSymbolType code = VEK_SYMBOL_DOT;
  const HRESULT result = record.GetSymbolType(code);
  return Held(result, static_cast<unsigned int>(code));
}

py::object GetShow(const Record& record) {
  VEKShowAttribut state = VEK_SHOW;
  const HRESULT result = record.GetShowAttr(state);
  return Held(result, static_cast<int>(state));
}

py::object GetPick(const Record& record) {
  VEKPickAttribut state = VEK_PICK;
  const HRESULT result = record.GetPickAttr(state);
  return Held(result, static_cast<int>(state));
}

py::object GetInheritance(const Record& record, VEKVisPropertyType type) {
  unsigned int flag = 0;
  const HRESULT result = record.GetInheritance(type, flag);
  return Held(result, flag);
}

// One property of the record as Python sees it.
struct Property {
  // Serves as the attribute name, the constructor's keyword and the label in repr.
  const char* name;
  py::object (*get)(const Record&);
  void (*set)(Record&, py::handle);
  const char* doc;
};

// The property type is a template argument so that each flag has a function of its own whose
// address fits Property::get; a lambda capturing the type would not convert to a function pointer.
template <VEKVisPropertyType TYPE> py::object GetFlag(const Record& record) {
  return GetInheritance(record, TYPE);
}

template <VEKVisPropertyType TYPE> void SetFlag(Record& record, py::handle value) {
  RefuseNone(value, "an inheritance flag");
  record.SetInheritance(TYPE, Unsigned(value, "an inheritance flag"));
}

// The one list behind the constructor, the settable attributes, equality and repr: a row added
// here appears in all four. Repr follows this order, and names must differ because the constructor
// looks rows up by name.
const Property PROPERTIES_S[] = {
    {"color", GetColor, SetColor,
     "The colour as an (r, g, b) tuple, or None; setting None drops it."},
    {"opacity", GetOpacity,
     [](Record& record, py::handle value) {
       RefuseNone(value, "opacity");
       record.SetOpacity(Unsigned(value, "opacity"), 0);
     },
     "The opacity (alpha, 255 opaque), or None."},
    {"line_type", GetLineType,
     [](Record& record, py::handle value) {
       RefuseNone(value, "line_type");
       record.SetLineType(Unsigned(value, "line_type"), 0);
     },
     "The line type code (1 solid ... 7 axis), or None."},
    {"width", GetWidth,
     [](Record& record, py::handle value) {
       RefuseNone(value, "width");
       record.SetWidth(Unsigned(value, "width"), 0);
     },
     "The line width index (see width_mm), or None."},
    {"symbol", GetSymbol,
     [](Record& record, py::handle value) {
       RefuseNone(value, "symbol");
       record.SetSymbol(Unsigned(value, "symbol"));
     },
     "The point symbol code (see vekorvo.Symbol), or None."},
    {"show", GetShow,
     [](Record& record, py::handle value) {
       RefuseNone(value, "show");
       record.SetShowAttr(static_cast<VEKShowAttribut>(Signed(value, "show")));
     },
     "The show state: 0 shown, any other value hidden; or None."},
    {"pick", GetPick,
     [](Record& record, py::handle value) {
       RefuseNone(value, "pick");
       record.SetPickAttr(static_cast<VEKPickAttribut>(Signed(value, "pick")));
     },
     "The pick state: 1 pickable, any other value not; or None."},
    {"color_inheritance", GetFlag<VEK_PROPERTY_COLOR>, SetFlag<VEK_PROPERTY_COLOR>,
     "The inheritance flag of the colour, or None."},
    {"opacity_inheritance", GetFlag<VEK_PROPERTY_OPACITY>, SetFlag<VEK_PROPERTY_OPACITY>,
     "The inheritance flag of the opacity, or None."},
    {"symbol_inheritance", GetFlag<VEK_PROPERTY_SYMBOL>, SetFlag<VEK_PROPERTY_SYMBOL>,
     "The inheritance flag of the symbol, or None."},
    {"line_type_inheritance", GetFlag<VEK_PROPERTY_LINE_TYPE>, SetFlag<VEK_PROPERTY_LINE_TYPE>,
     "The inheritance flag of the line type, or None."},
    {"width_inheritance", GetFlag<VEK_PROPERTY_WIDTH>, SetFlag<VEK_PROPERTY_WIDTH>,
     "The inheritance flag of the width, or None."},
    {"show_inheritance", GetFlag<VEK_PROPERTY_SHOW>, SetFlag<VEK_PROPERTY_SHOW>,
     "The inheritance flag of the show state, or None."},
    {"pick_inheritance", GetFlag<VEK_PROPERTY_PICK>, SetFlag<VEK_PROPERTY_PICK>,
     "The inheritance flag of the pick state, or None."},
};

// Compares the Python values, so records are equal when they hold the same values and lack the
// same ones: None equals None, but a held 0 differs from None.
bool Equal(const Record& left, const Record& right) {
  for (const Property& property : PROPERTIES_S) {
    if (!property.get(left).equal(property.get(right))) {
      return false;
    }
  }
  return true;
}

// Builds text such as Record(color=(255, 0, 0), width=2), leaving out what is not held. The labels
// are also the constructor's keywords, so the text reads as a call that makes an equal record.
std::string Repr(const Record& record) {
  std::string text = "Record(";
  bool first = true;
  for (const Property& property : PROPERTIES_S) {
    const py::object value = property.get(record);
    if (!value.is_none()) {
      text += std::string(first ? "" : ", ") + property.name + "=" +
              py::repr(value).cast<std::string>();
      first = false;
    }
  }
  return text + ")";
}

} // namespace

void VEKPyBindRecord(py::module_& module) {
  py::class_<Record> record(module, "Record", R"(The graphic properties of one displayed object.

Each property is None when the record does not hold it. A new record holds none; keyword
arguments set those given (None leaves a property unset). Values are held as given, without a
range test: the converters decide what they write.)");
  // Uses the same setters as attribute assignment, so type and limit errors are the same in both.
  // If one throws, the half-filled record is dropped before Python has seen it.
  record.def(py::init([](const py::kwargs& values) {
               Record made;
               for (const auto& item : values) {
                 const std::string name = py::str(item.first);
                 const Property* found = nullptr;
                 for (const Property& property : PROPERTIES_S) {
                   if (name == property.name) {
                     found = &property;
                   }
                 }
                 if (found == nullptr) {
                   throw py::type_error("Record() got an unexpected keyword argument '" + name +
                                        "'");
                 }
                 // Setters other than the colour's raise on None, so None has to be skipped here
                 // to leave a property unset. An unknown name has already raised by now, even with
                 // None as its value.
                 if (!item.second.is_none()) {
                   found->set(made, item.second);
                 }
               }
               return made;
             }),
             "Record(**properties): a record holding the properties given.");
  for (const Property& property : PROPERTIES_S) {
    const auto set = property.set;
    const auto get = property.get;
    record.def_property(
        property.name, [get](const Record& self) { return get(self); },
        [set](Record& self, py::handle value) { set(self, value); }, property.doc);
  }
  // Derived from the width index, so it stays out of the table: it is not a keyword, not compared
  // and not shown by repr.
  record.def_property_readonly("width_mm", GetWidthMM,
                               "The thickness in millimetres of the width index, or None.");
  record.def("__eq__", [](const Record& self, const py::object& other) -> py::object {
    if (!py::isinstance<Record>(other)) {
      // NotImplemented lets Python ask the other operand and then fall back to identity, so
      // comparing with an unrelated type normally gives False rather than an error.
      return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    }
    return py::bool_(Equal(self, other.cast<const Record&>()));
  });
  // Equality depends on values that can change, so a hash could go stale inside a dict or set;
  // with None here, hash() raises TypeError.
  record.attr("__hash__") = py::none();
  record.def("__repr__", Repr);
  record.def("__copy__", [](const Record& self) { return Record(self); });
  record.def(
      "__deepcopy__", [](const Record& self, const py::object&) { return Record(self); },
      py::arg("memo"));
}
