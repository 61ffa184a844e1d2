// SPDX-License-Identifier: MIT
// The tokenizer: the prolog (XML declaration, document type with its internal subset), the
// markup and content of the document and of the entities it expands, and the epilog. It checks
// everything and hands on only start and end tags, the start tags with their attributes
// normalised and their defaults supplied.
#ifndef VEK_XML_TOKENIZER_H
#define VEK_XML_TOKENIZER_H

#include "VEKXmlDtd.h"
#include "VEKXmlExpect.h"
#include "VEKXmlInput.h"
#include "VEKXmlTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a step of the tokenizer came to: nothing to hand on yet (NONE), a start or end tag, the
// document's end, more text needed first (MORE: the step is taken again from its start once the
// buffer has been refilled; Next never gives it), or a failure.
enum class VEKXmlEvent { NONE, START, END, DONE, MORE, FAIL };

class VEKXmlTokenizer {
public:
  void Reset(VEKXmlSource* source, std::size_t chunk, std::shared_ptr<VEKXmlNameTable> names);

  // Reads on to the next start tag (START), end tag (END; an empty element gives both), the
  // well-formed end of the document (DONE) or a failure (FAIL: see Input()). Inline: it is
  // taken for every tag, and the step it calls does the work.
  VEKXmlEvent Next() {
    if (TakeEmptyEnd()) {
      return VEKXmlEvent::END;
    }
    for (;;) {
      const VEKXmlInput::Mark mark = input_.GetMark();
      // Content, by far the most steps, without the call that chooses it.
      const VEKXmlEvent event =
          state_ == State::CONTENT && body_ == Body::NONE ? Content() : Step();
      switch (event) {
      case VEKXmlEvent::MORE:
        input_.Rewind(mark);
        input_.Resume();
        input_.Refill();
        continue;
      case VEKXmlEvent::FAIL:
        state_ = State::FAILED;
        return event;
      default:
        break;
      }
      if (input_.SkippedCount() != mark.skipped) {
        input_.PlaceSkipped();
      }
      if (event != VEKXmlEvent::NONE) {
        return event;
      }
    }
  }

  // Before a sweep of the name table: keeps the names of the open elements, and forgets every
  // other name it holds (its caches, the last tag and attributes).
  void KeepNames();

  // After a START of an empty element: takes its END now (true: GetTag and GetDepth are those
  // of the END), so that it needs no call of Next. False otherwise.
  bool TakeEmptyEnd() {
    if (!pendingEnd_) {
      return false;
    }
    pendingEnd_ = false;
    Close();
    return true;
  }

  // The element of the last START or END, its depth (0: the root) and, for START, its place
  // and attributes (valid until the next call).
  const VEKXmlName& GetTag() const { return *tag_; }
  std::size_t GetDepth() const { return eventDepth_; }
  const VEKXmlPlace& GetPlace() const { return place_; }
  const VEKXmlAttributeView* GetAttributes() const { return attributes_.data(); }
  std::size_t GetAttributeCount() const { return attributes_.size(); }

  VEKXmlInput& Input() { return input_; }
  const VEKXmlInput& Input() const { return input_; }

private:
  enum class State { FIRST, PROLOG, SUBSET, CONTENT, EPILOG, DONE, FAILED };
  enum class Body { NONE, COMMENT, PI, CDATA };

  // A step reads on from the top frame's place and gives its event; a step that stops (MORE,
  // FAIL) leaves the frame's place where the step is to be taken again.
  VEKXmlEvent Step();
  VEKXmlEvent First();
  VEKXmlEvent Outside();
  // The declaration whose '<' is at `p`, read on from `q`, past its keyword.
  VEKXmlEvent Doctype(const char* p, const char* q);
  VEKXmlEvent Subset();
  VEKXmlEvent Content();
  // Content at the end of its frame (`p`), and at "<!" (a comment or a CDATA section).
  [[gnu::noinline]] VEKXmlEvent ContentEnd(const char* p);
  [[gnu::noinline]] VEKXmlEvent ContentDeclaration(const char* p);
  VEKXmlEvent StartTag(const char* p);
  VEKXmlEvent EndTag(const char* p);
  [[gnu::noinline]] VEKXmlEvent AnyEndTag(const char* p);
  VEKXmlEvent Reference(const char* p);
  VEKXmlEvent CharData(const char* p);
  // The comment whose body starts at `body`, past its "<!--".
  VEKXmlEvent Comment(const char* body);
  VEKXmlEvent Instruction(const char* p);
  VEKXmlEvent Scan();
  // The event of a step that a reader of a construct stopped (gave false): MORE or FAIL.
  VEKXmlEvent Stopped() const;
  // Fails the step at `at`; FAIL.
  VEKXmlEvent Fail(const char* at, VEKXmlError error, std::string message);
  // The text ends before `at` is reached: MORE, or FAIL when it ends there.
  VEKXmlEvent Short(const char* at, const char* what);

  // The XML declaration at `p`, read on from `q` (past "<?xml") to past its "?>"; false when
  // the step stops.
  bool XmlDeclaration(const char* p, const char*& q);
  void Close() {
    tag_ = open_.back();
    open_.pop_back();
    --depth_;
    eventDepth_ = depth_;
    if (depth_ == 0) {
      state_ = State::EPILOG;
    }
  }
  VEKXmlName* Name(const char* p, std::size_t size);
  // Empties the caches of names met (recent_, known_).
  void ForgetRecentNames();
  // `ways`: the recent names of its slot.
  VEKXmlName* NameAt(const char* q, const char* end, const char*& r, VEKXmlName** ways);

  VEKXmlInput input_;
  VEKXmlExpect expect_{input_};
  VEKXmlDtd dtd_;
  std::shared_ptr<VEKXmlNameTable> names_;
  State state_ = State::FIRST;
  Body body_ = Body::NONE;
  bool doctype_ = false;
  bool pendingEnd_ = false;
  std::size_t depth_ = 0;
  std::vector<const VEKXmlName*> open_;
  std::uint64_t generation_ = 0;
  // The names last met at each depth (modulo 8) and place in the tag (the tag name, then the
  // first seven attributes), the latest first, found again without a scan or a lookup.
  static constexpr std::size_t RECENT_S = 8;
  static constexpr std::size_t WAYS_S = 4;
  VEKXmlName* recent_[RECENT_S * RECENT_S][WAYS_S] = {};
  // Then the names met at all, by a hash of their size and three of their bytes.
  static constexpr std::size_t KNOWN_S = 256;
  VEKXmlName* known_[KNOWN_S] = {};

  const VEKXmlName* tag_ = nullptr;
  std::size_t eventDepth_ = 0;
  VEKXmlPlace place_;
  std::vector<VEKXmlAttributeView> attributes_;
  std::size_t inScratch_ = 0; // values held in scratch_: null value, offset there as size
  std::string scratch_;
};

#endif
