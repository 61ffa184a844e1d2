#include "VEKLightXmlDocument.h"

#include "VEKXmlNames.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

using VEKAttribute = std::pair<VEKUnicodeString, VEKUnicodeString>;

// Parsed elements (in document order) and their attributes, in two flat arrays.
class VEKLightXmlDocumentImpl {
public:
  HRESULT Parse(const char* text, std::size_t size);

  std::unique_ptr<VEKLightXmlParsedElement[]> elements;
  std::unique_ptr<VEKAttribute[]> attributes;
  VEKUnicodeString message;
  std::size_t offset = 0;

private:
  HRESULT Fail(const char* why, std::size_t where);
  HRESULT Build(const pugi::xml_node& root);
};

namespace {

pugi::xml_node NextElementSibling(pugi::xml_node node) {
  do {
    node = node.next_sibling();
  } while (node && node.type() != pugi::node_element);
  return node;
}

pugi::xml_node FirstElementChild(const pugi::xml_node& node) {
  pugi::xml_node child = node.first_child();
  return (child && child.type() != pugi::node_element) ? NextElementSibling(child) : child;
}

// The next element after `node` in document order below `root`, or an empty node.
pugi::xml_node NextElement(pugi::xml_node node, const pugi::xml_node& root) {
  if (pugi::xml_node child = FirstElementChild(node)) {
    return child;
  }
  for (; node != root; node = node.parent()) {
    if (pugi::xml_node sibling = NextElementSibling(node)) {
      return sibling;
    }
  }
  return pugi::xml_node();
}

bool IsXmlText(const char* text) {
  return VEKIsXmlText(text, std::strlen(text));
}

bool IsXmlName(const char* text) {
  return VEKIsXmlName(text, std::strlen(text));
}

// True when two attributes of `node` have the same name; `names` is scratch space.
bool HasDuplicateAttribute(const pugi::xml_node& node, std::vector<const char*>& names) {
  names.clear();
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    names.push_back(attribute.name());
  }
  const auto less = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
  std::sort(names.begin(), names.end(), less);
  return std::adjacent_find(names.begin(), names.end(), [](const char* a, const char* b) {
           return std::strcmp(a, b) == 0;
         }) != names.end();
}

} // namespace

HRESULT VEKLightXmlDocumentImpl::Fail(const char* why, std::size_t where) {
  elements.reset();
  attributes.reset();
  message = VEKUnicodeString(why);
  offset = where;
  return E_FAIL;
}

HRESULT VEKLightXmlDocumentImpl::Parse(const char* text, std::size_t size) {
  elements.reset();
  attributes.reset();
  message = VEKUnicodeString();
  offset = 0;

  // pugixml would take a null character for the end of the text and ignore what follows.
  if (const void* null = std::memchr(text, '\0', size)) {
    return Fail("Null character in the text",
                static_cast<std::size_t>(static_cast<const char*>(null) - text));
  }
  // As a fragment, pugixml keeps the text outside the document element, which is refused
  // below, instead of dropping it.
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(
      text, size, pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
  if (result.status == pugi::status_out_of_memory) {
    throw std::bad_alloc();
  }
  if (!result) {
    // pugixml may place the offset one past the end of the text.
    return Fail(result.description(), std::min(static_cast<std::size_t>(result.offset), size));
  }

  // Without any element the text is no document at all; otherwise the first text or second
  // element outside the document element is the fault.
  pugi::xml_node root;
  pugi::xml_node stray;
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    const bool isText = node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
    const bool isElement = node.type() == pugi::node_element;
    if (!stray && (isText || (isElement && root))) {
      stray = node;
    }
    if (isElement && !root) {
      root = node;
    }
  }
  if (!root) {
    return Fail("No document element found", size);
  }
  if (stray) {
    return Fail(stray.type() == pugi::node_element ? "More than one document element"
                                                   : "Text outside the document element",
                stray.offset_debug());
  }
  return Build(root);
}

HRESULT VEKLightXmlDocumentImpl::Build(const pugi::xml_node& root) {
  // pugixml lets through names with characters that XML names may not hold, and repeated
  // attribute names; both make the text not well-formed.
  std::size_t elementCount = 0;
  std::size_t attributeCount = 0;
  std::vector<const char*> names;
  for (pugi::xml_node node = root; node; node = NextElement(node, root)) {
    ++elementCount;
    if (!IsXmlName(node.name())) {
      return Fail("Invalid character in a tag name", node.offset_debug());
    }
    for (const pugi::xml_attribute& attribute : node.attributes()) {
      ++attributeCount;
      if (!IsXmlName(attribute.name()) || !IsXmlText(attribute.value())) {
        return Fail("Invalid character in an attribute", node.offset_debug());
      }
    }
    if (HasDuplicateAttribute(node, names)) {
      return Fail("Duplicate attribute", node.offset_debug());
    }
  }

  // The tree is built aside and kept only once complete: an allocation failure leaves none.
  std::unique_ptr<VEKLightXmlParsedElement[]> builtElements(
      new VEKLightXmlParsedElement[elementCount]);
  std::unique_ptr<VEKAttribute[]> builtAttributes(new VEKAttribute[attributeCount]);

  // Depth-first in document order, without recursion, so that deep trees cannot exhaust the
  // stack. Each frame is an open element: its next child to visit and its last child so far.
  struct Frame {
    pugi::xml_node next;
    VEKLightXmlParsedElement* parent;
    VEKLightXmlParsedElement* previous;
  };
  std::vector<Frame> open;
  std::size_t e = 0;
  std::size_t a = 0;
  auto add = [&](const pugi::xml_node& node) {
    VEKLightXmlParsedElement& element = builtElements[e++];
    element.tagName_ = VEKUnicodeString(node.name());
    element.offset_ = static_cast<std::size_t>(node.offset_debug());
    element.attributes_ = builtAttributes.get() + a;
    for (const pugi::xml_attribute& attribute : node.attributes()) {
      builtAttributes[a].first = VEKUnicodeString(attribute.name());
      builtAttributes[a].second = VEKUnicodeString(attribute.value());
      ++a;
      ++element.attributeCount_;
    }
    open.push_back(Frame{FirstElementChild(node), &element, nullptr});
    return &element;
  };
  add(root);
  while (!open.empty()) {
    Frame& frame = open.back();
    if (!frame.next) {
      open.pop_back();
      continue;
    }
    const pugi::xml_node node = frame.next;
    frame.next = NextElementSibling(node);
    VEKLightXmlParsedElement* parent = frame.parent;
    VEKLightXmlParsedElement* previous = frame.previous;
    VEKLightXmlParsedElement* element = add(node); // may move the frames
    (previous != nullptr ? previous->nextSibling_ : parent->firstChild_) = element;
    open[open.size() - 2].previous = element;
  }
  elements = std::move(builtElements);
  attributes = std::move(builtAttributes);
  return S_OK;
}

ChildPosition VEKLightXmlParsedElement::GetFirstChildPosition() const {
  return reinterpret_cast<ChildPosition>(firstChild_);
}

VEKLightXmlElementItf* VEKLightXmlParsedElement::GetNextChild(ChildPosition& position) const {
  auto* child = reinterpret_cast<VEKLightXmlParsedElement*>(position);
  if (child != nullptr) {
    position = reinterpret_cast<ChildPosition>(child->nextSibling_);
  }
  return child;
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetTagName() const {
  return tagName_;
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttribute(const VEKUnicodeString& name) const {
  for (int i = 0; i < attributeCount_; ++i) {
    if (attributes_[i].first == name) {
      return attributes_[i].second;
    }
  }
  return VEKEmptyString();
}

int VEKLightXmlParsedElement::GetAttributeCount() const {
  return attributeCount_;
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttributeName(int i) const {
  return (i >= 0 && i < attributeCount_) ? attributes_[i].first : VEKEmptyString();
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttributeValue(int i) const {
  return (i >= 0 && i < attributeCount_) ? attributes_[i].second : VEKEmptyString();
}

VEKLightXmlDocument::VEKLightXmlDocument() : impl_(new VEKLightXmlDocumentImpl) {}
VEKLightXmlDocument::~VEKLightXmlDocument() = default;
VEKLightXmlDocument::VEKLightXmlDocument(VEKLightXmlDocument&& other) noexcept = default;
VEKLightXmlDocument& VEKLightXmlDocument::operator=(VEKLightXmlDocument&& other) noexcept = default;

HRESULT VEKLightXmlDocument::Parse(const char* text, std::size_t size) {
  if (text == nullptr && size != 0) {
    return E_INVALIDARG;
  }
  if (!impl_) {
    impl_ = std::make_unique<VEKLightXmlDocumentImpl>();
  }
  return impl_->Parse(text == nullptr ? "" : text, size);
}

HRESULT VEKLightXmlDocument::Parse(const VEKUnicodeString& text) {
  return Parse(text.ToUtf8(), text.GetSizeInBytes());
}

VEKLightXmlParsedElement* VEKLightXmlDocument::GetRoot() const {
  return (impl_ && impl_->elements) ? &impl_->elements[0] : nullptr;
}

const VEKUnicodeString& VEKLightXmlDocument::GetErrorMessage() const {
  return impl_ ? impl_->message : VEKEmptyString();
}

std::size_t VEKLightXmlDocument::GetErrorOffset() const {
  return impl_ ? impl_->offset : 0;
}
