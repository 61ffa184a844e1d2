// SPDX-License-Identifier: MIT
#include "VEKLightXmlDocument.h"

#include "VEKXmlStreamReader.h"
#include "VEKXmlStreamReaderImpl.h"
#include "VEKXmlTree.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// Turns a whole text into an element tree and answers questions about that tree. A parse drives a
// local stream reader through exactly two reads, the root and then the epilog, and takes over the
// reader's tree only when both end as expected. The document passes its calls on to an
// implementation object that holds the tree, the root, the message and the place of the last
// parse. Elements belong to that tree, so a new parse ends the life of elements handed out before.
constexpr std::size_t SMALLEST_CHUNK_S = 4096;

} // namespace

// A parse is the stream reader's read of the text with the root handed out and its tree kept:
// the same checks, messages and places as a stream read, by construction.
class VEKLightXmlDocumentImpl {
public:
  HRESULT Parse(const char* text, std::size_t size);
  VEKLightXmlParsedElement* Root() const { return root_; }

  VEKUnicodeString message;
  VEKXmlPlace place;
  VEKXmlError error = VEKXmlError::NONE;
  std::vector<VEKXmlSkippedEntity> skipped; // the first kept of all the reads
  std::uint64_t skippedCount = 0;

private:
  void TakeSkipped(const VEKXmlStreamReaderImpl& reader);

  std::unique_ptr<VEKXmlTree> tree_;
  VEKLightXmlParsedElement* root_ = nullptr;
};

HRESULT VEKLightXmlDocumentImpl::Parse(const char* text, std::size_t size) {
  tree_.reset();
  root_ = nullptr;
  message = VEKUnicodeString();
  place = VEKXmlPlace();
  error = VEKXmlError::NONE;
  skipped.clear();
  skippedCount = 0;
  // The chunk buffer is a copy beside the caller's whole text: a sixteenth of it at most keeps
  // a small document's peak near its tree, while large ones keep the reader's own chunk.
  VEKXmlStreamReaderImpl reader(
      std::min(VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S, std::max(SMALLEST_CHUNK_S, size / 16)));
  reader.SetDepth(0);
  reader.KeepTree();
  if (reader.OpenText(text, size) == E_OUTOFMEMORY) {
    throw std::bad_alloc(); // a parse reports allocation failures as the rest of it does
  }
  const VEKLightXmlParsedElement* root = nullptr;
  HRESULT hr = reader.Next(root);
  TakeSkipped(reader);
  if (hr == S_OK) {
    const VEKLightXmlParsedElement* none = nullptr;
    hr = reader.Next(none); // the epilog: S_FALSE when well-formed
    TakeSkipped(reader);
  }
  if (hr != S_FALSE || root == nullptr) {
    message = reader.GetErrorMessage();
    place = reader.GetErrorPlace();
    error = reader.GetErrorCode();
    return E_FAIL;
  }
  tree_ = reader.TakeTree();
  root_ = const_cast<VEKLightXmlParsedElement*>(root);
  return S_OK;
}

void VEKLightXmlDocumentImpl::TakeSkipped(const VEKXmlStreamReaderImpl& reader) {
  for (std::size_t i = 0; skipped.size() < VEKXmlSkippedEntity::MAX_KEPT_S; ++i) {
    const VEKXmlSkippedEntity* entity = reader.GetSkippedEntity(i);
    if (entity == nullptr) {
      break;
    }
    skipped.push_back(*entity);
  }
  skippedCount += reader.GetSkippedEntityCount();
}

namespace {

// The search for a long name (a rare one), out of line so that the short names' search saves no
// registers.
template <typename Attribute>
[[gnu::noinline]] const VEKUnicodeString& VEKFindAttributeOfLongName(const Attribute* attribute,
                                                                     const Attribute* end,
                                                                     const VEKUnicodeString& name) {
  for (; attribute != end; ++attribute) {
    if (*attribute->name == name) {
      return attribute->value;
    }
  }
  return VEKEmptyString();
}

} // namespace

ChildPosition VEKLightXmlParsedElement::GetFirstChildPosition() const {
  // A position is the child's pointer itself, and null means that no child is left.
  return reinterpret_cast<ChildPosition>(firstChild_);
}

VEKLightXmlElementItf* VEKLightXmlParsedElement::GetNextChild(ChildPosition& position) const {
  auto* child = reinterpret_cast<VEKLightXmlParsedElement*>(position);
  if (child != nullptr) {
    // The position steps on before the child is returned. At the end it stays null and the call
    // gives null, which ends a caller's loop.
    position = reinterpret_cast<ChildPosition>(child->nextSibling_);
  }
  return child;
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetTagName() const {
  return *tagName_;
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttribute(const VEKUnicodeString& name) const {
  const Attribute* attribute = attributes_;
  const Attribute* const end = attributes_ + attributeCount_;
  if (name.IsShort()) {
    // The string's comparison with the short name's words held in registers: the last word (size
    // and tail) first, which a name of another size, or a long one (its mark is no size), fails.
    const std::uint64_t tail = VEKUnicodeString::LoadWord(name.raw_ + 16);
    const std::uint64_t head = VEKUnicodeString::LoadWord(name.raw_);
    const std::uint64_t middle = VEKUnicodeString::LoadWord(name.raw_ + 8);
    for (; attribute != end; ++attribute) {
      const char* other = attribute->name->raw_;
      if (VEKUnicodeString::LoadWord(other + 16) == tail &&
          VEKUnicodeString::LoadWord(other) == head &&
          VEKUnicodeString::LoadWord(other + 8) == middle) {
        return attribute->value;
      }
    }
    return VEKEmptyString();
  }
  return VEKFindAttributeOfLongName(attribute, end, name);
}

int VEKLightXmlParsedElement::GetAttributeCount() const {
  return static_cast<int>(attributeCount_);
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttributeName(int i) const {
  return (i >= 0 && static_cast<std::uint32_t>(i) < attributeCount_) ? *attributes_[i].name
                                                                     : VEKEmptyString();
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttributeValue(int i) const {
  return (i >= 0 && static_cast<std::uint32_t>(i) < attributeCount_) ? attributes_[i].value
                                                                     : VEKEmptyString();
}

VEKLightXmlDocument::VEKLightXmlDocument() : impl_(new VEKLightXmlDocumentImpl) {}
VEKLightXmlDocument::~VEKLightXmlDocument() = default;
VEKLightXmlDocument::VEKLightXmlDocument(VEKLightXmlDocument&& other) noexcept = default;
VEKLightXmlDocument& VEKLightXmlDocument::operator=(VEKLightXmlDocument&& other) noexcept = default;

HRESULT VEKLightXmlDocument::Parse(const char* text, std::size_t size) {
  if (text == nullptr && size != 0) {
    return E_INVALIDARG;
  }
  // A document that was moved from has no implementation object; parsing makes a new one, and the
  // getters below answer with empty results until then.
  if (!impl_) {
    impl_ = std::make_unique<VEKLightXmlDocumentImpl>();
  }
  return impl_->Parse(text == nullptr ? "" : text, size);
}

HRESULT VEKLightXmlDocument::Parse(const VEKUnicodeString& text) {
  return Parse(text.ToUtf8(), text.GetSizeInBytes());
}

VEKLightXmlParsedElement* VEKLightXmlDocument::GetRoot() const {
  return impl_ ? impl_->Root() : nullptr;
}

const VEKUnicodeString& VEKLightXmlDocument::GetErrorMessage() const {
  return impl_ ? impl_->message : VEKEmptyString();
}

std::size_t VEKLightXmlDocument::GetErrorOffset() const {
  return impl_ ? static_cast<std::size_t>(impl_->place.offset) : 0;
}

VEKXmlPlace VEKLightXmlDocument::GetErrorPlace() const {
  return impl_ ? impl_->place : VEKXmlPlace();
}

std::uint64_t VEKLightXmlDocument::GetSkippedEntityCount() const {
  return impl_ ? impl_->skippedCount : 0;
}

const VEKXmlSkippedEntity* VEKLightXmlDocument::GetSkippedEntity(std::size_t i) const {
  return impl_ && i < impl_->skipped.size() ? &impl_->skipped[i] : nullptr;
}

VEKXmlError VEKLightXmlDocument::GetErrorCode() const {
  return impl_ ? impl_->error : VEKXmlError::NONE;
}
