// SPDX-License-Identifier: MIT
#include "VEKLightXmlDocument.h"
#include "VEKXmlTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The copies are elements of one tree with names of their own; a name met before is found
// through a small cache keyed by the original's name text, so that most copies look up no
// name in the table.
class VEKLightXmlElementCopiesImpl {
public:
  VEKLightXmlElementCopiesImpl()
      : names_(std::make_shared<VEKXmlNameTable>()), tree_(names_), cache_(CACHE_SIZE_S) {}

  const VEKLightXmlParsedElement& Add(const VEKLightXmlParsedElement& element);
  void Clear() { tree_.Clear(); }

private:
  static constexpr unsigned CACHE_BITS_S = 6;
  static constexpr std::size_t CACHE_SIZE_S = std::size_t{1} << CACHE_BITS_S;
  struct Cached {
    const VEKUnicodeString* original = nullptr; // the original's name text
    const VEKXmlName* name = nullptr;           // this table's name of the same text
  };
  // An element being copied: the original, its copy, the original's next child to copy and
  // the copy's last child so far.
  struct Frame {
    const VEKLightXmlParsedElement* original = nullptr;
    VEKLightXmlParsedElement* copy = nullptr;
    ChildPosition next = nullptr;
    VEKLightXmlParsedElement* last = nullptr;
  };

  // Opens a frame for `original`, copied as `copy`, whose first child is at `next`. Its members
  // are written one by one: a frame made aside and copied in reads back its halves as one,
  // which waits for the stores before it.
  void Push(const VEKLightXmlParsedElement& original, VEKLightXmlParsedElement* copy,
            ChildPosition next) {
    frames_.emplace_back();
    Frame& frame = frames_.back();
    frame.original = &original;
    frame.copy = copy;
    frame.next = next;
    frame.last = nullptr;
  }
  const VEKXmlName& Name(const VEKUnicodeString& original);
  VEKLightXmlParsedElement* CopyOne(const VEKLightXmlParsedElement& original,
                                    VEKLightXmlParsedElement* parent,
                                    VEKLightXmlParsedElement*& last);

  std::shared_ptr<VEKXmlNameTable> names_;
  VEKXmlTree tree_;
  std::vector<Cached> cache_;
  std::vector<Frame> frames_;
};

const VEKXmlName& VEKLightXmlElementCopiesImpl::Name(const VEKUnicodeString& original) {
  // The names lie a few dozen bytes apart: a multiplicative hash spreads them over the cache.
  const auto address = reinterpret_cast<std::uintptr_t>(&original);
  Cached& cached = cache_[static_cast<std::size_t>(((address >> 3) * 0x9E3779B97F4A7C15ull) >>
                                                   (64 - CACHE_BITS_S))];
  // The original's text is compared as well as its address: an address can come back for
  // another name once the original's document has gone.
  if (cached.original != &original || cached.name->text != original) {
    cached.name = names_->Intern(original.ToUtf8(), original.GetSizeInBytes());
    cached.original = &original;
  }
  return *cached.name;
}

VEKLightXmlParsedElement*
VEKLightXmlElementCopiesImpl::CopyOne(const VEKLightXmlParsedElement& original,
                                      VEKLightXmlParsedElement* parent,
                                      VEKLightXmlParsedElement*& last) {
  VEKXmlPlace place;
  place.offset = original.GetOffset() > 0 ? original.GetOffset() - 1 : 0; // back to the '<'
  place.line = original.GetLine();
  place.column = original.GetColumn();
  return tree_.AddMade(
      Name(original.GetTagName()), place, static_cast<std::size_t>(original.GetAttributeCount()),
      [this, &original](std::size_t i) {
        const int at = static_cast<int>(i);
        return VEKLightXmlParsedElement::Attribute{&Name(original.GetAttributeName(at)).text,
                                                   original.GetAttributeValue(at)};
      },
      parent, last);
}

const VEKLightXmlParsedElement&
VEKLightXmlElementCopiesImpl::Add(const VEKLightXmlParsedElement& element) {
  // Depth first without recursion, so that a deep subtree cannot exhaust the stack.
  VEKLightXmlParsedElement* none = nullptr;
  VEKLightXmlParsedElement* root = CopyOne(element, nullptr, none);
  // An element without children, most of them, needs no frame.
  ChildPosition next = element.GetFirstChildPosition();
  if (next == nullptr) {
    return *root;
  }
  frames_.clear();
  Push(element, root, next);
  while (!frames_.empty()) {
    Frame& top = frames_.back();
    if (top.next == nullptr) {
      frames_.pop_back();
      continue;
    }
    const auto* child =
        static_cast<const VEKLightXmlParsedElement*>(top.original->GetNextChild(top.next));
    VEKLightXmlParsedElement* copy = CopyOne(*child, top.copy, top.last);
    next = child->GetFirstChildPosition();
    if (next != nullptr) {
      Push(*child, copy, next);
    }
  }
  return *root;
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
