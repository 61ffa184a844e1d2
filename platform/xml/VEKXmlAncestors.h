// SPDX-License-Identifier: MIT
// The stream reader's open ancestors: the open elements outside every element handed out, kept
// compactly (a record of 48 bytes each, their attributes on one stack or, past 256, in a vector of
// their own), and made into elements only when asked for, so that a deep document costs a few dozen
// bytes a level.
#ifndef VEK_XML_ANCESTORS_H
#define VEK_XML_ANCESTORS_H

#include "VEKLightXmlParsedElement.h"
#include "VEKStableBlocks.h"
#include "VEKXmlTree.h"
#include "VEKXmlTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VEKXmlAncestors {
public:
  VEKXmlAncestors() = default;
  ~VEKXmlAncestors();
  VEKXmlAncestors(const VEKXmlAncestors&) = delete;
  VEKXmlAncestors& operator=(const VEKXmlAncestors&) = delete;

  // Opens an ancestor of `tag` at `place` with the attributes `views` (copied), and gives it as
  // an element, valid until the next Open, Close or Clear. On std::bad_alloc nothing is opened.
  const VEKLightXmlParsedElement& Open(const VEKXmlName& tag, const VEKXmlPlace& place,
                                       const VEKXmlAttributeView* views, std::size_t count);
  // Closes the ancestor opened last, which exists.
  void Close() noexcept;
  // Closes every ancestor; the first blocks stay for reuse.
  void Clear() noexcept;
  // Keeps the names of the ancestors and of their attributes through the next sweep of `names`.
  void KeepNames(const VEKXmlNameTable& names) const;

  std::size_t GetCount() const { return records_.count; }
  // Ancestor `i` (the outermost first) as an element, made when asked for (72 bytes kept for
  // each index asked for) and valid until the ancestors change; null past the last, or when the
  // room to make it cannot be had.
  const VEKLightXmlParsedElement* Get(std::size_t i) const;

private:
  using Attribute = VEKLightXmlParsedElement::Attribute;
  // An open ancestor: its tag, its place, and where its attributes lie: on the stack (a run in
  // one block, after any items that padded the block before it, from `before`), or, when more
  // than a block holds, in long run number `first`.
  struct Record {
    const VEKXmlName* tag;
    VEKXmlPlace place;
    std::uint32_t before;
    std::uint32_t first;
    std::uint32_t count;
    bool longRun;
  };
  static constexpr std::uint32_t STACK_BLOCK_S = 256;
  using Records = VEKStableBlocks<Record, 16, 1024>;
  using ConstRecords = VEKStableBlocks<Record, 16, 1024, const VEKBlockTable<Record>>;
  using Attributes = VEKStableBlocks<Attribute, 16, STACK_BLOCK_S>;
  using ConstAttributes =
      VEKStableBlocks<Attribute, 16, STACK_BLOCK_S, const VEKBlockTable<Attribute>>;
  using Elements = VEKStableBlocks<VEKLightXmlParsedElement, 16, 1024>;

  // Makes `element` the element of `record`.
  void Fill(VEKLightXmlParsedElement& element, const Record& record) const;

  VEKBlockTable<Record> records_;
  VEKBlockTable<Attribute> attributes_;
  std::vector<std::vector<Attribute>> longRuns_; // of the ancestors with the most attributes
  VEKLightXmlParsedElement current_;             // the element Open gives
  // The elements Get has given, by index: made again at each call, so that what was given
  // stays valid while the ancestors do not change.
  mutable VEKBlockTable<VEKLightXmlParsedElement> shown_;
};

#endif
