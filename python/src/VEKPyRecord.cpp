// SPDX-License-Identifier: MIT
// vekorvo.Record: the visual property record with one Python property for each of its values,
// None where the record holds none.
#include "VEKPyBindings.h"
#include "VEKVisPropertiesValues.h"

#include <pybind11/operators.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

using Record = VEKVisPropertiesValues;

// `value` as an integer from `low` to `high`; TypeError for no integer (a bool included: True
// is no code), ValueError outside, each naming the range.
long long Integer(py::handle value, const std::string& name, long long low, long long high) {
  // Python's bool is a subclass of int, so PyLong_Check alone would let True through as 1. Other
  // subclasses of int, such as IntEnum members, do pass.
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())) {
    throw py::type_error(name + " must be an int in " + std::to_string(low) + ".." +
                         std::to_string(high) + ", not " + Py_TYPE(value.ptr())->tp_name);
  }
  // An int too large for a long long sets `overflow` and comes back as -1. Signed's range contains
  // -1, so without the overflow test 2**70 would be taken as -1 there.
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0 || number < low || number > high) {
    throw py::value_error(name + " must be an int in " + std::to_string(low) + ".." +
                          std::to_string(high) + ", not " + py::repr(value).cast<std::string>());
  }
  return number;
}

// A colour component or the opacity: 0..255.
unsigned int Byte(py::handle value, const std::string& name) {
  // Integer has already refused anything outside 0..255, so the narrowing loses nothing. The name
  // goes in whole, which lets SetColor say which component was wrong.
  return static_cast<unsigned int>(Integer(value, name, 0, 255));
}

// The full range of an unsigned int and no narrower: 4294967295 is taken and 4294967296 refused
// where int has 32 bits. Whether a code has a name is not asked here.
unsigned int Unsigned(py::handle value, const char* name) {
  return static_cast<unsigned int>(Integer(value, name, 0, UINT_MAX));
}

int Signed(py::handle value, const char* name) {
  return static_cast<int>(Integer(value, name, INT_MIN, INT_MAX));
}

// The record can be made to hold a value but not to drop it, except for the colour.
void RefuseNone(py::handle value, const char* name) {
  // Setters call this before their range check, so that None gets this message and not the one
  // about an int in a range.
  if (value.is_none()) {
    throw py::type_error(std::string(name) + " cannot be set to None: the record cannot drop it");
  }
}

// A state code given as a bool would mean the opposite of what it says for show (True is 1,
// hidden): refused, with the name of the boolean property.
void RefuseBool(py::handle value, const char* name, const char* codes, const char* boolean) {
  // The message hands the caller the same truth value under the other name: show=True is answered
  // with "use visible=True". The setter must call this before Signed, whose refusal of a bool
  // would not name the boolean property.
  if (PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " is a code (" + codes + "), not a bool: use " +
                         boolean + "=" + (value.ptr() == Py_True ? "True" : "False"));
  }
}

// Only S_OK itself counts as held. Any other result, another success code included, becomes None,
// and `value` is then ignored, so the getters' starting values never reach Python.
py::object Held(HRESULT result, unsigned int value) {
  return result == S_OK ? py::object(py::int_(value)) : py::object(py::none());
}

// The signed twin, for the show and pick states, which may be negative: -1 stays -1 here, where
// the unsigned overload would give 4294967295.
py::object Held(HRESULT result, int value) {
  return result == S_OK ? py::object(py::int_(value)) : py::object(py::none());
}

py::object GetColor(const Record& record) {
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  // Three values do not fit Held, so the same rule is written out: anything but S_OK is None.
  if (record.GetColor(red, green, blue) != S_OK) {
    return py::none();
  }
  return py::make_tuple(red, green, blue);
}

void SetColor(Record& record, py::handle value) {
  // Colour is the one property that takes None, because the record has a call to drop it. The
  // others go through RefuseNone.
  if (value.is_none()) {
    record.ResetColor();
    return;
  }
  // The order matters: py::len throws its own error for an object without a length, so the
  // sequence test comes first. A str is a sequence too, and "abc" has length 3, so it is ruled out
  // by name. Lists pass as well as tuples.
  if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) ||
      py::len(value) != 3) {
    throw py::type_error("color must be an (r, g, b) tuple or None");
  }
  const py::sequence rgb = py::reinterpret_borrow<py::sequence>(value);
  // All three components are checked before the record is touched, so a bad one, as in (10, 20,
  // 300), throws and leaves the earlier colour in place.
  const unsigned int red = Byte(rgb[0], "color: red");
  const unsigned int green = Byte(rgb[1], "color: green");
  const unsigned int blue = Byte(rgb[2], "color: blue");
  record.SetColor(red, green, blue, 0);
}

py::object GetOpacity(const Record& record) {
  unsigned int alpha = 0;
  // The result is taken in a statement of its own, here and in the getters below. In
  // Held(record.GetOpacity(alpha), alpha) the order of evaluation is open, and `alpha` could be
  // copied before the call fills it.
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
  // Tries one significant digit, then two, up to nine, which are enough to tell any two floats
  // apart. For 0.35, "%.1g" gives 0.3, which is another float; "%.2g" gives 0.35, which narrows to
  // the same float, and the double 0.35 is returned.
  for (const char* format : formats) {
    VEKUnicodeString text;
    double value = 0.0;
    if (text.BuildFromNum(static_cast<double>(thickness), format) == S_OK &&
        text.ConvertToNum(&value) == S_OK && static_cast<float>(value) == thickness) {
      return py::float_(value);
    }
  }
  // Reached when no text converted back to the same float, for instance because the conversions
  // failed; the widened float is then given with all its digits.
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
  // Serves as the Python attribute, the constructor keyword, the key in as_dict and the name in
  // the repr.
  const char* name;
  py::object (*get)(const Record&); // the value as held: an int, a tuple or None
  // Gets the value as Python passed it and must check it in full, throwing before it changes the
  // record. Callers do no checking of their own beyond skipping None when they build a new record.
  void (*set)(Record&, py::handle);
  const char* doc;
  const char* enumType = nullptr; // the vekorvo enum its codes are given as, if any
};

// The property type is a template argument because the table holds plain function pointers, which
// cannot carry a captured value. Each instantiation is a separate function of the required
// signature.
template <VEKVisPropertyType TYPE> py::object GetFlag(const Record& record) {
  return GetInheritance(record, TYPE);
}

// The flag is held as any unsigned int, not as a bool: True is refused by Unsigned like any other
// bool.
template <VEKVisPropertyType TYPE> void SetFlag(Record& record, py::handle value) {
  RefuseNone(value, "an inheritance flag");
  record.SetInheritance(TYPE, Unsigned(value, "an inheritance flag"));
}

// The order of the rows is the order of the signature, the repr and as_dict, and also the layout
// of the pickled state, which has no names in it. FromState compares only the number of values, so
// swapping two rows would make an existing pickle load into the wrong properties.
const Property PROPERTIES_S[] = {
    {"color", GetColor, SetColor,
     "The colour as an (r, g, b) tuple, or None; setting None drops it."},
    {"opacity", GetOpacity,
     [](Record& record, py::handle value) {
       RefuseNone(value, "opacity");
       record.SetOpacity(Byte(value, "opacity"), 0);
     },
     "The opacity (alpha, 255 opaque), or None."},
    {"line_type", GetLineType,
     [](Record& record, py::handle value) {
       RefuseNone(value, "line_type");
       record.SetLineType(Unsigned(value, "line_type"), 0);
     },
     "The line type (a vekorvo.LineType, or the int of a code without a name), or None.",
     "LineType"},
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
     "The point symbol (a vekorvo.Symbol, or the int of a code without a name), or None.",
     "Symbol"},
    {"show", GetShow,
     [](Record& record, py::handle value) {
       RefuseNone(value, "show");
       RefuseBool(value, "show", "0 shown, any other value hidden", "visible");
       // Any int is accepted, not just the two named states, since every code other than 0 reads
       // as hidden.
       record.SetShowAttr(static_cast<VEKShowAttribut>(Signed(value, "show")));
     },
     "The show state code: 0 shown, any other value hidden (see visible); or None."},
    {"pick", GetPick,
     [](Record& record, py::handle value) {
       RefuseNone(value, "pick");
       RefuseBool(value, "pick", "1 pickable, any other value not", "selectable");
       record.SetPickAttr(static_cast<VEKPickAttribut>(Signed(value, "pick")));
     },
     "The pick state code: 1 pickable, any other value not (see selectable); or None."},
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

// The show and pick states as the booleans of the general element: visible for show 0,
// selectable for pick 1; None where the record holds no state.
py::object GetVisible(const Record& record) {
  const py::object show = GetShow(record);
  // A show code of 2 gives False just as 1 does. None is passed on as it is, so that "no state" is
  // not mistaken for "hidden".
  return show.is_none() ? show : py::bool_(show.cast<int>() == 0);
}

py::object GetSelectable(const Record& record) {
  const py::object pick = GetPick(record);
  // The sense is the reverse of show's: here 1 is the true state, and 0, 2 or -1 all give False.
  return pick.is_none() ? pick : py::bool_(pick.cast<int>() == 1);
}

bool Boolean(py::handle value, const char* name) {
  // Strict on purpose of the name: 0, 1 and other truthy values are refused, so a state code
  // cannot slip in where a boolean is meant.
  if (!PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be a bool, not " +
                         Py_TYPE(value.ptr())->tp_name);
  }
  // True and False are single objects in Python, so comparing addresses is enough once the type is
  // known.
  return value.ptr() == Py_True;
}

void SetVisible(Record& record, py::handle value) {
  RefuseNone(value, "visible");
  // Stores one of the two named states, so the exact code is not kept: with show at 2, setting
  // visible to False leaves it at 1.
  record.SetShowAttr(Boolean(value, "visible") ? VEK_SHOW : VEK_NO_SHOW);
}

void SetSelectable(Record& record, py::handle value) {
  RefuseNone(value, "selectable");
  record.SetPickAttr(Boolean(value, "selectable") ? VEK_PICK : VEK_NO_PICK);
}

// The properties set through another's value, after the table's own.
const Property DERIVED_S[] = {
    {"visible", GetVisible, SetVisible,
     "True when shown (show state 0), False when hidden (any other); None without a show state. "
     "Setting it sets show to 0 or 1."},
    {"selectable", GetSelectable, SetSelectable,
     "True when pickable (pick state 1), False when not (any other); None without a pick "
     "state. Setting it sets pick to 1 or 0."},
};

// Returns a pointer into one of the two constant tables, valid for as long as the module is
// loaded, or null for an unknown name. width_mm is in neither table, so the constructor refuses it
// as a keyword.
const Property* Find(const std::string& name) {
  for (const Property& property : PROPERTIES_S) {
    if (name == property.name) {
      return &property;
    }
  }
  for (const Property& property : DERIVED_S) {
    if (name == property.name) {
      return &property;
    }
  }
  return nullptr;
}

// The value of `property` as Python is given it: its codes as the members of its enum.
py::object Given(const Property& property, const Record& record) {
  py::object value = property.get(record);
  if (property.enumType != nullptr && !value.is_none()) {
    // Imported when a value is read, not when this module is set up; after the first time Python
    // finds it in its module cache. Repr, Equal and State call `get` directly and so work on the
    // plain codes.
    value = py::module_::import("vekorvo._enums").attr("_member")(property.enumType, value);
  }
  return value;
}

bool Equal(const Record& left, const Record& right) {
  // The derived properties need no comparison, as they follow from show and pick. Codes are
  // compared exactly: show 1 and show 2 both mean hidden, yet the records differ. A value held on
  // one side only is unequal to None.
  for (const Property& property : PROPERTIES_S) {
    if (!property.get(left).equal(property.get(right))) {
      return false;
    }
  }
  return true;
}

std::string Repr(const Record& record) {
  std::string text = "Record(";
  bool first = true;
  // Lists only what is held, in the form of a constructor call, such as Record(color=(255, 0, 0),
  // width=2); a record holding nothing gives Record().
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

// Every property by name, None where not held, in the order of the table with width_mm,
// visible and selectable beside the values they come from: one row for pandas or CSV.
py::dict AsDict(const Record& record) {
  py::dict values;
  for (const Property& property : PROPERTIES_S) {
    values[property.name] = Given(property, record);
    // Made a std::string so that the text is compared; two const char pointers would be compared
    // by address. The derived value is added right after its source because a dict keeps the order
    // of insertion.
    if (std::string(property.name) == "width") {
      values["width_mm"] = GetWidthMM(record);
    } else if (std::string(property.name) == "show") {
      values["visible"] = GetVisible(record);
    } else if (std::string(property.name) == "pick") {
      values["selectable"] = GetSelectable(record);
    }
  }
  return values;
}

// The values as held, for pickling.
py::tuple State(const Record& record) {
  // Position i belongs to row i of the table. The values are plain ints, tuples and None, so the
  // pickle does not depend on the enum classes.
  py::tuple state(std::size(PROPERTIES_S));
  for (std::size_t i = 0; i < std::size(PROPERTIES_S); ++i) {
    state[i] = PROPERTIES_S[i].get(record);
  }
  return state;
}

Record FromState(const py::tuple& state) {
  if (state.size() != std::size(PROPERTIES_S)) {
    throw py::value_error("not the state of a Record");
  }
  Record record;
  for (std::size_t i = 0; i < std::size(PROPERTIES_S); ++i) {
    // A None must be skipped, since nearly all setters refuse it, and a new record holds nothing
    // anyway. The rest go through the ordinary setters, so a state with a value out of range
    // raises the same error as an assignment.
    if (!state[i].is_none()) {
      PROPERTIES_S[i].set(record, state[i]);
    }
  }
  return record;
}

} // namespace

void VEKPyBindRecord(py::module_& module) {
  // The signature that inspect.signature() and help() show: every property as a keyword.
  std::string keywords = "*";
  // The derived names are put in straight after pick, giving "show=None, pick=None, visible=None,
  // selectable=None, color_inheritance=None" and so on. The text is built from the tables, so a
  // new row appears in it by itself.
  for (const Property& property : PROPERTIES_S) {
    keywords += std::string(", ") + property.name + "=None";
    if (std::string(property.name) == "pick") {
      for (const Property& derived : DERIVED_S) {
        keywords += std::string(", ") + derived.name + "=None";
      }
    }
  }
  // The raw string begins with the parenthesis that closes the signature. The line of two dashes
  // and the blank line after it are the marker by which CPython splits the signature from the
  // description, so neither may be moved.
  const std::string doc = "Record(" + keywords + R"()
--

The graphic properties of one displayed object.

Each property is None when the record does not hold it. A new record holds none; keyword
arguments set those given (None leaves a property unset). Values are checked when set: the
colour components and the opacity are ints in 0..255, the other codes ints of the record's
range; a bool is no code (visible and selectable are the booleans of the show and pick states).)";
  py::class_<Record> record(module, "Record", doc.c_str());
  record.def(py::init([](const py::kwargs& values) {
               Record made;
               // Keywords are applied in the order of the call, and the last one to touch a state
               // wins: Record(show=1, visible=True) ends with show 0, while Record(visible=True,
               // show=1) ends with show 1.
               for (const auto& item : values) {
                 const std::string name = py::str(item.first);
                 const Property* found = Find(name);
                 // Tested before the value is looked at, so a misspelt name raises even when it is
                 // given as None.
                 if (found == nullptr) {
                   throw py::type_error("Record() got an unexpected keyword argument '" + name +
                                        "'");
                 }
                 if (!item.second.is_none()) {
                   found->set(made, item.second);
                 }
               }
               return made;
             }),
             ("__init__(self, /, " + keywords + ")\n--\n\nA record holding the properties given.")
                 .c_str());
  for (const Property& property : PROPERTIES_S) {
    // The lambdas live as long as the type, long after this function returns. They hold a pointer
    // to the table's row, which has static storage, and not anything local to the loop.
    const Property* const bound = &property;
    record.def_property(
        property.name, [bound](const Record& self) { return Given(*bound, self); },
        [bound](Record& self, py::handle value) { bound->set(self, value); }, property.doc);
  }
  for (const Property& property : DERIVED_S) {
    const Property* const bound = &property;
    record.def_property(
        property.name, [bound](const Record& self) { return bound->get(self); },
        [bound](Record& self, py::handle value) { bound->set(self, value); }, property.doc);
  }
  // Read-only because the record holds the index and not the thickness; it changes when width is
  // set.
  record.def_property_readonly("width_mm", GetWidthMM,
                               "The thickness in millimetres of the width index, or None.");
  record.def("as_dict", AsDict,
             "as_dict(self)\n--\n\nEvery property by name, None where not held (width_mm, "
             "visible and selectable included): a row for pandas or CSV.");
  record.def("__eq__", [](const Record& self, const py::object& other) -> py::object {
    if (!py::isinstance<Record>(other)) {
      // Lets Python ask the other operand and then fall back to identity, so comparing a record
      // with 5 gives False and raises nothing.
      return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    }
    return py::bool_(Equal(self, other.cast<const Record&>()));
  });
  // Records compare by value and can be changed, so a hash of the values would go stale inside a
  // set or dict; None makes hash() raise TypeError.
  record.attr("__hash__") = py::none();
  record.def("__repr__", Repr);
  record.def("__copy__", [](const Record& self) { return Record(self); });
  record.def(
      "__deepcopy__", [](const Record& self, const py::object&) { return Record(self); },
      py::arg("memo"));
  // State and FromState must be changed together with the table, as they agree only on its length
  // and order.
  record.def(py::pickle(&State, &FromState));
}
