// SPDX-License-Identifier: MIT
// read_scene_table: a whole scene as columns, one row per attribute element, gathered in C++
// with the GIL released and handed over as NumPy arrays, or as a pandas DataFrame when asked.
// NumPy and pandas are imported only here, so that the module itself needs neither.
#include "VEKPyBindings.h"
#include "VEKPyReadSlice.h"
#include "VEKPySceneSource.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKVisPropertiesValues.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The property columns, named as vekorvo.Record names them; the colour as three.
const char* const PROPERTY_NAMES_S[] = {"red",   "green",  "blue", "opacity", "line_type",
                                        "width", "symbol", "show", "pick"};
constexpr std::size_t PROPERTY_COUNT_S = sizeof(PROPERTY_NAMES_S) / sizeof(PROPERTY_NAMES_S[0]);

// A value of a record as a column holds it.
struct Value {
  bool held = false;
  std::int64_t value = 0;
};

template <typename T, typename GET> Value Get(const VEKVisPropertiesValues& record, GET get) {
  T held{};
  return (record.*get)(held) == S_OK ? Value{true, static_cast<std::int64_t>(held)} : Value{};
}

// The values `record` holds, in the order of PROPERTY_NAMES_S.
void ReadValues(const VEKVisPropertiesValues& record, Value (&values)[PROPERTY_COUNT_S]) {
  unsigned int rgb[3] = {0, 0, 0};
  const bool colour = record.GetColor(rgb[0], rgb[1], rgb[2]) == S_OK;
  for (std::size_t c = 0; c < 3; ++c) {
    values[c] = colour ? Value{true, rgb[c]} : Value{};
  }
  values[3] = Get<unsigned int>(record, &VEKVisPropertiesValues::GetOpacity);
  values[4] = Get<unsigned int>(record, &VEKVisPropertiesValues::GetLineType);
  values[5] = Get<unsigned int>(record, &VEKVisPropertiesValues::GetWidth);
  values[6] = Get<VEKSymbolType>(record, &VEKVisPropertiesValues::GetSymbolType);
  values[7] = Get<VEKShowAttribut>(record, &VEKVisPropertiesValues::GetShowAttr);
  values[8] = Get<VEKPickAttribut>(record, &VEKVisPropertiesValues::GetPickAttr);
}

const char* const KIND_NAMES_S[] = {"general", "surface", "line", "point"};

// Texts end to end, with where each ends: what a slice of the reading met, before they are
// made Python strings.
struct Texts {
  std::string text;
  std::vector<std::size_t> ends;
  void Add(const std::string& more) {
    text += more;
    ends.push_back(text.size());
  }
  // Makes each a Python string at the end of `strings`, and starts over. With the GIL held.
  void MoveTo(std::vector<py::object>& strings) {
    for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++]) {
      PyObject* made = PyUnicode_DecodeUTF8(
          text.data() + start, static_cast<py::ssize_t>(ends[i] - start), "surrogateescape");
      if (made == nullptr) {
        throw py::error_already_set();
      }
      strings.push_back(py::reinterpret_steal<py::object>(made));
    }
    text.clear();
    ends.clear();
  }
};

// The columns as they are gathered. The numbers go straight into the columns that the arrays
// take over; the texts met in a slice of the reading become Python strings after it, while
// they are still in the cache: the paths one a row, the owners one a name met, by an index,
// as the elements of one object share it.
struct Columns {
  std::vector<std::int8_t> kinds;
  Texts paths;                          // of the slice being read
  Texts owners;                         // of the slice being read, each another than the one before
  std::vector<py::object> pathStrings;  // a row's each
  std::vector<py::object> ownerStrings; // an owner met's each
  std::string lastOwner;                // the last owner met, to tell when it changes
  std::vector<std::int64_t> ownerOf;    // -1 for no owner
  std::vector<std::int64_t> offsets;
  std::vector<std::int64_t> lines;
  std::vector<std::int64_t> columns;
  std::vector<HRESULT> results;
  std::vector<std::int64_t> values[PROPERTY_COUNT_S];
  std::vector<std::uint8_t> unset[PROPERTY_COUNT_S]; // 1 where not set

  // Room for about `rows` rows, so that the columns are not copied as they grow; room that is
  // never written to is never touched, so an estimate on the high side costs nothing.
  void Reserve(std::size_t rows) {
    kinds.reserve(rows);
    ownerOf.reserve(rows);
    offsets.reserve(rows);
    lines.reserve(rows);
    columns.reserve(rows);
    results.reserve(rows);
    for (std::size_t p = 0; p < PROPERTY_COUNT_S; ++p) {
      values[p].reserve(rows);
      unset[p].reserve(rows);
    }
  }

  void Add(const VEKSceneElement& element) {
    kinds.push_back(static_cast<std::int8_t>(element.kind));
    paths.Add(element.path);
    if (element.owner.empty()) {
      ownerOf.push_back(-1);
    } else {
      if (lastOwner != element.owner) { // never true at first: an owner has a name
        owners.Add(element.owner);
        lastOwner = element.owner;
      }
      // The owners met: those made strings and those of this slice.
      ownerOf.push_back(static_cast<std::int64_t>(ownerStrings.size() + owners.ends.size()) - 1);
    }
    offsets.push_back(static_cast<std::int64_t>(element.place.offset));
    lines.push_back(static_cast<std::int64_t>(element.place.line));
    columns.push_back(static_cast<std::int64_t>(element.place.column));
    // A fresh record for each element, as read_scene's items have; nothing for a refusal.
    VEKVisPropertiesValues record;
    const HRESULT result = VEKReadAttributes(element.kind, *element.element, record);
    results.push_back(result);
    Value read[PROPERTY_COUNT_S];
    if (SUCCEEDED(result)) {
      ReadValues(record, read);
    }
    for (std::size_t p = 0; p < PROPERTY_COUNT_S; ++p) {
      values[p].push_back(read[p].value);
      unset[p].push_back(read[p].held ? 0 : 1);
    }
  }
};

py::module_ ImportFor(const char* module, const char* what, const char* package) {
  try {
    return py::module_::import(module);
  } catch (py::error_already_set& error) {
    if (!error.matches(PyExc_ImportError)) {
      throw;
    }
    throw py::import_error(std::string(what) + " needs " + module + ": install " + package);
  }
}

// Reads the whole scene into `columns`, a slice of a few milliseconds at a time with the GIL
// released, handling signals between slices so that Ctrl-C stops it.
void ReadAll(VEKSceneReader& reader, Columns& columns) {
  VEKSceneElement element;
  bool more = true;
  while (more) {
    {
      py::gil_scoped_release release;
      VEKPyReadSlice slice(reader);
      while (more) {
        more = reader.Next(element);
        if (more) {
          columns.Add(element);
        }
        if (slice.Over()) {
          break;
        }
      }
    }
    columns.paths.MoveTo(columns.pathStrings);
    columns.owners.MoveTo(columns.ownerStrings);
    if (PyErr_CheckSignals() != 0) {
      throw py::error_already_set();
    }
  }
}

// A NumPy array over the column itself, which it takes over: nothing is copied.
template <typename T> py::array_t<T> NumberArray(std::vector<T>& column) {
  auto* owned = new std::vector<T>(std::move(column));
  const py::capsule owner(owned, [](void* vector) { delete static_cast<std::vector<T>*>(vector); });
  return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), owner);
}

// An array of Python objects, the i-th `make(i)`.
template <typename MAKE> py::array ObjectArray(std::size_t size, MAKE make) {
  py::array array(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(size)});
  auto* data = static_cast<PyObject**>(array.mutable_data());
  for (std::size_t i = 0; i < size; ++i) {
    py::object value = make(i);
    Py_XDECREF(data[i]);
    data[i] = value.release().ptr();
  }
  return array;
}

// The columns as NumPy arrays (properties masked where not set), or as a DataFrame with
// nullable integer columns and the kind as a category.
py::object Build(Columns& columns, const py::module_& numpy, const py::object& pandas) {
  const std::size_t rows = columns.kinds.size();
  py::dict table;
  if (pandas.is_none()) {
    py::str kindNames[4] = {KIND_NAMES_S[0], KIND_NAMES_S[1], KIND_NAMES_S[2], KIND_NAMES_S[3]};
    table["kind"] = ObjectArray(rows, [&](std::size_t i) { return kindNames[columns.kinds[i]]; });
  } else {
    py::list categories;
    for (const char* name : KIND_NAMES_S) {
      categories.append(name);
    }
    table["kind"] =
        pandas.attr("Categorical").attr("from_codes")(NumberArray(columns.kinds), categories);
  }
  table["object"] = ObjectArray(rows, [&](std::size_t i) {
    const std::int64_t owner = columns.ownerOf[i];
    return owner < 0 ? py::object(py::none())
                     : columns.ownerStrings[static_cast<std::size_t>(owner)];
  });
  table["path"] =
      ObjectArray(rows, [&](std::size_t i) { return std::move(columns.pathStrings[i]); });
  table["offset"] = NumberArray(columns.offsets);
  table["line"] = NumberArray(columns.lines);
  table["column"] = NumberArray(columns.columns);
  HRESULT lastResult = S_OK;
  py::object lastName = py::str("S_OK");
  table["result"] = ObjectArray(rows, [&](std::size_t i) {
    if (columns.results[i] != lastResult) {
      lastResult = columns.results[i];
      lastName = py::str(VEKResultName(lastResult));
    }
    return lastName;
  });
  for (std::size_t p = 0; p < PROPERTY_COUNT_S; ++p) {
    const py::array values = NumberArray(columns.values[p]);
    const py::array unset =
        NumberArray(columns.unset[p]).attr("view")(numpy.attr("bool_")).cast<py::array>();
    table[PROPERTY_NAMES_S[p]] =
        pandas.is_none() ? numpy.attr("ma").attr("MaskedArray")(values, py::arg("mask") = unset)
                         : pandas.attr("arrays").attr("IntegerArray")(values, unset);
  }
  if (pandas.is_none()) {
    return std::move(table);
  }
  return pandas.attr("DataFrame")(table);
}

py::object ReadSceneTable(const py::object& source, bool frame) {
  const py::module_ numpy = ImportFor("numpy", "read_scene_table", "python3-numpy");
  const py::object pandas =
      frame ? py::object(ImportFor("pandas", "read_scene_table(frame=True)", "python3-pandas"))
            : py::object(py::none());
  VEKPySceneInput input; // outlives the reader, which reads from it
  VEKSceneReader reader;
  reader.SetPaths(true);
  VEKPyOpenScene(source, reader, input);
  // The smallest attribute element, <PointAttributes/>, takes 18 bytes; capped so that a huge
  // file asks for no more room than its rows need as they come.
  Columns columns;
  columns.Reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(reader.TotalBytes() / 18, 1U << 22U)));
  ReadAll(reader, columns);
  VEKPyRaiseIfSceneFailed(reader, input);
  return Build(columns, numpy, pandas);
}

} // namespace

void VEKPyBindSceneTable(py::module_& module) {
  module.def("read_scene_table", &ReadSceneTable, py::arg("source"), py::kw_only(),
             py::arg("frame") = false,
             R"(read_scene_table(source, *, frame=False)
--

A scene as columns, one row per attribute element, in document order.

`source` is a path (a file compressed by gzip is read as such) or a binary file object. The columns: kind, object (the owner's name or
None), path, offset, line, column, result (the reader's result, 'S_OK', 'E_FAIL' ...), then the
properties the record read holds, as Record names them: red, green, blue (the colour), opacity,
line_type, width, symbol, show, pick; a property is not set where the record holds none and on
every row whose reader refused the element. Gives a dict of NumPy arrays, the properties as
masked arrays (masked where not set); with frame=True a pandas DataFrame, the kind a category
and the properties nullable integers (<NA> where not set). Needs NumPy (python3-numpy), and
pandas (python3-pandas) for frame=True: ImportError says which is missing. A file that cannot
be opened raises FileNotFoundError and the like, one that cannot be read vekorvo.FileError, and
text that is not well-formed XML ParseError, as read_scene does.)");
}
