// SPDX-License-Identifier: MIT
// The writable XML element.
#ifndef VEK_LIGHT_XML_ELEMENT_H
#define VEK_LIGHT_XML_ELEMENT_H

#include "VEKLightXmlElementItf.h"
#include "VEKPlatformExport.h"
#include "VEKResult.h"
#include "VEKUnicodeString.h"

#include <cstdint>
#include <utility>
#include <vector>

// An element that is built by calls: a tag name, attributes in the order first set, and
// children. It can be read back through VEKLightXmlElementItf. Allocation failure surfaces as
// std::bad_alloc and leaves the element as it was.
class VEKPLATFORM_API VEKLightXmlElement : public VEKLightXmlElementItf {
public:
  // An element with no tag name, no attributes and no children.
  VEKLightXmlElement();
  // Copies or moves the tag name, the attributes and the children of `other`; a failed copy
  // assignment changes nothing.
  VEKLightXmlElement(const VEKLightXmlElement& other);
  VEKLightXmlElement(VEKLightXmlElement&& other) noexcept;
  VEKLightXmlElement& operator=(const VEKLightXmlElement& other);
  VEKLightXmlElement& operator=(VEKLightXmlElement&& other) noexcept;
  ~VEKLightXmlElement() override;

  // Sets the tag name; gives S_OK.
  virtual HRESULT SetTagName(const VEKUnicodeString& name);
  // Adds the attribute at the end, or replaces the value of the attribute of that name where it
  // stands; gives S_OK.
  virtual HRESULT SetAttribute(const VEKUnicodeString& attributeName,
                               const VEKUnicodeString& value);
  // Appends a copy of `child` (its derived parts, if any, are not copied); gives S_OK.
  virtual HRESULT AddChild(VEKLightXmlElement& child);

  // Number of attributes.
  int GetAttributeCount() const;
  // Name of attribute `i`, in the order first set; an empty text when `i` is out of range.
  const VEKUnicodeString& GetAttributeName(int i) const;
  // Value of attribute `i`; an empty text when `i` is out of range.
  const VEKUnicodeString& GetAttributeValue(int i) const;
  // Number of children.
  int GetChildCount() const;
  // Child `i`, in the order added; null when `i` is out of range.
  const VEKLightXmlElement* GetChild(int i) const;

  ChildPosition GetFirstChildPosition() const override;
  VEKLightXmlElementItf* GetNextChild(ChildPosition& position) const override;
  const VEKUnicodeString& GetTagName() const override;
  const VEKUnicodeString& GetAttribute(const VEKUnicodeString& attributeName) const override;

private:
  struct Attribute {
    VEKUnicodeString name;
    VEKUnicodeString value;
  };
  // Attributes held inside the element; more move to one heap block, doubled as it fills (the
  // members of a VEKSmallVector).
  static constexpr std::uint32_t INLINE_ATTRIBUTES_S = 4;
  // A block of more attributes than this also holds a hash index of their names, after them,
  // so that setting n attributes takes time in n, not n squared; fewer are searched in order.
  // A block is indexed exactly when the element has more than this many attributes.
  static constexpr std::uint32_t INDEXED_ABOVE_S = 16;

  // The members below as the platform's storage kit sees them (VEKLightXmlElement.cpp): the
  // attributes as a small vector, the children as stable blocks.
  struct Storage;

  // Copies the attributes of `other` into this element, which has none; on a throw it has none.
  VEKPLATFORM_LOCAL void CopyAttributes(const VEKLightXmlElement& other);
  // Index of the attribute named `name`, or attributeCount_ when there is none.
  VEKPLATFORM_LOCAL std::uint32_t FindAttribute(const VEKUnicodeString& name) const noexcept;
  // The hash index of an indexed block: slots of attribute index + 1, 0 for an empty slot.
  VEKPLATFORM_LOCAL std::uint32_t* IndexSlots() const noexcept;
  // Enters attribute `i` in the index.
  VEKPLATFORM_LOCAL void IndexAttribute(std::uint32_t i) noexcept;
  // Builds the index of the attributes afresh.
  VEKPLATFORM_LOCAL void IndexAllAttributes() noexcept;
  // SetAttribute on an indexed block.
  [[gnu::noinline]] VEKPLATFORM_LOCAL void SetIndexed(const VEKUnicodeString& attributeName,
                                                      const VEKUnicodeString& value);

  // Children, in blocks that never move once made, so that adding a child copies no other: block
  // k holds 2^k children up to 256 a block (the table of a VEKStableBlocks).
  struct Children {
    VEKLightXmlElement* first = nullptr;   // block 0
    std::vector<VEKLightXmlElement*> more; // blocks 1, 2 ...
    std::uint32_t count = 0;
  };

  // Appends a copy of `source`'s tag name and attributes, without its children.
  VEKPLATFORM_LOCAL VEKLightXmlElement& AddShallowCopy(const VEKLightXmlElement& source);
  // Copies the descendants of `other` into this element, which has no children, one level at a
  // time without recursion.
  VEKPLATFORM_LOCAL void CopyChildren(const VEKLightXmlElement& other);
  // Destroys the descendants without recursion, so that a deep tree cannot exhaust the stack.
  VEKPLATFORM_LOCAL void DestroyChildren() noexcept;

  // The members are part of the installed header's ABI: their types, order and sizes stay.
  VEKUnicodeString tagName_;
  Attribute* attributes_; // the inline storage or a heap block
  std::uint32_t attributeCount_ = 0;
  std::uint32_t attributeCapacity_ = INLINE_ATTRIBUTES_S;
  alignas(Attribute) unsigned char inlineStorage_[INLINE_ATTRIBUTES_S * sizeof(Attribute)];
  Children children_;
};

#endif
