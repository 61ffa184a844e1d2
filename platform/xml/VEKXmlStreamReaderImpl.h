// SPDX-License-Identifier: MIT
// The stream reader's inside: the tokenizer's start and end tags made into the elements it hands
// out (built in the tree) and the open ancestors outside them.
#ifndef VEK_XML_STREAM_READER_IMPL_H
#define VEK_XML_STREAM_READER_IMPL_H

#include "VEKLightXmlParsedElement.h"
#include "VEKResult.h"
#include "VEKXmlAncestors.h"
#include "VEKXmlTokenizer.h"
#include "VEKXmlTree.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

// Chooses the elements handed out (the stream reader's Selector).
using VEKXmlSelector = bool (*)(void* context, const VEKLightXmlParsedElement& element,
                                std::size_t depth);

class VEKXmlStreamReaderImpl {
public:
  // Reads `chunk` bytes at a time unless SetChunkSize says otherwise.
  explicit VEKXmlStreamReaderImpl(std::size_t chunk) : chunk_(chunk) {}

  HRESULT OpenFile(const char* path);
  HRESULT OpenStream(std::FILE* file);
  HRESULT OpenText(const char* text, std::size_t size);
  void SetDepth(std::size_t depth);
  void SetSelector(VEKXmlSelector selector, void* context);
  // At least 1 (the caller bounds it above).
  void SetChunkSize(std::size_t size);
  HRESULT Next(const VEKLightXmlParsedElement*& element);

  std::size_t GetAncestorCount() const { return ancestors_.GetCount(); }
  const VEKLightXmlParsedElement* GetAncestor(std::size_t i) const { return ancestors_.Get(i); }
  std::uint64_t GetElementEnd() const { return elementEnd_; }
  bool IsTranscoded() const { return tokenizer_.Input().Decoder().IsTranscoded(); }
  std::uint64_t GetBytesRead() const { return source_.GetBytesRead(); }
  std::uint64_t GetTotalBytes() const { return source_.GetTotalBytes(); }
  const VEKUnicodeString& GetErrorMessage() const { return message_; }
  VEKXmlPlace GetErrorPlace() const { return place_; }
  VEKXmlError GetErrorCode() const { return error_; }
  std::uint64_t GetSkippedEntityCount() const { return tokenizer_.Input().SkippedCount(); }
  const VEKXmlSkippedEntity* GetSkippedEntity(std::size_t i) const {
    const auto& skipped = tokenizer_.Input().Skipped();
    return i < skipped.size() ? &skipped[i] : nullptr;
  }
  bool HasSourceFailed() const { return !source_.GetFailure().empty(); }

  // Keeps the elements handed out for the reader's whole read (the document's way), and hands
  // the tree over once the read has ended.
  void KeepTree() { keep_ = true; }
  std::unique_ptr<VEKXmlTree> TakeTree() { return std::move(tree_); }

private:
  enum class State { CLOSED, OPEN, ENDED, FAILED };
  struct Open {
    VEKLightXmlParsedElement* element;
    VEKLightXmlParsedElement* last; // its last child so far
  };

  // Starts a read of the source just opened; E_OUTOFMEMORY, with nothing open, when its room
  // cannot be had.
  HRESULT Start();
  void Begin();
  HRESULT Fail(VEKXmlError error, const char* message, const VEKXmlPlace& place);
  // Between the elements built: forgets the names no open ancestor holds, when they are many.
  void SweepNames();
  // The tokenizer's start tag: added to the element being built, begins one, or is an open
  // ancestor outside.
  void Started();
  // The tokenizer's end tag: true when it ends the element being built, which is `element`.
  bool Ended(const VEKLightXmlParsedElement*& element);

  VEKXmlSource source_;
  VEKXmlTokenizer tokenizer_;
  std::shared_ptr<VEKXmlNameTable> names_;
  std::unique_ptr<VEKXmlTree> tree_;
  State state_ = State::CLOSED;
  std::size_t depth_ = 1;
  VEKXmlSelector selector_ = nullptr;
  void* context_ = nullptr;
  std::size_t chunk_;
  bool keep_ = false;
  bool handedOut_ = false;
  VEKXmlAncestors ancestors_;
  std::vector<Open> chosen_; // the open elements of the element being built, itself first
  VEKUnicodeString message_;
  VEKXmlPlace place_;
  VEKXmlError error_ = VEKXmlError::NONE;
  std::uint64_t elementEnd_ = 0;
};

#endif
