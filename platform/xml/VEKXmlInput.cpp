// SPDX-License-Identifier: MIT
#include "VEKXmlInput.h"

#include "VEKLineCount.h"
#include "VEKXmlEntities.h"
#include "VEKXmlMessage.h"

#include <algorithm>
#include <cstring>

void VEKXmlInput::Reset(VEKXmlSource* source, std::size_t chunk) {
  source_ = source;
  chunk_ = std::max<std::size_t>(chunk, 1);
  decoder_.Reset(source, chunk_);
  capacity_ = chunk_ + SLACK_S;
  // Zeroed, so that the line count may load past the text; and the null byte after the text.
  buffer_ = std::make_unique<char[]>(capacity_ + 1);
  buffer_[0] = '\0';
  data_ = buffer_.get();
  base_ = 0;
  eof_ = false;
  frames_.clear();
  frames_.push_back(Frame{data_, data_, nullptr, 0});
  outer_ = VEKXmlPlace();
  outerOffset_ = 0;
  outerPlaced_ = true;
  outerRead_ = 0;
  counted_ = 0;
  lines_ = VEKLineCount();
  cleanTo_ = 0;
  expanded_ = 0;
  ForgetSkipped();
  stop_ = Stop::NONE;
  message_.clear();
  place_ = VEKXmlPlace();
  error_ = VEKXmlError::NONE;
}

void VEKXmlInput::Skip(std::string_view name, bool parameter, const char* at) {
  if (skipped_.size() < VEKXmlSkippedEntity::MAX_KEPT_S) {
    VEKXmlPlace place = outer_;
    if (frames_.size() == 1 || !outerPlaced_) { // line and column once the step is over
      place.offset = frames_.size() == 1 ? OffsetOf(at) : outerOffset_;
      place.line = 0;
    }
    skipped_.push_back(
        VEKXmlSkippedEntity{VEKUnicodeString(name.data(), name.size()), parameter, place});
  }
  ++skippedCount_;
}

// Lines and columns are counted forward only, so the places of references met inside a step
// (in a start tag's values, after the place of its '<') are counted once it is over.
void VEKXmlInput::PlaceSkipped() {
  for (VEKXmlSkippedEntity& skipped : skipped_) {
    if (skipped.place.line == 0) {
      skipped.place = PlaceOf(data_ + (skipped.place.offset - base_));
    }
  }
}

void VEKXmlInput::Rewind(const Mark& mark) {
  if (mark.skipped < skipped_.size()) {
    skipped_.resize(static_cast<std::size_t>(mark.skipped));
  }
  skippedCount_ = mark.skipped;
  expanded_ = mark.expanded;
}

void VEKXmlInput::SetChunk(std::size_t chunk) {
  chunk_ = std::max<std::size_t>(chunk, 1);
  decoder_.SetChunk(chunk_);
}

void VEKXmlInput::Refill() {
  Frame& document = frames_.front();
  if (eof_) {
    return;
  }
  // Still wanting more while held: the declaration did not end at its first '>'.
  decoder_.Release();
  // What is consumed goes: lines counted up to it first.
  Count(document.pos);
  const auto keep = static_cast<std::size_t>(document.end - document.pos);
  if (document.pos != data_) {
    base_ += static_cast<std::uint64_t>(document.pos - data_);
    std::memmove(data_, document.pos, keep);
  }
  // A token that takes more than half the buffer grows it to hold as many new bytes again
  // (so that rescanning it stays linear in all) and a chunk; otherwise the buffer stays a chunk.
  const std::size_t want = std::max(chunk_, keep);
  if (capacity_ - keep < std::max(keep, chunk_ / 2) + 4) {
    const std::size_t capacity = keep + want + SLACK_S;
    std::unique_ptr<char[]> grown = std::make_unique<char[]>(capacity + 1);
    std::memcpy(grown.get(), data_, keep);
    buffer_ = std::move(grown);
    capacity_ = capacity;
    data_ = buffer_.get();
  }
  std::size_t size = keep;
  while (size < keep + want && capacity_ - size >= 4) {
    const std::size_t got = decoder_.Decode(data_ + size, capacity_ - size);
    if (got == 0) {
      eof_ = !decoder_.IsHeld();
      break;
    }
    size += got;
  }
  data_[size] = '\0';
  document.pos = data_;
  document.end = data_ + size;
  cleanTo_ = base_ + static_cast<std::uint64_t>(
                         VEKFindUnclean(data_, data_ + size, data_ + capacity_ + 1) - data_);
}

bool VEKXmlInput::Enter(VEKXmlEntity& entity, const char* at, const char* read, std::size_t depth) {
  if (entity.open) {
    return Fail(at, VEKXmlError::RECURSIVE_ENTITY,
                "Entity '" + VEKXmlQuote(entity.name) + "' refers to itself");
  }
  if (frames_.size() > MAX_ENTITY_DEPTH_S) {
    return Fail(at, VEKXmlError::ENTITY_BOUND,
                "Entities nest too deeply (more than " + std::to_string(MAX_ENTITY_DEPTH_S) +
                    " inside one another)");
  }
  if (!Expand(entity.text.size(), at)) {
    return false;
  }
  if (frames_.size() == 1) {
    // Placed when a place is first asked for: a start tag's place is counted after its values
    // are read, and lines are counted forward only.
    outerOffset_ = OffsetOf(at);
    outerPlaced_ = false;
    outerRead_ = OffsetOf(read);
  }
  entity.open = true;
  frames_.push_back(
      Frame{entity.text.data(), entity.text.data() + entity.text.size(), &entity, depth});
  return true;
}

// An entity frame must be on top, since the document's frame has a null entity.
void VEKXmlInput::Leave() {
  frames_.back().entity->open = false;
  frames_.pop_back();
}

bool VEKXmlInput::Expand(std::size_t bytes, const char* at, std::string_view defaultsOf) {
  expanded_ += bytes;
  // The bound grows with the document read up to the reference, not with what the source has
  // given, so that it is the same at every chunk size.
  const std::uint64_t read = InDocument() ? OffsetOf(at) : outerRead_;
  const std::uint64_t bound = std::max(MIN_EXPANSION_S, EXPANSION_RATIO_S * read);
  if (expanded_ > bound) {
    const std::string made = " (" + std::to_string(bound) +
                             " bytes of replacement text and attribute defaults in all for the "
                             "text read up to here)";
    return Fail(at, VEKXmlError::ENTITY_BOUND,
                defaultsOf.empty() ? "Entity expansion passes its bound" + made
                                   : "The attribute defaults of element <" +
                                         VEKXmlQuote(defaultsOf) + "> pass the bound" + made);
  }
  return true;
}

void VEKXmlInput::Count(const char* to) {
  const char* p = data_ + (counted_ - base_);
  if (counted_ == 0 && to - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
    p += 3; // the byte order mark is no character of the text
  }
  VEKCountLines(p, to, data_ + capacity_ + 1, lines_); // the buffer and its null byte
  counted_ = OffsetOf(to);
}

VEKXmlPlace VEKXmlInput::PlaceByCount(const char* at) {
  if (frames_.size() > 1) {
    if (!outerPlaced_) {
      const char* const reference = data_ + (outerOffset_ - base_);
      if (outerOffset_ > counted_) {
        Count(reference);
      }
      outer_ = VEKXmlPlace{outerOffset_, lines_.line, lines_.column + 1};
      outerPlaced_ = true;
    }
    return outer_;
  }
  if (OffsetOf(at) > counted_) {
    Count(at);
  }
  VEKXmlPlace place;
  place.offset = OffsetOf(at);
  place.line = lines_.line;
  place.column = lines_.column + 1;
  return place;
}

bool VEKXmlInput::Fail(const char* at, VEKXmlError error, std::string message) {
  if (stop_ != Stop::FAIL) {
    error_ = error;
    place_ = PlaceOf(at);
    message_ = std::move(message);
    stop_ = Stop::FAIL;
  }
  return false;
}

bool VEKXmlInput::CleanEnd(const char* at) {
  if (!decoder_.GetFailure().empty()) {
    return Fail(at, decoder_.GetFailureCode(), decoder_.GetFailure());
  }
  if (!source_->GetFailure().empty()) {
    return Fail(at, VEKXmlError::SOURCE, source_->GetFailure());
  }
  return true;
}

VEKXmlScan VEKXmlInput::Ends(const char* at, const char* what) {
  if (frames_.size() == 1 && !eof_) {
    stop_ = Stop::MORE;
    return VEKXmlScan::MORE;
  }
  if (frames_.size() == 1 && !decoder_.GetFailure().empty()) {
    Fail(frames_.back().end, decoder_.GetFailureCode(), decoder_.GetFailure());
  } else if (frames_.size() == 1 && !source_->GetFailure().empty()) {
    Fail(frames_.back().end, VEKXmlError::SOURCE, source_->GetFailure());
  } else if (frames_.size() > 1) {
    Fail(at, VEKXmlError::SYNTAX,
         std::string(what) + " not complete within the replacement text of entity '" +
             VEKXmlQuote(frames_.back().entity->name) + "'");
  } else {
    Fail(at, VEKXmlError::TRUNCATED, std::string(what) + " not closed: the text ends first");
  }
  return VEKXmlScan::FAILED;
}
