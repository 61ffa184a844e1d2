#include "VEKLightXmlElement.h"

#include <cstddef>
#include <new>

VEKLightXmlElement::Attribute* VEKLightXmlElement::InlineAttributes() noexcept {
  return std::launder(reinterpret_cast<Attribute*>(inlineStorage_));
}

void VEKLightXmlElement::CopyAttributes(const VEKLightXmlElement& other) {
  if (other.attributeCount_ > attributeCapacity_) {
    attributes_ =
        static_cast<Attribute*>(::operator new(other.attributeCount_ * sizeof(Attribute)));
    attributeCapacity_ = other.attributeCount_;
  }
  for (; attributeCount_ < other.attributeCount_; ++attributeCount_) {
    new (attributes_ + attributeCount_) Attribute(other.attributes_[attributeCount_]);
  }
}

void VEKLightXmlElement::TakeAttributes(VEKLightXmlElement& other) noexcept {
  if (other.attributes_ != other.InlineAttributes()) {
    attributes_ = other.attributes_;
    attributeCount_ = other.attributeCount_;
    attributeCapacity_ = other.attributeCapacity_;
    other.attributes_ = other.InlineAttributes();
    other.attributeCount_ = 0;
    other.attributeCapacity_ = INLINE_ATTRIBUTES_S;
    return;
  }
  for (; attributeCount_ < other.attributeCount_; ++attributeCount_) {
    new (attributes_ + attributeCount_) Attribute(std::move(other.attributes_[attributeCount_]));
  }
  other.DestroyAttributes();
}

void VEKLightXmlElement::DestroyAttributes() noexcept {
  for (std::uint32_t i = 0; i < attributeCount_; ++i) {
    attributes_[i].~Attribute();
  }
  attributeCount_ = 0;
  if (attributes_ != InlineAttributes()) {
    ::operator delete(attributes_);
    attributes_ = InlineAttributes();
    attributeCapacity_ = INLINE_ATTRIBUTES_S;
  }
}

// Copies the descendants one level at a time from a list of pending elements, without
// recursion, so that a deep tree cannot exhaust the stack; a flat tree needs no list.
void VEKLightXmlElement::CopyChildren(const VEKLightXmlElement& other) {
  std::vector<std::pair<const VEKLightXmlElement*, VEKLightXmlElement*>> pending;
  const VEKLightXmlElement* source = &other;
  VEKLightXmlElement* target = this;
  for (;;) {
    // Reserved up front: the pending pointers into target->children_ must stay valid.
    target->children_.reserve(source->children_.size());
    for (const VEKLightXmlElement& child : source->children_) {
      target->children_.emplace_back();
      VEKLightXmlElement& copy = target->children_.back();
      copy.tagName_ = child.tagName_;
      copy.CopyAttributes(child);
      if (!child.children_.empty()) {
        pending.emplace_back(&child, &copy);
      }
    }
    if (pending.empty()) {
      return;
    }
    source = pending.back().first;
    target = pending.back().second;
    pending.pop_back();
  }
}

VEKLightXmlElement::VEKLightXmlElement() : attributes_(InlineAttributes()) {}

VEKLightXmlElement::VEKLightXmlElement(const VEKLightXmlElement& other)
    : VEKLightXmlElementItf(other), tagName_(other.tagName_), attributes_(InlineAttributes()) {
  try {
    CopyAttributes(other);
    if (!other.children_.empty()) {
      CopyChildren(other);
    }
  } catch (...) {
    // The attributes are no member with a destructor of its own.
    DestroyAttributes();
    throw;
  }
}

VEKLightXmlElement::VEKLightXmlElement(VEKLightXmlElement&& other) noexcept
    : VEKLightXmlElementItf(other), tagName_(std::move(other.tagName_)),
      attributes_(InlineAttributes()), children_(std::move(other.children_)) {
  TakeAttributes(other);
}

// Copy, then move: `other` may be a descendant of this element, and a failed copy changes
// nothing.
VEKLightXmlElement& VEKLightXmlElement::operator=(const VEKLightXmlElement& other) {
  if (this != &other) {
    VEKLightXmlElement copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// The children go last: `other` may be one of them or lie below one.
VEKLightXmlElement& VEKLightXmlElement::operator=(VEKLightXmlElement&& other) noexcept {
  if (this != &other) {
    tagName_ = std::move(other.tagName_);
    DestroyAttributes();
    TakeAttributes(other);
    children_ = std::move(other.children_);
  }
  return *this;
}

// Lifts the grandchildren into this element's own children before each child goes, so that a
// deep tree is destroyed without recursion.
VEKLightXmlElement::~VEKLightXmlElement() {
  DestroyAttributes();
  try {
    while (!children_.empty()) {
      std::vector<VEKLightXmlElement> grandchildren = std::move(children_.back().children_);
      children_.pop_back();
      for (VEKLightXmlElement& grandchild : grandchildren) {
        children_.push_back(std::move(grandchild));
      }
    }
  } catch (...) {
    // Out of memory for the list: what is left is destroyed by recursion.
  }
}

HRESULT VEKLightXmlElement::SetTagName(const VEKUnicodeString& name) {
  tagName_ = name;
  return S_OK;
}

HRESULT VEKLightXmlElement::SetAttribute(const VEKUnicodeString& attributeName,
                                         const VEKUnicodeString& value) {
  for (std::uint32_t i = 0; i < attributeCount_; ++i) {
    if (attributes_[i].name == attributeName) {
      attributes_[i].value = value;
      return S_OK;
    }
  }
  if (attributeCount_ < attributeCapacity_) {
    new (attributes_ + attributeCount_) Attribute{attributeName, value};
    ++attributeCount_;
  } else {
    AppendGrowing(attributeName, value);
  }
  return S_OK;
}

void VEKLightXmlElement::AppendGrowing(const VEKUnicodeString& attributeName,
                                       const VEKUnicodeString& value) {
  // The copies are made before the attributes move: the texts may be this element's own.
  Attribute added{attributeName, value};
  const std::uint32_t capacity = attributeCapacity_ * 2;
  auto* grown = static_cast<Attribute*>(::operator new(capacity * sizeof(Attribute)));
  for (std::uint32_t i = 0; i < attributeCount_; ++i) {
    new (grown + i) Attribute(std::move(attributes_[i]));
    attributes_[i].~Attribute();
  }
  new (grown + attributeCount_) Attribute(std::move(added));
  if (attributes_ != InlineAttributes()) {
    ::operator delete(attributes_);
  }
  attributes_ = grown;
  attributeCapacity_ = capacity;
  ++attributeCount_;
}

HRESULT VEKLightXmlElement::AddChild(VEKLightXmlElement& child) {
  children_.push_back(child);
  return S_OK;
}

int VEKLightXmlElement::GetAttributeCount() const {
  return static_cast<int>(attributeCount_);
}

const VEKUnicodeString& VEKLightXmlElement::GetAttributeName(int i) const {
  if (i < 0 || static_cast<std::uint32_t>(i) >= attributeCount_) {
    return VEKEmptyString();
  }
  return attributes_[i].name;
}

const VEKUnicodeString& VEKLightXmlElement::GetAttributeValue(int i) const {
  if (i < 0 || static_cast<std::uint32_t>(i) >= attributeCount_) {
    return VEKEmptyString();
  }
  return attributes_[i].value;
}

int VEKLightXmlElement::GetChildCount() const {
  return static_cast<int>(children_.size());
}

const VEKLightXmlElement* VEKLightXmlElement::GetChild(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= children_.size()) {
    return nullptr;
  }
  return &children_[static_cast<std::size_t>(i)];
}

// A position is the address of the child it names.
ChildPosition VEKLightXmlElement::GetFirstChildPosition() const {
  if (children_.empty()) {
    return nullptr;
  }
  return reinterpret_cast<ChildPosition>(const_cast<VEKLightXmlElement*>(children_.data()));
}

VEKLightXmlElementItf* VEKLightXmlElement::GetNextChild(ChildPosition& position) const {
  if (position == nullptr) {
    return nullptr;
  }
  auto* child = reinterpret_cast<VEKLightXmlElement*>(position);
  const VEKLightXmlElement* last = children_.data() + children_.size() - 1;
  position = child == last ? nullptr : reinterpret_cast<ChildPosition>(child + 1);
  return child;
}

const VEKUnicodeString& VEKLightXmlElement::GetTagName() const {
  return tagName_;
}

const VEKUnicodeString& VEKLightXmlElement::GetAttribute(const VEKUnicodeString& name) const {
  for (std::uint32_t i = 0; i < attributeCount_; ++i) {
    if (attributes_[i].name == name) {
      return attributes_[i].value;
    }
  }
  return VEKEmptyString();
}
