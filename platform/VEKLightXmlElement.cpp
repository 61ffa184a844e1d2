#include "VEKLightXmlElement.h"

#include <cstddef>

VEKLightXmlElement::VEKLightXmlElement() = default;
// Copies the descendants one element at a time from a list of pending ones, without
// recursion, so that a deep tree cannot exhaust the stack.
VEKLightXmlElement::VEKLightXmlElement(const VEKLightXmlElement& other)
    : VEKLightXmlElementItf(other), tagName_(other.tagName_), attributes_(other.attributes_) {
  std::vector<std::pair<const VEKLightXmlElement*, VEKLightXmlElement*>> pending;
  pending.emplace_back(&other, this);
  while (!pending.empty()) {
    const VEKLightXmlElement* source = pending.back().first;
    VEKLightXmlElement* target = pending.back().second;
    pending.pop_back();
    // Reserved up front: the pending pointers into target->children_ must stay valid.
    target->children_.reserve(source->children_.size());
    for (const VEKLightXmlElement& child : source->children_) {
      target->children_.emplace_back();
      target->children_.back().tagName_ = child.tagName_;
      target->children_.back().attributes_ = child.attributes_;
      pending.emplace_back(&child, &target->children_.back());
    }
  }
}

VEKLightXmlElement::VEKLightXmlElement(VEKLightXmlElement&& other) noexcept = default;

// Copy, then move: `other` may be a descendant of this element, and a failed copy changes
// nothing.
VEKLightXmlElement& VEKLightXmlElement::operator=(const VEKLightXmlElement& other) {
  if (this != &other) {
    VEKLightXmlElement copy(other);
    *this = std::move(copy);
  }
  return *this;
}

VEKLightXmlElement& VEKLightXmlElement::operator=(VEKLightXmlElement&& other) noexcept = default;

// Lifts the grandchildren into this element's own children before each child goes, so that a
// deep tree is destroyed without recursion.
VEKLightXmlElement::~VEKLightXmlElement() {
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
  for (auto& attribute : attributes_) {
    if (attribute.first == attributeName) {
      attribute.second = value;
      return S_OK;
    }
  }
  attributes_.emplace_back(attributeName, value);
  return S_OK;
}

HRESULT VEKLightXmlElement::AddChild(VEKLightXmlElement& child) {
  children_.push_back(child);
  return S_OK;
}

int VEKLightXmlElement::GetAttributeCount() const {
  return static_cast<int>(attributes_.size());
}

const VEKUnicodeString& VEKLightXmlElement::GetAttributeName(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= attributes_.size()) {
    return VEKEmptyString();
  }
  return attributes_[static_cast<std::size_t>(i)].first;
}

const VEKUnicodeString& VEKLightXmlElement::GetAttributeValue(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= attributes_.size()) {
    return VEKEmptyString();
  }
  return attributes_[static_cast<std::size_t>(i)].second;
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
  for (const auto& attribute : attributes_) {
    if (attribute.first == name) {
      return attribute.second;
    }
  }
  return VEKEmptyString();
}
