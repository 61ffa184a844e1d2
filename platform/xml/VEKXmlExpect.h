// SPDX-License-Identifier: MIT
// The constructs that markup requires, read on the input's top frame with the scanners: what a
// scanner found goes on, what it did not becomes a failure whose message names what was expected,
// and a text that ends first a refill or a truncation (VEKXmlInput::Ends).
#ifndef VEK_XML_EXPECT_H
#define VEK_XML_EXPECT_H

#include "VEKXmlInput.h"
#include "VEKXmlScanner.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// True when a step stops at `scan`: more text is needed, or the read failed.
inline bool VEKXmlStops(VEKXmlScan scan) {
  return scan == VEKXmlScan::MORE || scan == VEKXmlScan::FAILED;
}

class VEKXmlExpect {
public:
  explicit VEKXmlExpect(VEKXmlInput& input) : input_(input) {}

  VEKXmlInput& Input() { return input_; }

  // Each reads its construct at `p`, moves `p` past it and gives true; or gives false when the
  // step stops there (the input holds the failure, or wants more text).
  // Blanks; `required` fails when there are none. Reaching the end of the top frame is short.
  bool Blanks(const char*& p, bool required, const char* what);
  // Blanks or none (`any` says); the end of an entity frame is no failure.
  bool OptionalBlanks(const char*& p, bool& any);
  // The exact bytes of `word`.
  bool Word(const char*& p, std::string_view word, const char* what);
  // A Name, or an Nmtoken.
  bool Name(const char*& p, VEKXmlSpan& name, const char* what);
  bool Nmtoken(const char*& p, VEKXmlSpan& token, const char* what);
  // A quoted string: its bytes between the quotes, unchecked.
  bool Quoted(const char*& p, VEKXmlSpan& text, const char* what);
  // Blanks, '=', blanks.
  bool Equals(const char*& p, const char* what);
  // A character reference from its '&#' to its ';'; its code point in `code`.
  bool CharRef(const char*& p, std::uint32_t& code);
  // The character at `p`, checked, which `p` is left at: its length in `length`.
  bool Char(const char* p, std::size_t& length, const char* what);
  // Checks that `text` (a whole literal) holds only XML characters.
  bool Chars(const VEKXmlSpan& text, const char* what);

  // `word` at `p`: MATCHED with `p` past it, or NO; else the step stops (MORE or FAILED).
  VEKXmlScan Match(const char*& p, std::string_view word);

private:
  VEKXmlInput& input_;
};

#endif
