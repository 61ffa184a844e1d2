// SPDX-License-Identifier: MIT
// vekorvo.Element, XML text to elements (parse) and back (to_xml).
#include "VEKPyBindings.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Leaves the children to the caller, which walks them with a stack of its own.
void CopyShallow(const VEKLightXmlParsedElement& source, VEKLightXmlElement& target) {
  target.SetTagName(source.GetTagName());
  for (int i = 0; i < source.GetAttributeCount(); ++i) {
    target.SetAttribute(source.GetAttributeName(i), source.GetAttributeValue(i));
  }
}

// The pointer goes to the child while the reference count stays that of the root, so a child
// handle is valid even after the parent's handle is gone. `i` must be in range.
VEKPyElement Child(const VEKPyElement& parent, int i) {
  // The child's handle shares the ownership of the whole tree.
  return VEKPyElement{
      std::shared_ptr<const VEKLightXmlElement>(parent.element, parent.element->GetChild(i))};
}

// Builds a new dict at each call. The proxy around it refuses changes, which would otherwise seem
// to work and never reach the element.
py::object Attributes(const VEKPyElement& self) {
  py::dict attributes;
  for (int i = 0; i < self.element->GetAttributeCount(); ++i) {
    attributes[VEKPyStr(self.element->GetAttributeName(i))] =
        VEKPyStr(self.element->GetAttributeValue(i));
  }
  return py::module_::import("types").attr("MappingProxyType")(attributes);
}

// Makes new handles at each call, so two reads of the same child give different Python objects
// that compare equal.
py::tuple Children(const VEKPyElement& self) {
  py::tuple children(static_cast<std::size_t>(self.element->GetChildCount()));
  for (int i = 0; i < self.element->GetChildCount(); ++i) {
    children[static_cast<std::size_t>(i)] = py::cast(Child(self, i));
  }
  return children;
}

// Attributes are compared by position, so a="1" b="2" differs from b="2" a="1". The equal child
// counts are what SameTree relies on.
bool SameShallow(const VEKLightXmlElement& left, const VEKLightXmlElement& right) {
  if (left.GetTagName() != right.GetTagName() ||
      left.GetAttributeCount() != right.GetAttributeCount() ||
      left.GetChildCount() != right.GetChildCount()) {
    return false;
  }
  for (int i = 0; i < left.GetAttributeCount(); ++i) {
    if (left.GetAttributeName(i) != right.GetAttributeName(i) ||
        left.GetAttributeValue(i) != right.GetAttributeValue(i)) {
      return false;
    }
  }
  return true;
}

// Same tag names, attributes in the same order and children, compared without recursion.
bool SameTree(const VEKLightXmlElement& left, const VEKLightXmlElement& right) {
  std::vector<std::pair<const VEKLightXmlElement*, const VEKLightXmlElement*>> pending{
      {&left, &right}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (!SameShallow(*a, *b)) {
      return false;
    }
    for (int i = 0; i < a->GetChildCount(); ++i) {
      // The index is valid on both sides, since SameShallow has found the child counts equal.
      pending.emplace_back(a->GetChild(i), b->GetChild(i));
    }
  }
  return true;
}

VEKPyElement Make(const std::string& tag, const py::object& attributes,
                  const py::iterable& children) {
  auto element = std::make_shared<VEKLightXmlElement>();
  element->SetTagName(VEKPyText(tag));
  if (!attributes.is_none()) {
    // A mapping gives its pairs through items(); anything else is taken as an iterable of pairs.
    const py::object pairs =
        py::hasattr(attributes, "items") ? attributes.attr("items")() : attributes;
    for (const py::handle pair : pairs) {
      const auto [name, value] = pair.cast<std::pair<std::string, std::string>>();
      element->SetAttribute(VEKPyText(name), VEKPyText(value));
    }
  }
  for (const py::handle child : children) {
    // AddChild only copies the child, which stays as it is.
    element->AddChild(const_cast<VEKLightXmlElement&>(*child.cast<const VEKPyElement&>().element));
  }
  return VEKPyElement{std::move(element)};
}

// Gives, for example, <Element 'a' {'x': '1'} with 2 children>; the parts for attributes and
// children are left out when there are none.
std::string Repr(const VEKPyElement& self) {
  const int count = self.element->GetChildCount();
  std::string text =
      "<Element " + py::repr(VEKPyStr(self.element->GetTagName())).cast<std::string>();
  if (self.element->GetAttributeCount() > 0) {
    // Copied into a plain dict, since the repr of the proxy would add its type name around the
    // pairs.
    text += " " + py::repr(py::dict(Attributes(self))).cast<std::string>();
  }
  if (count > 0) {
    text += " with " + std::to_string(count) + (count == 1 ? " child" : " children");
  }
  return text + ">";
}

py::str ToXml(const VEKPyElement& self, bool indent, bool declaration) {
  const unsigned flags =
      (indent ? VEK_XML_WRITE_INDENT : 0u) | (declaration ? VEK_XML_WRITE_DECLARATION : 0u);
  std::string text;
  HRESULT result = S_OK;
  {
    // The tree never changes once it has a handle, so it can be read without the GIL. The scope
    // ends before the result is looked at, because raising an exception needs the GIL again.
    py::gil_scoped_release release;
    result = VEKWriteXml(*self.element, text, flags);
  }
  if (FAILED(result)) {
    VEKPyRaise(result, "to_xml",
               "a name that is not an XML name, or a value with a character XML cannot carry");
  }
  return py::str(text);
}

// Parses into a document of its own and copies the result, since parsed elements point into the
// document, which goes when this returns.
VEKPyElement Parse(const py::object& source) {
  // The text stays alive and unchanged (str and bytes are immutable) while the GIL is released.
  const char* text = nullptr;
  Py_ssize_t size = 0;
  if (PyUnicode_Check(source.ptr())) {
    // The UTF-8 form is kept inside the str object, so it lives as long as `source`. It is null
    // for text with no UTF-8 form, such as a lone surrogate, and Python's own exception is then
    // already set and passed on.
    text = PyUnicode_AsUTF8AndSize(source.ptr(), &size);
    if (text == nullptr) {
      throw py::error_already_set();
    }
  } else if (PyBytes_Check(source.ptr())) {
    text = PyBytes_AS_STRING(source.ptr());
    size = PyBytes_GET_SIZE(source.ptr());
  } else {
    throw py::type_error("parse() takes a str or bytes");
  }
  VEKLightXmlDocument document;
  HRESULT result = S_OK;
  std::shared_ptr<const VEKLightXmlElement> tree;
  {
    py::gil_scoped_release release;
    result = document.Parse(text, static_cast<std::size_t>(size));
    if (SUCCEEDED(result)) {
      // Copying also runs without the GIL, which VEKPyCopyTree allows because it touches no Python
      // object.
      tree = VEKPyCopyTree(*document.GetRoot());
    }
  }
  // The place and message are read here, with the GIL held again, while the document still exists.
  if (FAILED(result)) {
    const VEKXmlPlace place = document.GetErrorPlace();
    const std::string message = document.GetErrorMessage().ToUtf8();
    VEKPyRaiseParseError("not well-formed XML at line " + std::to_string(place.line) + ", column " +
                             std::to_string(place.column) + ": " + message,
                         message, py::int_(place.offset), py::int_(place.line),
                         py::int_(place.column));
  }
  return VEKPyElement{std::move(tree)};
}

} // namespace

// The size goes along with the pointer, so the text's length does not depend on a closing zero
// byte.
VEKUnicodeString VEKPyText(const std::string& text) {
  return VEKUnicodeString(text.data(), text.size());
}

py::str VEKPyStr(const VEKUnicodeString& text) {
  return py::str(text.ToUtf8(), text.GetSizeInBytes());
}

// Keeps a stack of pairs, each a parsed element and the still empty element that is to receive it.
// Depth therefore costs heap memory, not call stack, and an input that nests very deeply can still
// be copied.
std::shared_ptr<const VEKLightXmlElement> VEKPyCopyTree(const VEKLightXmlParsedElement& root) {
  auto copy = std::make_shared<VEKLightXmlElement>();
  std::vector<std::pair<const VEKLightXmlParsedElement*, VEKLightXmlElement*>> pending{
      {&root, copy.get()}};
  const VEKLightXmlElement empty;
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    CopyShallow(*source, *target);
    ChildPosition position = source->GetFirstChildPosition();
    // GetNextChild moves `position` on as it returns a child; null ends the list.
    while (position != nullptr) {
      const auto* child =
          static_cast<const VEKLightXmlParsedElement*>(source->GetNextChild(position));
      // The child is added empty and filled later in its place. AddChild copies what it is given,
      // so adding finished subtrees would copy the lower levels again at each level above.
      target->AddChild(const_cast<VEKLightXmlElement&>(empty));
      // Children never move once added, and the tree is ours until it is handed out.
      pending.emplace_back(
          child, const_cast<VEKLightXmlElement*>(target->GetChild(target->GetChildCount() - 1)));
    }
  }
  return copy;
}

void VEKPyBindElement(py::module_& module) {
  py::class_<VEKPyElement> element(module, "Element",
                                   R"(An XML element: a tag name, attributes in order and children.

Elements do not change once made: the writers return new ones, and a parsed document is copied
into elements that own their text, so that no element outlives what it points into.)");
  element.def(py::init(&Make), py::arg("tag"), py::arg("attributes") = py::none(),
              py::arg("children") = py::tuple(),
              "Element(tag, attributes=None, children=()): attributes as a mapping or (name, "
              "value) pairs, children as Elements (copied).");
  element.def_property_readonly(
      "tag", [](const VEKPyElement& self) { return VEKPyStr(self.element->GetTagName()); },
      "The tag name.");
  element.def_property_readonly("attributes", &Attributes,
                                "The attributes, in order, as a read-only mapping.");
  element.def_property_readonly("children", &Children, "The child elements, in order.");
  element.def("to_xml", &ToXml, py::kw_only(), py::arg("indent") = false,
              py::arg("declaration") = false,
              "The element as XML text; ValueError when a name is not an XML name or a value "
              "holds a character XML cannot carry.");
  element.def("__eq__", [](const VEKPyElement& self, const py::object& other) -> py::object {
    if (!py::isinstance<VEKPyElement>(other)) {
      // Lets Python ask the other operand before it settles on unequal. The borrow takes a
      // reference of its own to the shared object.
      return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    }
    return py::bool_(SameTree(*self.element, *other.cast<const VEKPyElement&>().element));
  });
  // Equality goes by content, and elements are made unhashable to match: using one in a set or as
  // a dict key raises TypeError.
  element.attr("__hash__") = py::none();
  element.def("__repr__", &Repr);
  module.def("parse", &Parse, py::arg("text"),
             "The root element of XML text (str, or bytes of UTF-8); ParseError when the text is "
             "not one well-formed element tree.");
}
