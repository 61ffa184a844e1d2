#include "VEKLightXmlElement.h"

#include <cstddef>

VEKLightXmlElement::VEKLightXmlElement() = default;
VEKLightXmlElement::VEKLightXmlElement(const VEKLightXmlElement& other) = default;
VEKLightXmlElement::VEKLightXmlElement(VEKLightXmlElement&& other) noexcept = default;
VEKLightXmlElement& VEKLightXmlElement::operator=(const VEKLightXmlElement& other) = default;
VEKLightXmlElement& VEKLightXmlElement::operator=(VEKLightXmlElement&& other) noexcept = default;
VEKLightXmlElement::~VEKLightXmlElement() = default;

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

int VEKLightXmlElement::GetAttributeCount() const { return static_cast<int>(attributes_.size()); }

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

int VEKLightXmlElement::GetChildCount() const { return static_cast<int>(children_.size()); }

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

const VEKUnicodeString& VEKLightXmlElement::GetTagName() const { return tagName_; }

const VEKUnicodeString& VEKLightXmlElement::GetAttribute(const VEKUnicodeString& name) const {
  for (const auto& attribute : attributes_) {
    if (attribute.first == name) {
      return attribute.second;
    }
  }
  return VEKEmptyString();
}
