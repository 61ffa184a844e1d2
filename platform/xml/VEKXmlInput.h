// SPDX-License-Identifier: MIT
// The text being read, as the tokenizer sees it: the decoded document in a buffer that refills
// a chunk at a time, with the replacement texts of the entities being expanded stacked on top;
// the places (offset, line, column) of positions in it; the failure state and the small
// scanners (blanks, names, literals, quoted strings) that markup of every kind shares.
#ifndef VEK_XML_INPUT_H
#define VEK_XML_INPUT_H

#include "VEKXmlDecoder.h"
#include "VEKXmlSource.h"
#include "VEKXmlTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a scanning step came to: done, needs more of the document first (the step is taken again
// from its start once the buffer has been refilled), or failed (the message and place are set).
enum class VEKXmlStatus { OK, MORE, FAIL };

struct VEKXmlEntity;

// Bytes [p, p + size).
struct VEKXmlSpan {
  const char* p = nullptr;
  std::size_t size = 0;
  std::string_view View() const { return std::string_view(p, size); }
};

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

  // Enters `entity`'s replacement text (the reference at `at`); false, failed, when a bound is
  // passed or the entity is already open.
  bool Enter(VEKXmlEntity& entity, const char* at, std::size_t depth);
  // Leaves the top entity frame.
  void Leave();
  // Counts `bytes` of replacement text against the expansion bound; false, failed, past it.
  bool Expand(std::size_t bytes, const char* at);

  // The place of `at` in the top frame: in an entity, the place of the outermost reference.
  VEKXmlPlace PlaceOf(const char* at);
  // The text decoded so far ends before `at` is reached: more is needed (MORE), or the text
  // ends there (FAIL, `what` is not closed). Always gives false.
  bool Short(const char* at, const char* what);
  // At the end of the document: false, failed with the reason, when the text stopped early (a
  // null character, a decoding or reading failure) rather than ending.
  bool CleanEnd(const char* at);
  // Fails at `at` with `error` and `message`. Always gives false.
  bool Fail(const char* at, VEKXmlError error, std::string message);
  VEKXmlStatus Status() const { return status_; }
  void ClearStatus() { status_ = VEKXmlStatus::OK; }
  const std::string& GetMessage() const { return message_; }
  VEKXmlError GetError() const { return error_; }
  VEKXmlPlace GetPlace() const { return place_; }

  // Scanners on the top frame from `p`; each advances `p` past what it read and gives true, or
  // gives false with the status set (MORE or FAIL).
  // Blanks; `required` fails when there are none. Reaching the end of the top frame is short.
  bool Blanks(const char*& p, bool required, const char* what);
  // Blanks, but the end of an entity frame is no failure (at end of the frame: true).
  bool OptionalBlanks(const char*& p, bool& any);
  // The exact bytes of `word`.
  bool Word(const char*& p, std::string_view word, const char* what);
  // True when the bytes at `p` are `word`; false without failure otherwise or when short
  // (then Status is MORE or FAIL as Short says).
  bool Sees(const char* p, std::string_view word);
  // A Name, or an Nmtoken.
  bool Name(const char*& p, VEKXmlSpan& name, const char* what);
  bool Nmtoken(const char*& p, VEKXmlSpan& token, const char* what);
  // A quoted string: its bytes between the quotes, unchecked.
  bool Quoted(const char*& p, VEKXmlSpan& text, const char* what);
  // Blanks, '=', blanks.
  bool Equals(const char*& p, const char* what);
  // Checks that [text.p, text.p + text.size) holds only XML characters.
  bool Chars(const VEKXmlSpan& text, const char* what);
  // A character reference from its '&#' to its ';'; its code point in `code`.
  bool CharRef(const char*& p, std::uint32_t& code);
  // The character at `p`, checked: its length in `length`.
  bool Char(const char* p, std::size_t& length, const char* what);

  // Notes an entity reference at `at` read past unexpanded: the first
  // VEKXmlSkippedEntity::MAX_KEPT_S since the last ForgetSkipped are kept, all are counted.
  void Skip(std::string_view name, bool parameter, const char* at);
  const std::vector<VEKXmlSkippedEntity>& Skipped() const { return skipped_; }
  std::uint64_t SkippedCount() const { return skippedCount_; }
  void ForgetSkipped() {
    skipped_.clear();
    skippedCount_ = 0;
  }
  // Takes back what was noted after there were `count` (a step about to be taken again).
  void UnskipTo(std::uint64_t count);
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
  // The run of name bytes at `p`, which `valid` must accept (a Name, an Nmtoken).
  bool Token(const char*& p, VEKXmlSpan& token, bool (*valid)(const char*, std::size_t),
             const char* expected, const char* what);

  VEKXmlSource* source_ = nullptr;
  VEKXmlDecoder decoder_;
  std::size_t chunk_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  char* data_ = nullptr;
  std::uint64_t base_ = 0; // the offset of data_[0] in the decoded text
  bool eof_ = false;
  std::vector<Frame> frames_;
  VEKXmlPlace outer_; // the place of the outermost open reference

  // Lines and columns are counted up to `counted_` (an offset in the decoded text).
  std::uint64_t counted_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 0; // characters since the line began
  bool afterReturn_ = false;

  std::uint64_t expanded_ = 0;
  std::vector<VEKXmlSkippedEntity> skipped_;
  std::uint64_t skippedCount_ = 0;

  VEKXmlStatus status_ = VEKXmlStatus::OK;
  std::string message_;
  VEKXmlPlace place_;
  VEKXmlError error_ = VEKXmlError::NONE;
};

#endif
