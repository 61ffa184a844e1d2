// SPDX-License-Identifier: MIT
// The text being read, as the tokenizer sees it: the decoded document in a buffer that refills
// a chunk at a time, with the replacement texts of the entities being expanded stacked on top;
// the places (offset, line, column) of positions in it; and the state a step stops in (more
// text wanted, or the failure with its message and place). The scanners are VEKXmlScanner's.
#ifndef VEK_XML_INPUT_H
#define VEK_XML_INPUT_H

#include "VEKLineCount.h"
#include "VEKXmlDecoder.h"
#include "VEKXmlScanner.h"
#include "VEKXmlSource.h"
#include "VEKXmlTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VEKXmlEntity;

class VEKXmlInput {
public:
  // Expansion bounds: the bytes of replacement text expanded in all, at most
  // max(MIN_EXPANSION_S, EXPANSION_RATIO_S x the bytes of the document up to the reference),
  // and entities open
  // inside one another at most MAX_ENTITY_DEPTH_S.
  static constexpr std::uint64_t MIN_EXPANSION_S = std::uint64_t{8} * 1024 * 1024;
  static constexpr std::uint64_t EXPANSION_RATIO_S = 100;
  static constexpr std::size_t MAX_ENTITY_DEPTH_S = std::size_t{1} << 20;

  // A text being read: the document (the first frame) or an entity's replacement text. Either
  // is followed by a null byte (at `end`), so that scanning loops need no bound.
  struct Frame {
    const char* pos;
    const char* end;
    VEKXmlEntity* entity; // null for the document
    std::size_t depth;    // the element depth when the entity was entered
  };

  void Reset(VEKXmlSource* source, std::size_t chunk);

  // Reads `chunk` bytes at a time from now on.
  void SetChunk(std::size_t chunk);

  Frame& Top() { return frames_.back(); }
  bool InDocument() const { return frames_.size() == 1; }
  bool AtEnd() const { return eof_; }
  std::size_t FrameCount() const { return frames_.size(); }
  const Frame& FrameAt(std::size_t i) const { return frames_[i]; }

  // Reads more of the document behind what the top frame (the document) has not consumed;
  // the buffer, a chunk, grows when that takes more than half of it.
  void Refill();

  // Enters `entity`'s replacement text (the reference at `at`, in content, in an attribute value
  // or in the internal subset); false, failed, when a bound is passed or the entity is already
  // open. From the document, `read` is how far it is read at the reference, which the expansion
  // bound grows with while the entity is open.
  bool Enter(VEKXmlEntity& entity, const char* at, const char* read, std::size_t depth);
  // Leaves the top entity frame.
  void Leave();
  // Counts `bytes` of replacement text, or of attribute defaults supplied to a start tag of
  // element `defaultsOf` (empty for an entity), against the bound of what the document may make;
  // false, failed, past it.
  bool Expand(std::size_t bytes, const char* at, std::string_view defaultsOf = {});

  // The place of `at` in the top frame: in an entity, the place of the outermost reference.
  // Fast path: the few bytes since the last place (up to 128), all ASCII, counted from masks of
  // them without a loop; the call and the count of them took a ninth of a streamed scene's read,
  // and more of an indented one.
  VEKXmlPlace PlaceOf(const char* at) {
    if (frames_.size() == 1) {
      // In the clean run at the buffer's start, the bytes since the last place are columns.
      const std::uint64_t offset = OffsetOf(at);
      if (offset <= cleanTo_ && offset > counted_) {
        lines_.column += offset - counted_;
        lines_.afterReturn = false;
        counted_ = offset;
        return VEKXmlPlace{offset, lines_.line, lines_.column + 1};
      }
      const char* const from = data_ + (counted_ - base_);
      if (counted_ != 0 && at > from &&
          VEKCountShortStretch(from, at, data_ + capacity_ + 1, lines_)) {
        counted_ = offset;
        return VEKXmlPlace{offset, lines_.line, lines_.column + 1};
      }
    }
    return PlaceByCount(at);
  }
  // The text decoded so far ends before `at` is reached: more is needed (MORE), or the text
  // ends there (FAILED, `what` is not closed).
  VEKXmlScan Ends(const char* at, const char* what);
  // Ends, as the stop of a step: always false.
  bool Short(const char* at, const char* what) {
    Ends(at, what);
    return false;
  }
  // At the end of the document: false, failed with the reason, when the text stopped early (a
  // null character, a decoding or reading failure) rather than ending.
  bool CleanEnd(const char* at);
  // Fails at `at` with `error` and `message`. Always gives false.
  bool Fail(const char* at, VEKXmlError error, std::string message);
  // True when the step stopped for more of the document (the step is taken again from its
  // start once the buffer has been refilled), false when it failed.
  bool WantsMore() const { return stop_ == Stop::MORE; }
  // Forgets a stop for more text, before the step is taken again.
  void Resume() { stop_ = Stop::NONE; }
  const std::string& GetMessage() const { return message_; }
  VEKXmlError GetError() const { return error_; }
  VEKXmlPlace GetPlace() const { return place_; }

  // Notes an entity reference at `at` read past unexpanded: the first
  // VEKXmlSkippedEntity::MAX_KEPT_S since the last ForgetSkipped are kept, all are counted.
  void Skip(std::string_view name, bool parameter, const char* at);
  const std::vector<VEKXmlSkippedEntity>& Skipped() const { return skipped_; }
  std::uint64_t SkippedCount() const { return skippedCount_; }
  void ForgetSkipped() {
    skipped_.clear();
    skippedCount_ = 0;
  }
  // What a step notes as it goes (references skipped, bytes made), to be taken back when the
  // step is taken again from its start.
  struct Mark {
    std::uint64_t skipped;
    std::uint64_t expanded;
  };
  Mark GetMark() const { return Mark{skippedCount_, expanded_}; }
  void Rewind(const Mark& mark);
  // Gives the references noted in the step just taken their lines and columns.
  void PlaceSkipped();

  VEKXmlDecoder& Decoder() { return decoder_; }
  const VEKXmlDecoder& Decoder() const { return decoder_; }
  std::uint64_t OffsetOf(const char* p) const {
    return base_ + static_cast<std::uint64_t>(p - data_);
  }

private:
  // Room beyond a chunk for a token cut by the chunk's end.
  static constexpr std::size_t SLACK_S = 64;

  void Count(const char* to);
  VEKXmlPlace PlaceByCount(const char* at);
  VEKXmlSource* source_ = nullptr;
  VEKXmlDecoder decoder_;
  std::size_t chunk_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  char* data_ = nullptr;
  std::uint64_t base_ = 0; // the offset of data_[0] in the decoded text
  bool eof_ = false;
  std::vector<Frame> frames_;
  VEKXmlPlace outer_;             // the place of the outermost open reference, once placed
  std::uint64_t outerOffset_ = 0; // its offset
  bool outerPlaced_ = true;       // false until outer_ is counted
  std::uint64_t outerRead_ = 0;   // the document read at it, for the expansion bound

  // Lines and columns are counted up to `counted_` (an offset in the decoded text, never before
  // base_: what a refill drops is counted first).
  std::uint64_t counted_ = 0;
  // The bytes from base_ to cleanTo_ (an offset) are ASCII with no byte below 0x0E: found when
  // the buffer is filled, so that a place in them costs no look at its bytes (a text of one long
  // line, as written without indentation).
  std::uint64_t cleanTo_ = 0;
  VEKLineCount lines_;

  std::uint64_t expanded_ = 0;
  std::vector<VEKXmlSkippedEntity> skipped_;
  std::uint64_t skippedCount_ = 0;

  // Why the step stopped: not at all, for more text, or a failure (message and place set).
  enum class Stop { NONE, MORE, FAIL };
  Stop stop_ = Stop::NONE;
  std::string message_;
  VEKXmlPlace place_;
  VEKXmlError error_ = VEKXmlError::NONE;
};

#endif
