// SPDX-License-Identifier: MIT
#include "VEKXmlStreamReader.h"

#include "VEKXmlStreamReaderImpl.h"

#include <algorithm>

// The reader is a thin shell that passes its calls on to one heap-allocated implementation. Calls
// that open, configure or step create it again if a move took it away, while the const getters
// answer with defaults instead.
VEKXmlStreamReader::VEKXmlStreamReader()
    : impl_(std::make_unique<VEKXmlStreamReaderImpl>(DEFAULT_CHUNK_SIZE_S)) {}
// Defaulted here, where the implementation class is complete, as its destruction requires.
VEKXmlStreamReader::~VEKXmlStreamReader() = default;
// Only the pointer changes hands. The implementation keeps its address, which matters because its
// tokenizer holds a pointer to the source inside it.
VEKXmlStreamReader::VEKXmlStreamReader(VEKXmlStreamReader&& other) noexcept = default;
VEKXmlStreamReader& VEKXmlStreamReader::operator=(VEKXmlStreamReader&& other) noexcept = default;

// A moved-from reader has no inside: its getters give what a new reader's do, and it makes a new
// inside when it is used again.
#define VEK_READER_IMPL                                                                            \
  (impl_ ? *impl_ : *(impl_ = std::make_unique<VEKXmlStreamReaderImpl>(DEFAULT_CHUNK_SIZE_S)))

HRESULT VEKXmlStreamReader::OpenFile(const char* path) {
  return VEK_READER_IMPL.OpenFile(path);
}

HRESULT VEKXmlStreamReader::OpenStream(std::FILE* file) {
  return VEK_READER_IMPL.OpenStream(file);
}

// A null `text` is accepted when `size` is 0 and read as an empty document.
HRESULT VEKXmlStreamReader::OpenText(const char* text, std::size_t size) {
  return VEK_READER_IMPL.OpenText(text, size);
}

// Also drops any selector, so the later of SetDepth and SetSelector decides. A null selector
// brings back the depth set last.
void VEKXmlStreamReader::SetDepth(std::size_t depth) {
  VEK_READER_IMPL.SetDepth(depth);
}

void VEKXmlStreamReader::SetSelector(Selector selector, void* context) {
  VEK_READER_IMPL.SetSelector(selector, context);
}

void VEKXmlStreamReader::SetChunkSize(std::size_t size) {
  // The upper bound is applied here, the lower one in the implementation, where 0 becomes 1. A
  // document already open takes the new size too.
  VEK_READER_IMPL.SetChunkSize(std::min(size, MAX_CHUNK_SIZE_S));
}

// Unless elements are being kept, the one handed out before is cleared when this call starts.
// Running out of memory is recorded as the error and then thrown on, whereas the Open calls return
// E_OUTOFMEMORY.
HRESULT VEKXmlStreamReader::Next(const VEKLightXmlParsedElement*& element) {
  return VEK_READER_IMPL.Next(element);
}

std::size_t VEKXmlStreamReader::GetAncestorCount() const {
  return impl_ ? impl_->GetAncestorCount() : 0;
}

const VEKLightXmlParsedElement* VEKXmlStreamReader::GetAncestor(std::size_t i) const {
  return impl_ ? impl_->GetAncestor(i) : nullptr;
}

// Counted in the decoded text of the document. For an element that came from an entity, it lies
// past the outermost reference.
std::uint64_t VEKXmlStreamReader::GetElementEnd() const {
  return impl_ ? impl_->GetElementEnd() : 0;
}

bool VEKXmlStreamReader::IsTranscoded() const {
  return impl_ && impl_->IsTranscoded();
}

std::uint64_t VEKXmlStreamReader::GetBytesRead() const {
  return impl_ ? impl_->GetBytesRead() : 0;
}

std::uint64_t VEKXmlStreamReader::GetTotalBytes() const {
  return impl_ ? impl_->GetTotalBytes() : 0;
}

const VEKUnicodeString& VEKXmlStreamReader::GetErrorMessage() const {
  return impl_ ? impl_->GetErrorMessage() : VEKEmptyString();
}

VEKXmlPlace VEKXmlStreamReader::GetErrorPlace() const {
  return impl_ ? impl_->GetErrorPlace() : VEKXmlPlace();
}

bool VEKXmlStreamReader::HasSourceFailed() const {
  return impl_ && impl_->HasSourceFailed();
}

// Next forgets earlier skipped references when it starts, so these must be read before the
// following call.
std::uint64_t VEKXmlStreamReader::GetSkippedEntityCount() const {
  return impl_ ? impl_->GetSkippedEntityCount() : 0;
}

const VEKXmlSkippedEntity* VEKXmlStreamReader::GetSkippedEntity(std::size_t i) const {
  return impl_ ? impl_->GetSkippedEntity(i) : nullptr;
}

VEKXmlError VEKXmlStreamReader::GetErrorCode() const {
  return impl_ ? impl_->GetErrorCode() : VEKXmlError::NONE;
}
