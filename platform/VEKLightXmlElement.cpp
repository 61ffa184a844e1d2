// SPDX-License-Identifier: MIT
#include "VEKLightXmlElement.h"

#include "VEKKeyedHash.h"
#include "VEKSmallVector.h"
#include "VEKStableBlocks.h"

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

// The keyed hash of a name: names chosen to share a slot cannot be known beforehand.
std::size_t HashName(const VEKUnicodeString& name) {
  return static_cast<std::size_t>(VEKKeyedHash(name.ToUtf8(), name.GetSizeInBytes()));
}

} // namespace

// The element's members as the storage kit sees them.
struct VEKLightXmlElement::Storage {
  // Doubling up to INDEXED_ABOVE_S, then past it, so that a block has its index exactly when the
  // element has more than that many attributes.
  struct AttributeGrowth {
    static std::uint32_t Grown(std::uint32_t capacity) {
      return capacity < INDEXED_ABOVE_S ? std::min(2 * capacity, INDEXED_ABOVE_S) : 2 * capacity;
    }
    static std::size_t TailBytes(std::uint32_t capacity) {
      return capacity > INDEXED_ABOVE_S ? IndexSize(capacity) * sizeof(std::uint32_t) : 0;
    }
  };
  using Attributes = VEKSmallVector<Attribute, INLINE_ATTRIBUTES_S, AttributeGrowth>;
  // Blocks 0 to 7 hold 1, 2, 4 ... 128 children, every later block 256, a size that malloc
  // serves from its heap and reuses.
  template <typename Table> using Blocks = VEKStableBlocks<VEKLightXmlElement, 1, 256, Table>;

  static Attribute* InlineAttributes(VEKLightXmlElement& element) noexcept {
    return std::launder(reinterpret_cast<Attribute*>(element.inlineStorage_));
  }
  static Attributes AttributesOf(VEKLightXmlElement& element) noexcept {
    return Attributes(element.attributes_, element.attributeCount_, element.attributeCapacity_,
                      InlineAttributes(element));
  }
  template <typename Table> static Blocks<Table> ChildrenIn(Table& children) noexcept {
    return Blocks<Table>(children);
  }
};

// The installed layout, which the kit's views work over.
static_assert(sizeof(VEKUnicodeString) == 24, "the string's layout is fixed");
static_assert(sizeof(VEKLightXmlElement) == 280, "the element's layout is fixed");

void VEKLightXmlElement::CopyAttributes(const VEKLightXmlElement& other) {
  Storage::AttributesOf(*this).CopyFrom(other.attributes_, other.attributeCount_);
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

VEKLightXmlElement& VEKLightXmlElement::AddShallowCopy(const VEKLightXmlElement& source) {
  auto children = Storage::ChildrenIn(children_);
  VEKLightXmlElement& copy = children.AppendMade([] { return VEKLightXmlElement(); });
  try {
    copy.tagName_ = source.tagName_;
    copy.CopyAttributes(source);
  } catch (...) {
    children.PopBack();
    throw;
  }
  return copy;
}

// Copies the descendants one level at a time from a list of pending elements, without
// recursion; a flat tree needs no list.
void VEKLightXmlElement::CopyChildren(const VEKLightXmlElement& other) {
  std::vector<std::pair<const VEKLightXmlElement*, VEKLightXmlElement*>> pending;
  const VEKLightXmlElement* source = &other;
  VEKLightXmlElement* target = this;
  for (;;) {
    Storage::ChildrenIn(source->children_).ForEach([&](const VEKLightXmlElement& child) {
      VEKLightXmlElement& copy = target->AddShallowCopy(child);
      if (child.children_.count != 0) {
        pending.emplace_back(&child, &copy);
      }
    });
    if (pending.empty()) {
      return;
    }
    source = pending.back().first;
    target = pending.back().second;
    pending.pop_back();
  }
}

// Each child's own children are detached to a list before the child goes, so that no
// destructor recurses; children without children of their own, the common case, need no list.
void VEKLightXmlElement::DestroyChildren() noexcept {
  if (children_.first == nullptr) {
    return;
  }
  std::vector<Children> detached;
  const auto detach = [&detached](VEKLightXmlElement& child) {
    if (child.children_.first != nullptr) {
      try {
        detached.push_back(std::move(child.children_));
        child.children_ = Children();
      } catch (...) {
        // Out of memory for the list: this child's descendants go by recursion.
      }
    }
  };
  Storage::ChildrenIn(children_).FreeEach(detach);
  while (!detached.empty()) {
    Children current = std::move(detached.back());
    detached.pop_back();
    Storage::ChildrenIn(current).FreeEach(detach);
  }
}

VEKLightXmlElement::VEKLightXmlElement() : attributes_(Storage::InlineAttributes(*this)) {}

VEKLightXmlElement::VEKLightXmlElement(const VEKLightXmlElement& other)
    : VEKLightXmlElementItf(other), tagName_(other.tagName_),
      attributes_(Storage::InlineAttributes(*this)) {
  CopyAttributes(other);
  if (other.children_.count == 0) {
    return;
  }
  try {
    CopyChildren(other);
  } catch (...) {
    // Neither the attributes nor the children have a destructor of their own.
    Storage::AttributesOf(*this).Clear();
    DestroyChildren();
    throw;
  }
}

VEKLightXmlElement::VEKLightXmlElement(VEKLightXmlElement&& other) noexcept
    : VEKLightXmlElementItf(other), tagName_(std::move(other.tagName_)),
      attributes_(Storage::InlineAttributes(*this)), children_(std::move(other.children_)) {
  other.children_ = Children();
  Storage::Attributes taken = Storage::AttributesOf(other);
  Storage::AttributesOf(*this).TakeFrom(taken);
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
    Storage::Attributes attributes = Storage::AttributesOf(*this);
    Storage::Attributes takenAttributes = Storage::AttributesOf(taken);
    attributes.Clear();
    attributes.TakeFrom(takenAttributes);
    DestroyChildren();
    children_ = std::move(taken.children_);
    taken.children_ = Children();
  }
  return *this;
}

VEKLightXmlElement::~VEKLightXmlElement() {
  Storage::AttributesOf(*this).Clear();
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
  // The texts may be this element's own: the kit copies them before the attributes move.
  Storage::AttributesOf(*this).AppendMade([&] { return Attribute{attributeName, value}; });
  if (attributeCount_ > INDEXED_ABOVE_S) {
    IndexAllAttributes(); // the block has just grown past INDEXED_ABOVE_S
  }
  return S_OK;
}

void VEKLightXmlElement::SetIndexed(const VEKUnicodeString& attributeName,
                                    const VEKUnicodeString& value) {
  const std::uint32_t i = FindAttribute(attributeName);
  if (i != attributeCount_) {
    attributes_[i].value = value;
    return;
  }
  const std::uint32_t capacity = attributeCapacity_;
  Storage::AttributesOf(*this).AppendMade([&] { return Attribute{attributeName, value}; });
  if (attributeCapacity_ == capacity) {
    IndexAttribute(attributeCount_ - 1);
  } else {
    IndexAllAttributes();
  }
}

HRESULT VEKLightXmlElement::AddChild(VEKLightXmlElement& child) {
  Storage::ChildrenIn(children_).Append(child);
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
  return &Storage::ChildrenIn(children_)[static_cast<std::uint32_t>(i)];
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
  return &Storage::ChildrenIn(children_)[static_cast<std::uint32_t>(index - 1)];
}

const VEKUnicodeString& VEKLightXmlElement::GetTagName() const {
  return tagName_;
}

const VEKUnicodeString& VEKLightXmlElement::GetAttribute(const VEKUnicodeString& name) const {
  const std::uint32_t i = FindAttribute(name);
  return i < attributeCount_ ? attributes_[i].value : VEKEmptyString();
}
