// SPDX-License-Identifier: MIT
// The parsed tree's storage: elements and attributes in blocks that never move (the platform's
// VEKStableBlocks), names kept once in a table that the tree and its reader share.
#ifndef VEK_XML_TREE_H
#define VEK_XML_TREE_H

#include "VEKKeyedHash.h"
#include "VEKLightXmlParsedElement.h"
#include "VEKStableBlocks.h"
#include "VEKUnicodeString.h"
#include "VEKXmlTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

// A name as the reader keeps it: its text, once for all its uses, its bytes at hand for the
// tokenizer's compares (the text's own accessors test its storage each time), and the mark of
// the last start tag that gave an attribute of this name (duplicates are found in one pass).
struct VEKXmlName {
  VEKUnicodeString text;
  std::string_view bytes; // the text's bytes, set once the text is
  std::uint64_t mark = 0;
};

class VEKXmlNameTable {
public:
  // The one entry of the `size` bytes at `text`.
  VEKXmlName* Intern(const char* text, std::size_t size);

private:
  std::deque<VEKXmlName> names_;
  std::unordered_map<std::string_view, VEKXmlName*, VEKKeyedTextHash> index_;
};

// An attribute as the tokenizer hands it over: its name and the bytes of its value.
struct VEKXmlAttributeView {
  const VEKXmlName* name;
  const char* value;
  std::size_t size;
};

class VEKXmlTree {
public:
  explicit VEKXmlTree(std::shared_ptr<VEKXmlNameTable> names) : names_(std::move(names)) {}
  ~VEKXmlTree();
  VEKXmlTree(const VEKXmlTree&) = delete;
  VEKXmlTree& operator=(const VEKXmlTree&) = delete;

  // A new element, last child of `parent` after `last` (updated; no parent: a top element).
  VEKLightXmlParsedElement* Add(const VEKXmlName& tag, const VEKXmlPlace& place,
                                const VEKXmlAttributeView* views, std::size_t count,
                                VEKLightXmlParsedElement* parent, VEKLightXmlParsedElement*& last);
  // The same, with attribute i made by `make(i)` (an Attribute): a copy of a parsed element
  // copies its values as they are.
  template <typename Make>
  VEKLightXmlParsedElement*
  AddMade(const VEKXmlName& tag, const VEKXmlPlace& place, std::size_t count, Make&& make,
          VEKLightXmlParsedElement* parent, VEKLightXmlParsedElement*& last);
  // Every element goes; the first blocks stay for reuse.
  void Clear();

  // Sets the place and tag of `element`, whose attributes are `attributes`.
  static void Fill(VEKLightXmlParsedElement& element, const VEKXmlName& tag,
                   const VEKXmlPlace& place, const VEKLightXmlParsedElement::Attribute* attributes,
                   std::size_t count);

private:
  using Attribute = VEKLightXmlParsedElement::Attribute;
  // Blocks of 128 elements and of 256 attributes (the attributes of one element lie side by
  // side); an element with more attributes than a block holds has a vector of its own.
  static constexpr std::uint32_t ELEMENT_BLOCK_S = 128;
  static constexpr std::uint32_t ATTRIBUTE_BLOCK_S = 256;
  using Elements = VEKStableBlocks<VEKLightXmlParsedElement, ELEMENT_BLOCK_S, ELEMENT_BLOCK_S>;
  using Attributes = VEKStableBlocks<Attribute, ATTRIBUTE_BLOCK_S, ATTRIBUTE_BLOCK_S>;
  // Ends the items' lives in the blocks, with a pass over them only when one owns a heap block.
  void Forget() noexcept;

  std::shared_ptr<VEKXmlNameTable> names_;
  VEKBlockTable<VEKLightXmlParsedElement> elements_;
  VEKBlockTable<Attribute> attributes_;
  std::vector<std::vector<Attribute>> longRuns_;
  // Attributes in the blocks whose values are long texts, which alone own a heap block.
  std::size_t longValues_ = 0;
};

template <typename Make>
VEKLightXmlParsedElement*
VEKXmlTree::AddMade(const VEKXmlName& tag, const VEKXmlPlace& place, std::size_t count, Make&& make,
                    VEKLightXmlParsedElement* parent, VEKLightXmlParsedElement*& last) {
  const auto counted = [this, &make](std::size_t i) {
    Attribute attribute = make(i);
    longValues_ += attribute.value.GetSizeInBytes() > 23 ? 1 : 0;
    return attribute;
  };
  const Attribute* attributes = nullptr;
  if (count > ATTRIBUTE_BLOCK_S) {
    std::vector<Attribute> run;
    run.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      run.push_back(counted(i));
    }
    longRuns_.push_back(std::move(run));
    attributes = longRuns_.back().data();
  } else {
    attributes = Attributes(attributes_).AppendRun(static_cast<std::uint32_t>(count), counted);
  }
  VEKLightXmlParsedElement& element =
      Elements(elements_).AppendMade([] { return VEKLightXmlParsedElement(); });
  Fill(element, tag, place, attributes, count);
  if (parent != nullptr) {
    if (last == nullptr) {
      parent->firstChild_ = &element;
    } else {
      last->nextSibling_ = &element;
    }
  }
  last = &element;
  return &element;
}

#endif
