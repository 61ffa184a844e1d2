#include "VEKLightXmlDocument.h"

#include "VEKXmlNames.h"

#include <pugixml.hpp>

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

bool IsXmlText(const char* text) { return VEKIsXmlText(text, std::strlen(text)); }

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

  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer(text, size, pugi::parse_default, pugi::encoding_utf8);
  if (result.status == pugi::status_out_of_memory) {
    throw std::bad_alloc();
  }
  if (!result) {
    return Fail(result.description(), static_cast<std::size_t>(result.offset));
  }

  pugi::xml_node root;
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      return Fail("Text outside the document element", node.offset_debug());
    }
    if (node.type() == pugi::node_element) {
      if (root) {
        return Fail("More than one document element", node.offset_debug());
      }
      root = node;
    }
  }
  return Build(root);
}

HRESULT VEKLightXmlDocumentImpl::Build(const pugi::xml_node& root) {
  std::size_t elementCount = 0;
  std::size_t attributeCount = 0;
  for (pugi::xml_node node = root; node; node = NextElement(node, root)) {
    ++elementCount;
    if (!IsXmlText(node.name())) {
      return Fail("Invalid character in a tag name", node.offset_debug());
    }
    for (const pugi::xml_attribute& attribute : node.attributes()) {
      ++attributeCount;
      if (!IsXmlText(attribute.name()) || !IsXmlText(attribute.value())) {
        return Fail("Invalid character in an attribute", node.offset_debug());
      }
    }
  }

  elements.reset(new VEKLightXmlParsedElement[elementCount]);
  attributes.reset(new VEKAttribute[attributeCount]);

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
    VEKLightXmlParsedElement& element = elements[e++];
    element.tagName_ = VEKUnicodeString(node.name());
    element.offset_ = static_cast<std::size_t>(node.offset_debug());
    element.attributes_ = attributes.get() + a;
    for (const pugi::xml_attribute& attribute : node.attributes()) {
      attributes[a].first = VEKUnicodeString(attribute.name());
      attributes[a].second = VEKUnicodeString(attribute.value());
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

const VEKUnicodeString& VEKLightXmlParsedElement::GetTagName() const { return tagName_; }

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttribute(const VEKUnicodeString& name) const {
  for (int i = 0; i < attributeCount_; ++i) {
    if (attributes_[i].first == name) {
      return attributes_[i].second;
    }
  }
  return VEKEmptyString();
}

int VEKLightXmlParsedElement::GetAttributeCount() const { return attributeCount_; }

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
    impl_.reset(new VEKLightXmlDocumentImpl);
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

std::size_t VEKLightXmlDocument::GetErrorOffset() const { return impl_ ? impl_->offset : 0; }
