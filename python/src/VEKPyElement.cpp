// SPDX-License-Identifier: MIT
// vekorvo.Element, XML text to elements (parse) and back (to_xml).
#include "VEKPyBindings.h"
#include "VEKPyStream.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string_view>
#include <tuple>

#include <string>
#include <utility>
#include <vector>

namespace {

// Copies the tag name and the attributes in order, but not the children, which VEKPyCopyTree adds
// itself. Nothing is removed from `target` first, so it is meant for a new element.
void CopyShallow(const VEKLightXmlParsedElement& source, VEKLightXmlElement& target) {
  target.SetTagName(source.GetTagName());
  for (int i = 0; i < source.GetAttributeCount(); ++i) {
    target.SetAttribute(source.GetAttributeName(i), source.GetAttributeValue(i));
  }
}

// Uses shared_ptr's aliasing constructor: the pointer is the child's, the reference count the
// parent's. Nothing is copied, but one leaf held in Python keeps its whole tree in memory. `i` is
// not checked here, so callers must pass an index below the child count.
VEKPyElement Child(const VEKPyElement& parent, int i) {
  // The child's handle shares the ownership of the whole tree.
  return VEKPyElement{
      std::shared_ptr<const VEKLightXmlElement>(parent.element, parent.element->GetChild(i))};
}

// Builds a new dict on each call and wraps it in a MappingProxyType. The proxy refuses assignment,
// so Python code does not get the impression that it can alter an element through it.
py::object Attributes(const VEKPyElement& self) {
  py::dict attributes;
  for (int i = 0; i < self.element->GetAttributeCount(); ++i) {
    attributes[VEKPyStr(self.element->GetAttributeName(i))] =
        VEKPyStr(self.element->GetAttributeValue(i));
  }
  return py::module_::import("types").attr("MappingProxyType")(attributes);
}

// Makes new handles on each call, so two calls give distinct Python objects for the same child.
// They compare equal through `__eq__`, but `is` does not hold between them.
py::tuple Children(const VEKPyElement& self) {
  py::tuple children(static_cast<std::size_t>(self.element->GetChildCount()));
  for (int i = 0; i < self.element->GetChildCount(); ++i) {
    children[static_cast<std::size_t>(i)] = py::cast(Child(self, i));
  }
  return children;
}

// Compares the two elements without descending. Attribute order counts: `x="1" y="2"` differs from
// `y="2" x="1"`. The counts are compared first so that the loop below, and SameTree's walk over
// the children, can use one index for both sides.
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
  // An explicit stack of pairs still to compare. It grows on the heap, so a very deep tree does
  // not exhaust the call stack.
  std::vector<std::pair<const VEKLightXmlElement*, const VEKLightXmlElement*>> pending{
      {&left, &right}};
  while (!pending.empty()) {
    // The pair is copied out before pop_back destroys it.
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (!SameShallow(*a, *b)) {
      return false;
    }
    // SameShallow has established equal child counts, so `i` is in range for `b` as well.
    for (int i = 0; i < a->GetChildCount(); ++i) {
      pending.emplace_back(a->GetChild(i), b->GetChild(i));
    }
  }
  return true;
}

// `value` as the text of `what`; TypeError for anything but a str.
std::string TextOf(py::handle value, const std::string& what) {
  // Checked by hand because pybind11's conversion to std::string would accept bytes too.
  if (!PyUnicode_Check(value.ptr())) {
    throw py::type_error(what + " must be a str, not " + Py_TYPE(value.ptr())->tp_name);
  }
  return value.cast<std::string>();
}

// Builds a new element from Python arguments, checking types as it goes. A bad attribute or child
// throws midway, and the half-built element is then freed with its shared_ptr, so Python does not
// see it.
VEKPyElement Make(const py::object& tag, const py::object& attributes,
                  const py::iterable& children) {
  auto element = std::make_shared<VEKLightXmlElement>();
  element->SetTagName(VEKPyText(TextOf(tag, "the tag")));
  if (!attributes.is_none()) {
    // Something with an `items` method is read as a mapping; other objects are iterated directly
    // as pairs.
    const py::object pairs =
        py::hasattr(attributes, "items") ? attributes.attr("items")() : attributes;
    for (const py::handle pair : pairs) {
      // A pair has to be a real tuple: `("x", "1")` passes, while the list `["x", "1"]` raises
      // TypeError.
      if (!py::isinstance<py::tuple>(pair) || py::len(pair) != 2) {
        throw py::type_error("attributes must be a mapping or (name, value) pairs");
      }
      const std::string name = TextOf(pair[py::int_(0)], "an attribute name");
      const std::string value = TextOf(pair[py::int_(1)], "the value of attribute '" + name + "'");
      element->SetAttribute(VEKPyText(name), VEKPyText(value));
    }
  }
  for (const py::handle child : children) {
    if (!py::isinstance<VEKPyElement>(child)) {
      throw py::type_error(std::string("children must be Elements, not ") +
                           Py_TYPE(child.ptr())->tp_name);
    }
    // AddChild only copies the child, which stays as it is.
    element->AddChild(const_cast<VEKLightXmlElement&>(*child.cast<const VEKPyElement&>().element));
  }
  return VEKPyElement{std::move(element)};
}

// The child at `index`, counted from the end when negative; IndexError outside.
VEKPyElement At(const VEKPyElement& self, long long index) {
  const long long count = self.element->GetChildCount();
  if (index < 0) {
    // With 3 children, -1 becomes 2, the last child. -4 becomes -1, which the check below rejects.
    index += count;
  }
  if (index < 0 || index >= count) {
    throw py::index_error("Element child index out of range");
  }
  // The cast cannot lose anything, as the index is now below a count that was an int.
  return Child(self, static_cast<int>(index));
}

// The first child tagged `tag`, or None.
py::object Find(const VEKPyElement& self, const py::object& given) {
  // Converted once before the loop, so the comparisons are between two library strings. The search
  // covers direct children, not deeper descendants.
  const std::string tag = VEKPyStrArgument(given, "tag");
  const VEKUnicodeString wanted = VEKPyText(tag);
  for (int i = 0; i < self.element->GetChildCount(); ++i) {
    if (self.element->GetChild(i)->GetTagName() == wanted) {
      return py::cast(Child(self, i));
    }
  }
  return py::none();
}

// Like Find, but gathers the matches among the direct children in their order. With no match the
// list is empty rather than None.
py::list FindAll(const VEKPyElement& self, const py::object& given) {
  const std::string tag = VEKPyStrArgument(given, "tag");
  const VEKUnicodeString wanted = VEKPyText(tag);
  py::list found;
  for (int i = 0; i < self.element->GetChildCount(); ++i) {
    if (self.element->GetChild(i)->GetTagName() == wanted) {
      found.append(py::cast(Child(self, i)));
    }
  }
  return found;
}

// Looks the name up by a linear scan. An attribute present with an empty value gives an empty str,
// not `otherwise`, which is handed back untouched when the name is absent.
py::object Get(const VEKPyElement& self, const py::object& given, const py::object& otherwise) {
  const std::string name = VEKPyStrArgument(given, "name");
  const VEKUnicodeString wanted = VEKPyText(name);
  for (int i = 0; i < self.element->GetAttributeCount(); ++i) {
    if (self.element->GetAttributeName(i) == wanted) {
      return VEKPyStr(self.element->GetAttributeValue(i));
    }
  }
  return otherwise;
}

// Folds `value` into `hash`. The old hash enters through its own shifted bits, so the result
// depends on the order of the calls. Unsigned overflow wraps, which is well defined.
void Mix(std::size_t& hash, std::size_t value) {
  hash ^= value + 0x9e3779b97f4a7c15u + (hash << 6) + (hash >> 2);
}

// Hashes the UTF-8 bytes by their stated length. std::hash need only agree with itself within one
// run of the program, so the result must not be stored or compared between processes.
std::size_t TextHash(const VEKUnicodeString& text) {
  return std::hash<std::string_view>()(std::string_view(text.ToUtf8(), text.GetSizeInBytes()));
}

// A hash of what SameTree compares, taken without recursion.
std::size_t TreeHash(const VEKLightXmlElement& root) {
  // Trees that SameTree finds equal feed the same sequence to Mix and so get the same hash, which
  // Python requires of objects that compare equal. A change to what SameTree compares has to be
  // matched here.
  std::size_t hash = 0;
  std::vector<const VEKLightXmlElement*> pending{&root};
  while (!pending.empty()) {
    const VEKLightXmlElement* element = pending.back();
    pending.pop_back();
    Mix(hash, TextHash(element->GetTagName()));
    for (int i = 0; i < element->GetAttributeCount(); ++i) {
      Mix(hash, TextHash(element->GetAttributeName(i)));
      Mix(hash, TextHash(element->GetAttributeValue(i)));
    }
    // The count tells shapes apart. With `b` and `c` both under `a`, the sequence is a 2 b 0 c 0;
    // with `c` under `b`, it is a 1 b 1 c 0. Without the counts both would be a b c.
    Mix(hash, static_cast<std::size_t>(element->GetChildCount()));
    for (int i = element->GetChildCount() - 1; i >= 0; --i) {
      pending.push_back(element->GetChild(i));
    }
  }
  return hash;
}

// The tree for pickling: each element in document order as (tag, attribute pairs, number of
// children), so that a deep tree needs no recursion either way.
py::list State(const VEKPyElement& self) {
  // For an `a` holding `b` and `c`, without attributes, the list is ("a", (), 2), ("b", (), 0),
  // ("c", (), 0). The counts alone carry the nesting, and FromState rebuilds the tree from them.
  py::list nodes;
  std::vector<const VEKLightXmlElement*> pending{self.element.get()};
  while (!pending.empty()) {
    const VEKLightXmlElement* element = pending.back();
    pending.pop_back();
    py::tuple attributes(static_cast<std::size_t>(element->GetAttributeCount()));
    for (int i = 0; i < element->GetAttributeCount(); ++i) {
      attributes[static_cast<std::size_t>(i)] = py::make_tuple(
          VEKPyStr(element->GetAttributeName(i)), VEKPyStr(element->GetAttributeValue(i)));
    }
    nodes.append(
        py::make_tuple(VEKPyStr(element->GetTagName()), attributes, element->GetChildCount()));
    // Pushed last to first, so that the stack gives them back first to last. FromState relies on
    // this document order.
    for (int i = element->GetChildCount() - 1; i >= 0; --i) {
      pending.push_back(element->GetChild(i));
    }
  }
  return nodes;
}

// Rebuilds the tree from State's list in one pass. `next` is the empty element that the coming
// node fills. For `a` holding `b` and `c`, `a` enters with 2 owed and one is made at once; `b`
// finishes and the second is made; when `c` finishes, both entries are popped and `next` stays
// null.
VEKPyElement FromState(const py::list& nodes) {
  auto root = std::make_shared<VEKLightXmlElement>();
  const VEKLightXmlElement empty;
  // The elements still owed children, with how many.
  std::vector<std::pair<VEKLightXmlElement*, std::size_t>> open;
  VEKLightXmlElement* next = root.get();
  for (const py::handle node : nodes) {
    // The tree is already complete, so a further node has no place in it.
    if (next == nullptr) {
      throw py::value_error("not the state of an Element");
    }
    const auto [tag, attributes, count] =
        node.cast<std::tuple<std::string, py::tuple, std::size_t>>();
    next->SetTagName(VEKPyText(tag));
    for (const py::handle pair : attributes) {
      const auto [name, value] = pair.cast<std::pair<std::string, std::string>>();
      next->SetAttribute(VEKPyText(name), VEKPyText(value));
    }
    // Pushed even when the count is 0; the loop below then pops it, along with the ancestors it
    // completes.
    open.emplace_back(next, count);
    next = nullptr;
    // One leaf can finish several levels at once, when it is the last descendant of each. An
    // ancestor whose count has reached 0 stays on the stack beneath its last child until that
    // child is done.
    while (!open.empty() && open.back().second == 0) {
      open.pop_back();
    }
    if (!open.empty()) {
      --open.back().second;
      VEKLightXmlElement& parent = *open.back().first;
      // The child is added empty and filled in place afterwards. AddChild copies what it is given,
      // so adding finished subtrees would copy them again at each level.
      parent.AddChild(const_cast<VEKLightXmlElement&>(empty));
      // Children never move once added, and the tree is ours until it is handed out.
      next = const_cast<VEKLightXmlElement*>(parent.GetChild(parent.GetChildCount() - 1));
    }
  }
  // Catches a list that ends too early, including an empty one, where `next` still points at the
  // unfilled root.
  if (next != nullptr || !open.empty()) {
    throw py::value_error("not the state of an Element");
  }
  return VEKPyElement{std::move(root)};
}

// Gives text such as `<Element 'a' {'x': '1'} with 2 children>`, leaving out the attributes or the
// child count when there are none.
std::string Repr(const VEKPyElement& self) {
  const int count = self.element->GetChildCount();
  std::string text =
      "<Element " + py::repr(VEKPyStr(self.element->GetTagName())).cast<std::string>();
  if (self.element->GetAttributeCount() > 0) {
    // Turned back into a plain dict, because the repr of the read-only view would print its
    // `mappingproxy(...)` wrapper.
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
    // The writer works on C++ data alone here, so other Python threads can run meanwhile. The tree
    // does not change once it is in Python's hands. The error below is raised after the GIL is
    // held again.
    py::gil_scoped_release release;
    result = VEKWriteXml(*self.element, text, flags);
  }
  if (FAILED(result)) {
    VEKPyRaise(result, "to_xml",
               "a name that is not an XML name, or a value with a character XML cannot carry");
  }
  return py::str(text);
}

// The root element of `size` bytes of XML text at `text`, named `name` in a ParseError's text
// when not empty. `text` must stay unchanged while the GIL is released.
VEKPyElement ParseText(const char* text, std::size_t size, const std::string& name) {
  // The document lives just for this call. What is returned is a copy that owns its text, so
  // neither the document nor the caller's buffer has to outlast it.
  VEKLightXmlDocument document;
  HRESULT result = S_OK;
  std::shared_ptr<const VEKLightXmlElement> tree;
  {
    py::gil_scoped_release release;
    result = document.Parse(text, size);
    if (SUCCEEDED(result)) {
      // The copy makes no Python calls, so it can run without the GIL along with the parsing.
      tree = VEKPyCopyTree(*document.GetRoot());
    }
  }
  if (FAILED(result)) {
    const VEKXmlPlace place = document.GetErrorPlace();
    const std::string message = document.GetErrorMessage().ToUtf8();
    VEKPyRaiseParseError((name.empty() ? "" : name + ": ") + "not well-formed XML at line " +
                             std::to_string(place.line) + ", column " +
                             std::to_string(place.column) + ": " + message,
                         message, py::int_(place.offset), py::int_(place.line),
                         py::int_(place.column), document.GetErrorCode());
  }
  return VEKPyElement{std::move(tree)};
}

VEKPyElement Parse(const py::object& source) {
  // str and bytes are immutable, so the text stays as it is while the GIL is released.
  const char* text = nullptr;
  Py_ssize_t size = 0;
  if (PyUnicode_Check(source.ptr())) {
    // The UTF-8 form is cached inside the str object, so the pointer is good as long as `source`
    // is. The call fails with a Python error already set, for instance on a lone surrogate, and
    // that error is passed on.
    text = PyUnicode_AsUTF8AndSize(source.ptr(), &size);
    if (text == nullptr) {
      throw py::error_already_set();
    }
  } else if (PyBytes_Check(source.ptr())) {
    // The bytes go to the parser undecoded, with their length, so a zero byte does not cut the
    // text short.
    text = PyBytes_AS_STRING(source.ptr());
    size = PyBytes_GET_SIZE(source.ptr());
  } else {
    // A bytearray ends up here as well. It could be altered by another thread while the GIL is
    // released.
    throw py::type_error(std::string("parse() takes the text as a str or bytes, not ") +
                         Py_TYPE(source.ptr())->tp_name + "; parse_file() takes a path");
  }
  return ParseText(text, static_cast<std::size_t>(size), "");
}

// Reads the whole file into memory, then hands it to ParseText with the path as the name for error
// messages. An empty file counts as read and goes to the parser.
VEKPyElement ParseFile(const py::object& source) {
  if (!VEKPyIsPath(source)) {
    throw py::type_error(std::string("parse_file() takes a path (str or os.PathLike), not ") +
                         Py_TYPE(source.ptr())->tp_name + "; parse() takes the text");
  }
  const std::string path = VEKPyPathOf(source);
  VEKPyProbeForReading(path, source);
  std::string text;
  bool read = false;
  int error = 0;
  {
    // File access may block, so it runs without the GIL. Failures are recorded in `read` and
    // `error` and raised after this block, since raising needs Python.
    py::gil_scoped_release release;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      char buffer[1 << 16];
      std::size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
      }
      // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
      read = std::ferror(file) == 0;
      // Saved before fclose, which may change errno.
      error = errno;
      std::fclose(file);
    } else {
      error = errno;
    }
  }
  if (!read) {
    VEKPyRaiseFileError(error, source);
  }
  return ParseText(text.data(), text.size(), path);
}

} // namespace

// Passes the length along, so the text is not measured by looking for a terminating zero.
VEKUnicodeString VEKPyText(const std::string& text) {
  return VEKUnicodeString(text.data(), text.size());
}

py::str VEKPyStr(const VEKUnicodeString& text) {
  return py::str(text.ToUtf8(), text.GetSizeInBytes());
}

// Copies a parsed tree into elements independent of the document, using a stack of source and
// target pairs in place of recursion. It touches no Python object, which is what lets ParseText
// call it with the GIL released; keep it so.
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
    while (position != nullptr) {
      const auto* child =
          static_cast<const VEKLightXmlParsedElement*>(source->GetNextChild(position));
      // Added empty and filled when its pair is popped. Children are added here in source order,
      // so the order in which pairs are popped does not affect the result.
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
                                   R"(Element(tag, attributes=None, children=())
--

An XML element: a tag name, attributes in order and children.

`attributes` is a mapping or (name, value) pairs of str, `children` Elements (copied). An element
is a sequence of its children (len, [i], iteration), with get() for an attribute and find() for
a child. Elements do not change once made, and so are hashable: the writers return new ones, and
a parsed document is copied into elements that own their text.)");
  element.def(py::init(&Make), py::arg("tag"), py::arg("attributes") = py::none(),
              py::arg("children") = py::tuple(),
              "__init__(self, /, tag, attributes=None, children=())\n--\n\n"
              "An element of `tag` with `attributes` and copies of `children`.");
  element.def_property_readonly(
      "tag", [](const VEKPyElement& self) { return VEKPyStr(self.element->GetTagName()); },
      "The tag name.");
  element.def_property_readonly("attributes", &Attributes,
                                "The attributes, in order, as a read-only mapping.");
  element.def_property_readonly("children", &Children, "The child elements, in order.");
  element.def("get", &Get, py::arg("name"), py::arg("default") = py::none(),
              "get(self, name, default=None)\n--\n\nThe value of attribute `name`, or "
              "`default` when the element has none.");
  element.def("find", &Find, py::arg("tag"),
              "find(self, tag)\n--\n\nThe first child tagged `tag`, or None.");
  element.def("findall", &FindAll, py::arg("tag"),
              "findall(self, tag)\n--\n\nThe children tagged `tag`, in order.");
  element.def("__len__", [](const VEKPyElement& self) { return self.element->GetChildCount(); });
  // pybind11 tries overloads in the order they are defined. An int is taken by this one; a slice
  // does not convert to an integer and falls through to the next.
  element.def("__getitem__", &At);
  element.def("__getitem__", [](const VEKPyElement& self, const py::slice& slice) {
    const py::tuple children = Children(self);
    // Tuple slicing supplies Python's rules for steps, negative bounds and bounds past the end,
    // and the result is a tuple of Elements.
    PyObject* part = PyObject_GetItem(children.ptr(), slice.ptr());
    if (part == nullptr) {
      throw py::error_already_set();
    }
    // PyObject_GetItem returns a new reference, so it is taken over without a further increment.
    return py::reinterpret_steal<py::object>(part);
  });
  // Iterates over a tuple made at the start; the iterator holds that tuple, and through its
  // handles the tree, even if the element itself is dropped.
  element.def("__iter__", [](const VEKPyElement& self) { return py::iter(Children(self)); });
  // An element without children is still an element: not false, as its length would make it.
  element.def("__bool__", [](const VEKPyElement&) { return true; });
  element.def("to_xml", &ToXml, py::kw_only(), py::arg("indent") = false,
              py::arg("declaration") = false,
              "to_xml(self, /, *, indent=False, declaration=False)\n--\n\n"
              "The element as XML text; ArgumentError (a ValueError) when a name is not an XML "
              "name or a value holds a character XML cannot carry.");
  element.def("__eq__", [](const VEKPyElement& self, const py::object& other) -> py::object {
    if (!py::isinstance<VEKPyElement>(other)) {
      // NotImplemented lets Python ask the other operand and then fall back to identity, so
      // comparing an Element with a number gives False instead of an error.
      return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    }
    return py::bool_(SameTree(*self.element, *other.cast<const VEKPyElement&>().element));
  });
  // Has to be defined alongside `__eq__`: pybind11 sets `__hash__` to None on a class that defines
  // equality alone, which would make Elements unusable as dict keys.
  element.def("__hash__", [](const VEKPyElement& self) {
    return static_cast<Py_ssize_t>(TreeHash(*self.element));
  });
  element.def("__repr__", &Repr);
  element.def(py::pickle(&State, &FromState));
  module.def("parse", &Parse, py::arg("text"),
             "parse(text)\n--\n\nThe root element of XML text (a str, or bytes of it); "
             "ParseError when the text is not one well-formed element tree. A path is read by "
             "parse_file().");
  module.def("parse_file", &ParseFile, py::arg("path"),
             "parse_file(path)\n--\n\nThe root element of the XML file at `path` (a str or "
             "os.PathLike); FileNotFoundError and the like when it cannot be read, ParseError "
             "when it is not one well-formed element tree.");
}
