// SPDX-License-Identifier: MIT
// The eight converters as functions: write_general ... write_point give an Element (None when
// there was nothing to write), read_general ... read_point a Record.
#include "VEKOrvoBaseServices.h"
#include "VEKPyBindings.h"
#include "VEKSceneWarnings.h"
#include "VEKXmlWriter.h"

#include <optional>
#include <string>

namespace {

using Writer = HRESULT (*)(VEKVisPropertiesValues&, int, const VEKUnicodeString&,
                           VEKLightXmlElement&);
using Reader = HRESULT (*)(VEKLightXmlElementItf*, VEKVisPropertiesValues&);

// One row binds the writer and the reader of an attribute kind. `kind` is the suffix of both
// Python function names, `writeName` and `readName` are the calls an exception names, and
// `attributeKind` selects the explanation of a refusal.
struct Converter {
  const char* kind;
  VEKAttributeKind attributeKind;
  Writer write;
  const char* writeName;
  Reader read;
  const char* readName;
};

// The bound functions keep pointers to these rows, so the table needs static storage and must stay
// unchanged. A new row gives Python both its functions.
const Converter CONVERTERS_S[] = {
    {"general", VEKAttributeKind::General, &VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes,
     "CreateOrvoGeneralAttributes", &VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes,
     "TranslateOrvoGeneralAttributes"},
    {"surface", VEKAttributeKind::Surface, &VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes,
     "CreateOrvoSurfaceAttributes", &VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes,
     "TranslateOrvoSurfaceAttributes"},
    {"line", VEKAttributeKind::Line, &VEKOrvoGeneratorServices::CreateOrvoLineAttributes,
     "CreateOrvoLineAttributes", &VEKOrvoTranslatorServices::TranslateOrvoLineAttributes,
     "TranslateOrvoLineAttributes"},
    {"point", VEKAttributeKind::Point, &VEKOrvoGeneratorServices::CreateOrvoPointAttributes,
     "CreateOrvoPointAttributes", &VEKOrvoTranslatorServices::TranslateOrvoPointAttributes,
     "TranslateOrvoPointAttributes"},
};

// Runs the row's writer on a fresh element, then turns the outcome into None, an exception or a
// handle.
py::object Write(const Converter& converter, VEKVisPropertiesValues& record, int kind,
                 const std::string& name) {
  auto element = std::make_shared<VEKLightXmlElement>();
  const HRESULT result = converter.write(record, kind, VEKPyText(name), *element);
  // Nothing to write: S_FALSE with the element untouched. The general writer's S_FALSE (only
  // the default states) still comes with its element.
  if (result == S_FALSE && element->GetTagName().GetSizeInBytes() == 0 &&
      element->GetAttributeCount() == 0 && element->GetChildCount() == 0) {
    return py::none();
  }
  // S_FALSE is a success code: write_general with kind 0 and a shown, pickable record gets
  // S_FALSE, but its type attribute is set, so it passes both tests and returns an element.
  if (FAILED(result)) {
    VEKPyRaise(result, converter.writeName);
  }
  // The handle holds the tree as const: from here on it may be shared and is no longer changed.
  return py::cast(VEKPyElement{std::move(element)});
}

// Why the reader refused `element`, as the scene functions say it: the element is parsed back
// from its text for the explanation, which reads parsed elements. Empty when it cannot be.
std::string Why(const Converter& converter, const VEKLightXmlElement& element, HRESULT result) {
  std::string text;
  VEKLightXmlDocument document;
  // Parsing runs only once writing has succeeded. A failure of either costs only the explanation;
  // the caller still raises the reader's own result.
  if (FAILED(VEKWriteXml(element, text)) || FAILED(document.Parse(text.data(), text.size()))) {
    return "";
  }
  return VEKExplainRefusal(converter.attributeKind, *document.GetRoot(), result).message;
}

// Reads into a new record or the caller's own, and returns that same Python object.
py::object Read(const Converter& converter, const VEKPyElement& element, py::object into) {
  if (into.is_none()) {
    into = py::cast(VEKVisPropertiesValues());
  } else if (!py::isinstance<VEKVisPropertiesValues>(into)) {
    // Thrown before the reader runs; VEKPySetError maps it to ArgumentTypeError.
    throw py::type_error(std::string("into must be a Record, not ") + Py_TYPE(into.ptr())->tp_name);
  }
  // A reference to the record inside the Python object, not a copy, so what the reader sets shows
  // in `into`.
  auto& record = into.cast<VEKVisPropertiesValues&>();
  // The readers take a non-const element; they only read it.
  const HRESULT result =
      converter.read(const_cast<VEKLightXmlElement*>(element.element.get()), record);
  if (FAILED(result)) {
    // The explanation writes and parses the whole element again, so it is made only after a
    // failure.
    VEKPyRaise(result, converter.readName, Why(converter, *element.element, result));
  }
  return into;
}

} // namespace

void VEKPyBindConverters(py::module_& module) {
  for (const Converter& converter : CONVERTERS_S) {
    // The lambdas copy this pointer; it stays valid after the loop because it points into the
    // static table.
    const Converter* const bound = &converter;
    const std::string part = converter.kind;
    module.def(("write_" + part).c_str(),
               [bound](const py::object& record, const py::object& kind, const py::object& name) {
                 // The arguments arrive as plain objects so that these helpers, not pybind11's
                 // overload matching, refuse a wrong type. C++ leaves their order of evaluation
                 // open, so with two wrong arguments either may be the one reported.
                 return Write(*bound,
                              VEKPyArgument<VEKVisPropertiesValues>(record, "record", "Record"),
                              VEKPyIntArgument(kind, "kind"), VEKPyStrArgument(name, "name"));
               },
               py::arg("record"), py::arg("kind"), py::arg("name"),
               ("write_" + part + "(record, kind, name)\n--\n\nThe " + part +
                " attributes element of `record` for `kind` (a vekorvo.Kind or any int), tagged "
                "`name`; None when the writer has nothing to write.")
                   .c_str());
    module.def(("read_" + part).c_str(),
               [bound](const py::object& element, py::object into) {
                 return Read(*bound, VEKPyArgument<VEKPyElement>(element, "element", "Element"),
                             std::move(into));
               },
               py::arg("element"), py::kw_only(), py::arg("into") = py::none(),
               ("read_" + part + "(element, *, into=None)\n--\n\nA new Record read from the " +
                part +
                " attributes element, or `into` read into (what the reader does not set stays). "
                "A refusal raises the vekorvo.Error of its result, saying why.")
                   .c_str());
  }
}
