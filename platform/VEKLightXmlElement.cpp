// SPDX-License-Identifier: MIT
#include "VEKLightXmlElement.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// Slots of the hash index of a block of `capacity` attributes: a power of two at least twice
// the capacity, so that at most half the slots are taken.
std::size_t IndexSize(std::uint32_t capacity) {
  std::size_t size = 64;
  while (size < std::size_t{2} * capacity) {
    size *= 2;
  }
  return size;
}

// Bytes of a heap block of `capacity` attributes, with its index when it has one.
std::size_t BlockBytes(std::uint32_t capacity, std::size_t attributeSize, bool indexed) {
  return capacity * attributeSize + (indexed ? IndexSize(capacity) * sizeof(std::uint32_t) : 0);
}

// Hash of a name's bytes, eight at a time.
std::size_t HashName(const VEKUnicodeString& name) {
  const char* text = name.ToUtf8();
  std::size_t size = name.GetSizeInBytes();
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
  for (; size >= 8; text += 8, size -= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, text, size);
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53u;
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

} // namespace

VEKLightXmlElement::Attribute* VEKLightXmlElement::InlineAttributes() noexcept {
  return std::launder(reinterpret_cast<Attribute*>(inlineStorage_));
}

void VEKLightXmlElement::CopyAttributes(const VEKLightXmlElement& other) {
  if (other.attributeCount_ > attributeCapacity_) {
    attributes_ = static_cast<Attribute*>(::operator new(BlockBytes(
        other.attributeCount_, sizeof(Attribute), other.attributeCount_ > INDEXED_ABOVE_S)));
    attributeCapacity_ = other.attributeCount_;
  }
  for (; attributeCount_ < other.attributeCount_; ++attributeCount_) {
    new (attributes_ + attributeCount_) Attribute(other.attributes_[attributeCount_]);
  }
  if (attributeCount_ > INDEXED_ABOVE_S) {
    IndexAllAttributes();
  }
}

std::uint32_t* VEKLightXmlElement::IndexSlots() const noexcept {
  return reinterpret_cast<std::uint32_t*>(attributes_ + attributeCapacity_);
}

void VEKLightXmlElement::IndexAttribute(std::uint32_t i) noexcept {
  std::uint32_t* slots = IndexSlots();
  const std::size_t mask = IndexSize(attributeCapacity_) - 1;
  std::size_t slot = HashName(attributes_[i].name) & mask;
  while (slots[slot] != 0) {
    slot = (slot + 1) & mask;
  }
  slots[slot] = i + 1;
}

void VEKLightXmlElement::IndexAllAttributes() noexcept {
  std::memset(IndexSlots(), 0, IndexSize(attributeCapacity_) * sizeof(std::uint32_t));
  for (std::uint32_t i = 0; i < attributeCount_; ++i) {
    IndexAttribute(i);
  }
}

std::uint32_t VEKLightXmlElement::FindAttribute(const VEKUnicodeString& name) const noexcept {
  if (attributeCount_ <= INDEXED_ABOVE_S) {
    std::uint32_t i = 0;
    while (i < attributeCount_ && attributes_[i].name != name) {
      ++i;
    }
    return i;
  }
  const std::uint32_t* slots = IndexSlots();
  const std::size_t mask = IndexSize(attributeCapacity_) - 1;
  for (std::size_t slot = HashName(name) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = slots[slot];
    if (entry == 0) {
      return attributeCount_;
    }
    if (attributes_[entry - 1].name == name) {
      return entry - 1;
    }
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

namespace {

// Block and place of child `i`: blocks 0 to 7 hold 1, 2, 4 ... 128 children (indexes 0 to 254),
// every later block 256, a size that malloc serves from its heap and reuses.
struct Place {
  std::uint32_t block;
  std::uint32_t offset;
};

constexpr std::uint32_t DOUBLING_BLOCKS = 8;
constexpr std::uint32_t BLOCK_LIMIT = 1u << DOUBLING_BLOCKS;
constexpr std::uint32_t IN_DOUBLING_BLOCKS = BLOCK_LIMIT - 1;

Place Locate(std::uint32_t i) {
  if (i < IN_DOUBLING_BLOCKS) {
    const auto block = static_cast<std::uint32_t>(31 - __builtin_clz(i + 1));
    return {block, i + 1 - (1u << block)};
  }
  return {DOUBLING_BLOCKS + (i - IN_DOUBLING_BLOCKS) / BLOCK_LIMIT,
          (i - IN_DOUBLING_BLOCKS) % BLOCK_LIMIT};
}

std::uint32_t BlockCapacity(std::uint32_t block) {
  return block < DOUBLING_BLOCKS ? 1u << block : BLOCK_LIMIT;
}

} // namespace

VEKLightXmlElement& VEKLightXmlElement::At(const Children& children, std::uint32_t i) noexcept {
  const Place place = Locate(i);
  VEKLightXmlElement* block = place.block == 0 ? children.first : children.more[place.block - 1];
  return block[place.offset];
}

void VEKLightXmlElement::FreeBlocks(Children& children) noexcept {
  ::operator delete(children.first);
  for (VEKLightXmlElement* block : children.more) {
    ::operator delete(block);
  }
  children.first = nullptr;
  children.more.clear();
  children.count = 0;
}

VEKLightXmlElement* VEKLightXmlElement::ChildSlot() {
  const Place place = Locate(children_.count);
  if (place.offset != 0) {
    return &At(children_, children_.count);
  }
  auto* block = static_cast<VEKLightXmlElement*>(
      ::operator new(BlockCapacity(place.block) * sizeof(VEKLightXmlElement)));
  if (place.block == 0) {
    children_.first = block;
  } else {
    try {
      children_.more.push_back(block);
    } catch (...) {
      ::operator delete(block);
      throw;
    }
  }
  return block;
}

void VEKLightXmlElement::ReleaseSlot() noexcept {
  const Place place = Locate(children_.count);
  if (place.offset != 0) {
    return;
  }
  if (place.block == 0) {
    ::operator delete(children_.first);
    children_.first = nullptr;
  } else {
    ::operator delete(children_.more.back());
    children_.more.pop_back();
  }
}

VEKLightXmlElement& VEKLightXmlElement::AddShallowCopy(const VEKLightXmlElement& source) {
  VEKLightXmlElement* slot = ChildSlot();
  auto* copy = new (slot) VEKLightXmlElement();
  try {
    copy->tagName_ = source.tagName_;
    copy->CopyAttributes(source);
  } catch (...) {
    copy->~VEKLightXmlElement();
    ReleaseSlot();
    throw;
  }
  ++children_.count;
  return *copy;
}

// Copies the descendants one level at a time from a list of pending elements, without
// recursion; a flat tree needs no list.
void VEKLightXmlElement::CopyChildren(const VEKLightXmlElement& other) {
  std::vector<std::pair<const VEKLightXmlElement*, VEKLightXmlElement*>> pending;
  const VEKLightXmlElement* source = &other;
  VEKLightXmlElement* target = this;
  for (;;) {
    for (std::uint32_t i = 0; i < source->children_.count; ++i) {
      const VEKLightXmlElement& child = At(source->children_, i);
      VEKLightXmlElement& copy = target->AddShallowCopy(child);
      if (child.children_.count != 0) {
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

// Each child's own children are detached to a list before the child goes, so that no
// destructor recurses.
void VEKLightXmlElement::DestroyChildren() noexcept {
  if (children_.count == 0 && children_.first == nullptr) {
    return;
  }
  // Children without children of their own, the common case, need no list.
  bool flat = true;
  for (std::uint32_t i = 0; i < children_.count && flat; ++i) {
    flat = At(children_, i).children_.count == 0;
  }
  if (flat) {
    for (std::uint32_t i = 0; i < children_.count; ++i) {
      At(children_, i).~VEKLightXmlElement();
    }
    FreeBlocks(children_);
    return;
  }
  std::vector<Children> detached;
  Children current = std::move(children_);
  children_ = Children();
  for (;;) {
    for (std::uint32_t i = 0; i < current.count; ++i) {
      VEKLightXmlElement& child = At(current, i);
      if (child.children_.count != 0) {
        try {
          detached.push_back(std::move(child.children_));
          child.children_ = Children();
        } catch (...) {
          // Out of memory for the list: this child's descendants go by recursion.
        }
      }
      child.~VEKLightXmlElement();
    }
    FreeBlocks(current);
    if (detached.empty()) {
      return;
    }
    current = std::move(detached.back());
    detached.pop_back();
  }
}

VEKLightXmlElement::VEKLightXmlElement() : attributes_(InlineAttributes()) {}

VEKLightXmlElement::VEKLightXmlElement(const VEKLightXmlElement& other)
    : VEKLightXmlElementItf(other), tagName_(other.tagName_), attributes_(InlineAttributes()) {
  try {
    CopyAttributes(other);
    if (other.children_.count != 0) {
      CopyChildren(other);
    }
  } catch (...) {
    // Neither the attributes nor the children have a destructor of their own.
    DestroyAttributes();
    DestroyChildren();
    throw;
  }
}

VEKLightXmlElement::VEKLightXmlElement(VEKLightXmlElement&& other) noexcept
    : VEKLightXmlElementItf(other), tagName_(std::move(other.tagName_)),
      attributes_(InlineAttributes()), children_(std::move(other.children_)) {
  other.children_ = Children();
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

// `other` may be a descendant of this element: it is emptied before this element's children go.
VEKLightXmlElement& VEKLightXmlElement::operator=(VEKLightXmlElement&& other) noexcept {
  if (this != &other) {
    VEKLightXmlElement taken(std::move(other));
    tagName_ = std::move(taken.tagName_);
    DestroyAttributes();
    TakeAttributes(taken);
    DestroyChildren();
    children_ = std::move(taken.children_);
    taken.children_ = Children();
  }
  return *this;
}

VEKLightXmlElement::~VEKLightXmlElement() {
  DestroyAttributes();
  DestroyChildren();
}

HRESULT VEKLightXmlElement::SetTagName(const VEKUnicodeString& name) {
  tagName_ = name;
  return S_OK;
}

HRESULT VEKLightXmlElement::SetAttribute(const VEKUnicodeString& attributeName,
                                         const VEKUnicodeString& value) {
  if (attributeCount_ > INDEXED_ABOVE_S) {
    SetIndexed(attributeName, value);
    return S_OK;
  }
  // The few attributes of most elements are found fastest in order.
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

void VEKLightXmlElement::SetIndexed(const VEKUnicodeString& attributeName,
                                    const VEKUnicodeString& value) {
  const std::uint32_t i = FindAttribute(attributeName);
  if (i != attributeCount_) {
    attributes_[i].value = value;
  } else if (attributeCount_ < attributeCapacity_) {
    new (attributes_ + attributeCount_) Attribute{attributeName, value};
    IndexAttribute(attributeCount_);
    ++attributeCount_;
  } else {
    AppendGrowing(attributeName, value);
  }
}

void VEKLightXmlElement::AppendGrowing(const VEKUnicodeString& attributeName,
                                       const VEKUnicodeString& value) {
  // The copies are made before the attributes move: the texts may be this element's own.
  Attribute added{attributeName, value};
  // No more room than INDEXED_ABOVE_S until there are more attributes than that, so that a
  // block has its index exactly when the element has that many.
  const bool indexed = attributeCount_ + 1 > INDEXED_ABOVE_S;
  const std::uint32_t capacity =
      indexed ? attributeCapacity_ * 2 : std::min(attributeCapacity_ * 2, INDEXED_ABOVE_S);
  auto* grown =
      static_cast<Attribute*>(::operator new(BlockBytes(capacity, sizeof(Attribute), indexed)));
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
  if (indexed) {
    IndexAllAttributes();
  }
}

HRESULT VEKLightXmlElement::AddChild(VEKLightXmlElement& child) {
  VEKLightXmlElement* slot = ChildSlot();
  try {
    new (slot) VEKLightXmlElement(child);
  } catch (...) {
    ReleaseSlot();
    throw;
  }
  ++children_.count;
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
  return static_cast<int>(children_.count);
}

const VEKLightXmlElement* VEKLightXmlElement::GetChild(int i) const {
  if (i < 0 || static_cast<std::uint32_t>(i) >= children_.count) {
    return nullptr;
  }
  return &At(children_, static_cast<std::uint32_t>(i));
}

// A position is the index of the child it names, plus one so that it is never null.
ChildPosition VEKLightXmlElement::GetFirstChildPosition() const {
  if (children_.count == 0) {
    return nullptr;
  }
  return reinterpret_cast<ChildPosition>(std::uintptr_t{1}); // NOLINT(performance-no-int-to-ptr)
}

VEKLightXmlElementItf* VEKLightXmlElement::GetNextChild(ChildPosition& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position);
  if (index == 0 || index > children_.count) {
    position = nullptr;
    return nullptr;
  }
  position = index < children_.count
                 ? reinterpret_cast<ChildPosition>(index + 1) // NOLINT(performance-no-int-to-ptr)
                 : nullptr;
  return &At(children_, static_cast<std::uint32_t>(index - 1));
}

const VEKUnicodeString& VEKLightXmlElement::GetTagName() const {
  return tagName_;
}

const VEKUnicodeString& VEKLightXmlElement::GetAttribute(const VEKUnicodeString& name) const {
  const std::uint32_t i = FindAttribute(name);
  return i < attributeCount_ ? attributes_[i].value : VEKEmptyString();
}
