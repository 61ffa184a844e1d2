// SPDX-License-Identifier: MIT
#include "VEKXmlStreamReaderImpl.h"

#include "VEKXmlMessage.h"

#include <algorithm>
#include <new>

HRESULT VEKXmlStreamReaderImpl::Start() {
  try {
    Begin();
  } catch (const std::bad_alloc&) {
    tree_.reset();
    names_.reset();
    Fail(VEKXmlError::OUT_OF_MEMORY, "Out of memory", VEKXmlPlace());
    state_ = State::CLOSED;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void VEKXmlStreamReaderImpl::Begin() {
  names_ = std::make_shared<VEKXmlNameTable>();
  tree_ = std::make_unique<VEKXmlTree>(names_);
  tokenizer_.Reset(&source_, chunk_, names_);
  ancestors_.Clear();
  chosen_.clear();
  handedOut_ = false;
  elementEnd_ = 0;
  message_ = VEKUnicodeString();
  place_ = VEKXmlPlace();
  error_ = VEKXmlError::NONE;
  state_ = State::OPEN;
}

HRESULT VEKXmlStreamReaderImpl::OpenFile(const char* path) {
  if (path == nullptr) {
    return E_INVALIDARG;
  }
  std::string why;
  if (!source_.OpenFile(path, why)) {
    state_ = State::CLOSED; // nothing open; the message says why
    message_ = VEKUnicodeString(VEKXmlMessageText(why).c_str()); // a path may not be UTF-8
    place_ = VEKXmlPlace();
    error_ = VEKXmlError::SOURCE;
    return E_FAIL;
  }
  return Start();
}

HRESULT VEKXmlStreamReaderImpl::OpenStream(std::FILE* file) {
  if (file == nullptr) {
    return E_INVALIDARG;
  }
  source_.OpenStream(file);
  return Start();
}

HRESULT VEKXmlStreamReaderImpl::OpenText(const char* text, std::size_t size) {
  if (text == nullptr && size != 0) {
    return E_INVALIDARG;
  }
  source_.OpenText(text == nullptr ? "" : text, size);
  return Start();
}

void VEKXmlStreamReaderImpl::SetDepth(std::size_t depth) {
  depth_ = depth;
  // Next tests depth_ only when there is no selector, so an earlier selector must go for the depth
  // to count.
  selector_ = nullptr;
  context_ = nullptr;
}

void VEKXmlStreamReaderImpl::SetSelector(VEKXmlSelector selector, void* context) {
  selector_ = selector;
  context_ = selector == nullptr ? nullptr : context;
}

void VEKXmlStreamReaderImpl::SetChunkSize(std::size_t size) {
  chunk_ = std::max<std::size_t>(size, 1);
  if (state_ == State::OPEN) {
    tokenizer_.Input().SetChunk(chunk_);
  }
}

HRESULT VEKXmlStreamReaderImpl::Fail(VEKXmlError error, const char* message,
                                     const VEKXmlPlace& place) {
  state_ = State::FAILED;
  error_ = error;
  // Quoted text is escaped where it is quoted; this keeps any other byte out as well.
  message_ = VEKUnicodeString(VEKXmlMessageText(message).c_str());
  place_ = place;
  ancestors_.Clear();
  chosen_.clear();
  if (tree_) {
    tree_->Clear();
  }
  return E_FAIL;
}

// Outside the elements being built nothing but the open ancestors holds a name of the content:
// the names met since the last sweep are forgotten once they are many.
inline void VEKXmlStreamReaderImpl::SweepNames() {
  if (!keep_ && names_->WantsSweep()) {
    tokenizer_.KeepNames();
    ancestors_.KeepNames(*names_);
    names_->Sweep();
  }
}

inline void VEKXmlStreamReaderImpl::Started() {
  const VEKXmlName& tag = tokenizer_.GetTag();
  const VEKXmlPlace& place = tokenizer_.GetPlace();
  const VEKXmlAttributeView* attributes = tokenizer_.GetAttributes();
  const std::size_t count = tokenizer_.GetAttributeCount();
  if (!chosen_.empty()) {
    Open& parent = chosen_.back();
    VEKLightXmlParsedElement* added =
        tree_->Add(tag, place, attributes, count, parent.element, parent.last);
    chosen_.push_back(Open{added, nullptr});
    return;
  }
  // An element the selector is to see is opened as an ancestor first, and taken back if chosen.
  bool chosen = false;
  if (selector_ != nullptr) {
    const VEKLightXmlParsedElement& element = ancestors_.Open(tag, place, attributes, count);
    chosen = selector_(context_, element, tokenizer_.GetDepth());
    if (chosen) {
      ancestors_.Close();
    }
  } else {
    chosen = tokenizer_.GetDepth() == depth_;
    if (!chosen) {
      ancestors_.Open(tag, place, attributes, count);
    }
  }
  if (chosen) {
    VEKLightXmlParsedElement* last = nullptr;
    VEKLightXmlParsedElement* added = tree_->Add(tag, place, attributes, count, nullptr, last);
    chosen_.push_back(Open{added, nullptr});
  }
}

inline bool VEKXmlStreamReaderImpl::Ended(const VEKLightXmlParsedElement*& element) {
  if (chosen_.empty()) {
    ancestors_.Close();
    SweepNames(); // a long stretch of elements not chosen is read within one call of Next
    return false;
  }
  VEKLightXmlParsedElement* done = chosen_.back().element;
  chosen_.pop_back();
  if (!chosen_.empty()) {
    return false;
  }
  // The document's own frame is past the end tag, or past the reference whose replacement
  // text held the element.
  VEKXmlInput& input = tokenizer_.Input();
  elementEnd_ = input.OffsetOf(input.FrameAt(0).pos);
  handedOut_ = true;
  element = done;
  return true;
}

HRESULT VEKXmlStreamReaderImpl::Next(const VEKLightXmlParsedElement*& element) {
  element = nullptr;
  switch (state_) {
  case State::CLOSED:
    return E_INVALIDARG;
  case State::ENDED:
    return S_FALSE;
  case State::FAILED:
    return E_FAIL;
  default:
    break;
  }
  try {
    tokenizer_.Input().ForgetSkipped();
    if (handedOut_ && !keep_) {
      tree_->Clear();
    }
    handedOut_ = false;
    SweepNames();
    for (;;) {
      switch (tokenizer_.Next()) {
      case VEKXmlEvent::START:
        Started();
        // An empty element's end is taken at once, without another step.
        if (tokenizer_.TakeEmptyEnd() && Ended(element)) {
          return S_OK;
        }
        break;
      case VEKXmlEvent::END:
        if (Ended(element)) {
          return S_OK;
        }
        break;
      case VEKXmlEvent::DONE:
        state_ = State::ENDED;
        return S_FALSE;
      case VEKXmlEvent::FAIL:
      default: {
        VEKXmlInput& input = tokenizer_.Input();
        return Fail(input.GetError(), input.GetMessage().c_str(), input.GetPlace());
      }
      }
    }
  } catch (const std::bad_alloc&) {
    Fail(VEKXmlError::OUT_OF_MEMORY, "Out of memory", VEKXmlPlace());
    throw;
  }
}
