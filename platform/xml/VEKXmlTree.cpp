// SPDX-License-Identifier: MIT
#include "VEKXmlTree.h"

#include <algorithm>
#include <new>

namespace {
constexpr std::size_t ELEMENT_BLOCK = 128;
constexpr std::size_t ATTRIBUTE_BLOCK = 256;
} // namespace

VEKXmlName* VEKXmlNameTable::Intern(const char* text, std::size_t size) {
  const auto found = index_.find(std::string_view(text, size));
  if (found != index_.end()) {
    return found->second;
  }
  names_.emplace_back();
  VEKXmlName* name = &names_.back();
  try {
    name->text = VEKUnicodeString(text, size);
    index_.emplace(std::string_view(name->text.ToUtf8(), size), name);
  } catch (...) {
    names_.pop_back();
    throw;
  }
  return name;
}

VEKXmlLoneElement::VEKXmlLoneElement(const VEKXmlName& tag, const VEKXmlPlace& place,
                                     const VEKXmlAttributeView* views, std::size_t count) {
  attributes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    attributes.push_back(VEKLightXmlParsedElement::Attribute{
        &views[i].name->text, VEKUnicodeString(views[i].value, views[i].size)});
  }
  VEKXmlTree::Fill(element, tag, place, attributes.data(), count);
}

void VEKXmlTree::Fill(VEKLightXmlParsedElement& element, const VEKXmlName& tag,
                      const VEKXmlPlace& place, const Attribute* attributes, std::size_t count) {
  element.tagName_ = &tag.text;
  element.attributes_ = attributes;
  element.attributeCount_ = static_cast<std::uint32_t>(count);
  element.offset_ = place.offset + 1; // the tag name, one past '<'
  element.line_ = place.line;
  element.column_ = place.column;
}

template <typename T>
void VEKXmlTree::AddBlock(std::vector<Block<T>>& blocks, std::size_t capacity) {
  if (blocks.size() == blocks.capacity()) {
    blocks.reserve(2 * blocks.size() + 16); // first, so that the push below cannot throw
  }
  blocks.push_back(Block<T>{static_cast<T*>(::operator new(capacity * sizeof(T))), 0, capacity});
}

VEKLightXmlParsedElement* VEKXmlTree::Add(const VEKXmlName& tag, const VEKXmlPlace& place,
                                          const VEKXmlAttributeView* views, std::size_t count,
                                          VEKLightXmlParsedElement* parent,
                                          VEKLightXmlParsedElement*& last) {
  // The attributes of one element lie side by side.
  Attribute* attributes = nullptr;
  if (count != 0) {
    if (attributes_.empty() || attributes_.back().capacity - attributes_.back().used < count) {
      AddBlock(attributes_, std::max(ATTRIBUTE_BLOCK, count));
    }
    Block<Attribute>& block = attributes_.back();
    attributes = block.items + block.used;
    for (std::size_t i = 0; i < count; ++i) {
      new (block.items + block.used)
          Attribute{&views[i].name->text, VEKUnicodeString(views[i].value, views[i].size)};
      ++block.used;
      longValues_ += views[i].size > 23 ? 1 : 0;
    }
  }
  if (elements_.empty() || elements_.back().used == elements_.back().capacity) {
    AddBlock(elements_, ELEMENT_BLOCK);
  }
  Block<VEKLightXmlParsedElement>& block = elements_.back();
  auto* element = new (block.items + block.used) VEKLightXmlParsedElement();
  ++block.used;
  Fill(*element, tag, place, attributes, count);
  if (parent != nullptr) {
    if (last == nullptr) {
      parent->firstChild_ = element;
    } else {
      last->nextSibling_ = element;
    }
  }
  last = element;
  return element;
}

void VEKXmlTree::DestroyAttributes() {
  // Attributes own only their long values: unless there are some, no pass over them.
  for (Block<Attribute>& block : attributes_) {
    for (std::size_t i = 0; i < block.used && longValues_ != 0; ++i) {
      block.items[i].~Attribute();
    }
    block.used = 0;
  }
  longValues_ = 0;
}

void VEKXmlTree::Clear() {
  DestroyAttributes();
  for (std::size_t i = 1; i < elements_.size(); ++i) {
    ::operator delete(elements_[i].items);
  }
  for (std::size_t i = 1; i < attributes_.size(); ++i) {
    ::operator delete(attributes_[i].items);
  }
  elements_.resize(std::min<std::size_t>(elements_.size(), 1));
  attributes_.resize(std::min<std::size_t>(attributes_.size(), 1));
  for (Block<VEKLightXmlParsedElement>& block : elements_) {
    block.used = 0;
  }
}

VEKXmlTree::~VEKXmlTree() {
  DestroyAttributes();
  for (Block<VEKLightXmlParsedElement>& block : elements_) {
    ::operator delete(block.items);
  }
  for (Block<Attribute>& block : attributes_) {
    ::operator delete(block.items);
  }
}
