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
  std::string_view bytes; // the text's bytes, set once the text is; empty for a free entry
  std::uint64_t mark = 0;
  bool transient = false;         // met in the document's content: a sweep may forget it
  mutable std::uint64_t kept = 0; // the sweep it is kept through
};

// The names a reader has met, each once. Names of the content may be forgotten by a sweep,
// so that a stream of ever new names does not grow the table without end: the stream reader
// sweeps, between the elements it hands out, once the transient names pass SWEEP_NAMES_S or
// their bytes SWEEP_BYTES_S (and twice what the last sweep kept), keeping those still held.
class VEKXmlNameTable {
public:
  static constexpr std::size_t SWEEP_NAMES_S = 16384;
  static constexpr std::size_t SWEEP_BYTES_S = std::size_t{1} << 20;

  // The one entry of the `size` bytes at `text`.
  VEKXmlName* Intern(const char* text, std::size_t size);
  // The entry of `text`, null when there is none.
  const VEKXmlName* Find(std::string_view text) const;
  // Names interned from now on are transient (the document's content) or stay for the table's
  // life (its declarations: the default).
  void SetTransient(bool transient) { transient_ = transient; }

  // True when the transient names are past the bounds above.
  bool WantsSweep() const { return transientNames_ > sweepNames_ || transientBytes_ > sweepBytes_; }
  // Keeps `name` through the next sweep.
  void Keep(const VEKXmlName& name) const { name.kept = sweeps_ + 1; }
  // Forgets every transient name not kept since the last sweep; their entries are reused.
  void Sweep();

private:
  std::deque<VEKXmlName> names_;
  std::vector<VEKXmlName*> free_; // entries a sweep emptied
  std::unordered_map<std::string_view, VEKXmlName*, VEKKeyedTextHash> index_;
  bool transient_ = false;
  std::size_t transientNames_ = 0;
  std::size_t transientBytes_ = 0;
  // Past these a sweep is due: the bounds above, or twice what the last sweep kept.
  std::size_t sweepNames_ = SWEEP_NAMES_S;
  std::size_t sweepBytes_ = SWEEP_BYTES_S;
  std::uint64_t sweeps_ = 0;
};

// An attribute as the tokenizer hands it over: its name and the bytes of its value.
struct VEKXmlAttributeView {
  VEKXmlAttributeView(const VEKXmlName* n, const char* v, std::size_t s)
      : name(n), value(v), size(s) {}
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
  // copies its values as they are. `make` is taken by value, so that what it holds stays in
  // registers while the values are stored.
  template <typename Make>
  VEKLightXmlParsedElement* AddMade(const VEKXmlName& tag, const VEKXmlPlace& place,
                                    std::size_t count, Make make, VEKLightXmlParsedElement* parent,
                                    VEKLightXmlParsedElement*& last);
  // Every element goes; the first blocks stay for reuse. Inline for the usual tree of an element
  // handed out: in the first blocks, and no value that owns a heap block.
  void Clear() {
    if (longValues_ == 0 && elements_.more.empty() && attributes_.more.empty() &&
        longRuns_.empty()) {
      elements_.count = 0; // the items' destructors do nothing
      attributes_.count = 0;
      return;
    }
    ClearAll();
  }

  using Attribute = VEKLightXmlParsedElement::Attribute;
  // The element of `tag` at `place` (its offset is the tag name's, one past '<') with the
  // `count` attributes at `attributes`, no children yet.
  static VEKLightXmlParsedElement Made(const VEKXmlName& tag, const VEKXmlPlace& place,
                                       const Attribute* attributes, std::size_t count) {
    return VEKLightXmlParsedElement(&tag.text, attributes, static_cast<std::uint32_t>(count),
                                    place.offset + 1, place.line, place.column);
  }
  // The attribute the tokenizer's `view` gives: its value copied by the string's inline way.
  static Attribute Made(const VEKXmlAttributeView& view) {
    return Attribute{&view.name->text,
                     VEKUnicodeString(view.value, view.size, VEKUnicodeString::Inline())};
  }
  // The `count` attributes made by `make(i)` in a vector of their own: an element's whose
  // attributes are more than a block holds (its attributes lie side by side).
  template <typename Make> static std::vector<Attribute> LongRun(std::size_t count, Make& make) {
    std::vector<Attribute> run;
    run.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      run.push_back(make(i));
    }
    return run;
  }

private:
  // Blocks of 128 elements and of 256 attributes (the attributes of one element lie side by
  // side); an element with more attributes than a block holds has a vector of its own.
  static constexpr std::uint32_t ELEMENT_BLOCK_S = 128;
  static constexpr std::uint32_t ATTRIBUTE_BLOCK_S = 256;
  using Elements = VEKStableBlocks<VEKLightXmlParsedElement, ELEMENT_BLOCK_S, ELEMENT_BLOCK_S>;
  using Attributes = VEKStableBlocks<Attribute, ATTRIBUTE_BLOCK_S, ATTRIBUTE_BLOCK_S>;
  // Ends the items' lives in the blocks, with a pass over them only when one owns a heap block.
  void Forget() noexcept;
  void ClearAll();

  std::shared_ptr<VEKXmlNameTable> names_;
  VEKBlockTable<VEKLightXmlParsedElement> elements_;
  VEKBlockTable<Attribute> attributes_;
  std::vector<std::vector<Attribute>> longRuns_;
  // Attributes in the blocks whose values are long texts, which alone own a heap block.
  std::size_t longValues_ = 0;
};

template <typename Make>
VEKLightXmlParsedElement*
VEKXmlTree::AddMade(const VEKXmlName& tag, const VEKXmlPlace& place, std::size_t count, Make make,
                    VEKLightXmlParsedElement* parent, VEKLightXmlParsedElement*& last) {
  const auto counted = [this, &make](std::size_t i) {
    Attribute attribute = make(i);
    longValues_ += attribute.value.GetSizeInBytes() > 23 ? 1 : 0;
    return attribute;
  };
  const Attribute* attributes = nullptr;
  if (count > ATTRIBUTE_BLOCK_S) {
    longRuns_.push_back(LongRun(count, counted));
    attributes = longRuns_.back().data();
  } else {
    attributes = Attributes(attributes_).AppendRun(static_cast<std::uint32_t>(count), counted);
  }
  VEKLightXmlParsedElement& element =
      Elements(elements_).AppendMade([&] { return Made(tag, place, attributes, count); });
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
