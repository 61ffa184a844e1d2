// SPDX-License-Identifier: MIT
#include "VEKLightXmlDocument.h"
#include "VEKTextCache.h"
#include "VEKXmlTree.h"

#include <cstddef>
#include <memory>
#include <vector>

// The copies are elements of one tree with names of their own; a name met before is found
// through a small cache keyed by the original's name text, so that most copies look up no
// name in the table.
class VEKLightXmlElementCopiesImpl {
public:
  VEKLightXmlElementCopiesImpl() : names_(std::make_shared<VEKXmlNameTable>()), tree_(names_) {
    names_->SetTransient(true); // forgotten by a sweep once no copy holds them
  }

  const VEKLightXmlParsedElement& Add(const VEKLightXmlParsedElement& element);
  // Once the names are many, those of the copies gone are forgotten with them, so that copies
  // of ever new names, made and cleared in turn, keep the table bounded.
  void Clear() {
    tree_.Clear();
    if (names_->WantsSweep()) {
      names_->Sweep();
      cache_.Clear();
    }
  }

private:
  using Element = VEKLightXmlParsedElement;
  // Where the copy of an element's children goes on once the subtree of one of them is done:
  // the original's next child, the copy's parent and its last child so far.
  struct Frame {
    const Element* next = nullptr;
    Element* parent = nullptr;
    Element* last = nullptr;
  };

  // Saves where the copy of `parent`'s children goes on, member by member: a frame made aside
  // and copied in reads back its halves as one, which waits for the stores before it.
  void Push(const Element* next, Element* parent, Element* last) {
    frames_.emplace_back();
    Frame& frame = frames_.back();
    frame.next = next;
    frame.parent = parent;
    frame.last = last;
  }
  // This table's name of the original's text: from the cache, or else from the table.
  const VEKXmlName& Name(const VEKUnicodeString& original) {
    const VEKXmlName* cached = cache_.Find(original);
    return cached != nullptr ? *cached : Intern(original);
  }
  // The table's name of a text the cache does not hold, put in the cache; out of line, so that
  // the cache's way stays short where it is inlined.
  [[gnu::noinline]] const VEKXmlName& Intern(const VEKUnicodeString& original);
  [[gnu::always_inline]] Element* CopyOne(const Element& original, Element* parent, Element*& last);

  std::shared_ptr<VEKXmlNameTable> names_;
  VEKXmlTree tree_;
  VEKTextCache<VEKXmlName, 8> cache_;
  std::vector<Frame> frames_;
};

const VEKXmlName& VEKLightXmlElementCopiesImpl::Intern(const VEKUnicodeString& original) {
  const VEKXmlName* name = names_->Intern(original.ToUtf8(), original.GetSizeInBytes());
  cache_.Put(original, name);
  return *name;
}

inline VEKLightXmlParsedElement*
VEKLightXmlElementCopiesImpl::CopyOne(const Element& original, Element* parent, Element*& last) {
  VEKXmlPlace place;
  place.offset = original.offset_ > 0 ? original.offset_ - 1 : 0; // back to the '<'
  place.line = original.line_;
  place.column = original.column_;
  const Element::Attribute* attributes = original.attributes_;
  return tree_.AddMade(
      Name(*original.tagName_), place, original.attributeCount_,
      [this, attributes](std::size_t i) {
        return Element::Attribute{&Name(*attributes[i].name).text, attributes[i].value};
      },
      parent, last);
}

const VEKLightXmlParsedElement&
VEKLightXmlElementCopiesImpl::Add(const VEKLightXmlParsedElement& element) {
  // Depth first without recursion, so that a deep subtree cannot exhaust the stack; only an
  // element with children of its own takes a frame.
  Element* none = nullptr;
  Element* root = CopyOne(element, nullptr, none);
  const Element* child = element.firstChild_;
  Element* parent = root;
  Element* last = nullptr;
  frames_.clear();
  for (;;) {
    if (child == nullptr) {
      if (frames_.empty()) {
        return *root;
      }
      const Frame& frame = frames_.back();
      child = frame.next;
      parent = frame.parent;
      last = frame.last;
      frames_.pop_back();
      continue;
    }
    Element* copy = CopyOne(*child, parent, last);
    if (child->firstChild_ != nullptr) {
      Push(child->nextSibling_, parent, last);
      parent = copy;
      last = nullptr;
      child = child->firstChild_;
    } else {
      child = child->nextSibling_;
    }
  }
}

VEKLightXmlElementCopies::VEKLightXmlElementCopies() : impl_(new VEKLightXmlElementCopiesImpl) {}
VEKLightXmlElementCopies::~VEKLightXmlElementCopies() = default;
VEKLightXmlElementCopies::VEKLightXmlElementCopies(VEKLightXmlElementCopies&& other) noexcept =
    default;
VEKLightXmlElementCopies&
VEKLightXmlElementCopies::operator=(VEKLightXmlElementCopies&& other) noexcept = default;

const VEKLightXmlParsedElement&
VEKLightXmlElementCopies::Add(const VEKLightXmlParsedElement& element) {
  if (!impl_) {
    impl_ = std::make_unique<VEKLightXmlElementCopiesImpl>();
  }
  return impl_->Add(element);
}

void VEKLightXmlElementCopies::Clear() {
  if (impl_) {
    impl_->Clear();
  }
}
