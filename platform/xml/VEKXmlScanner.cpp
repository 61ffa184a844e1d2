// SPDX-License-Identifier: MIT
#include "VEKXmlScanner.h"

#include "VEKXmlCharClass.h"
#include "VEKXmlNames.h"

#include <cstring>

namespace {

// Finds the run of name bytes by class alone, then lets `valid` judge it as a whole, with its
// UTF-8 and its first character. Name and Nmtoken differ only in that function.
VEKXmlScan Token(const char*& p, const char* end, VEKXmlSpan& token,
                 bool (*valid)(const char*, std::size_t)) {
  const char* q = p;
  while (q < end && XML_CHAR_CLASS_S.Is(*q, VEKXmlCharClass::NAME_S)) {
    ++q;
  }
  // The run may go on in text not read yet: "ab" could be the start of "abc". An empty range gives
  // MORE as well.
  if (q == end) {
    return VEKXmlScan::MORE;
  }
  const auto size = static_cast<std::size_t>(q - p);
  // "1a" is a run of name bytes that fails as a Name and passes as an Nmtoken.
  if (size == 0 || !valid(p, size)) {
    return VEKXmlScan::NO;
  }
  token = VEKXmlSpan{p, size};
  p = q;
  return VEKXmlScan::MATCHED;
}

} // namespace

VEKXmlScan VEKXmlScanBlanks(const char*& p, const char* end, bool last) {
  const char* q = p;
  while (q < end && XML_CHAR_CLASS_S.Is(*q, VEKXmlCharClass::BLANK_S)) {
    ++q;
  }
  // With `last` set, blanks up to `end` match, and an empty range falls through to NO.
  if (q == end && !last) {
    return VEKXmlScan::MORE;
  }
  if (q == p) {
    return VEKXmlScan::NO;
  }
  p = q;
  return VEKXmlScan::MATCHED;
}

VEKXmlScan VEKXmlScanWord(const char*& p, const char* end, std::string_view word) {
  const auto left = static_cast<std::size_t>(end - p);
  if (left < word.size()) {
    // Against "<!DOCTYPE", the text "<!D" gives MORE and "<!E" gives NO at once. With no bytes
    // left the comparison is of nothing, so the result is MORE.
    return std::memcmp(p, word.data(), left) == 0 ? VEKXmlScan::MORE : VEKXmlScan::NO;
  }
  if (std::memcmp(p, word.data(), word.size()) != 0) {
    return VEKXmlScan::NO;
  }
  p += word.size();
  return VEKXmlScan::MATCHED;
}

VEKXmlScan VEKXmlScanName(const char*& p, const char* end, VEKXmlSpan& name) {
  return Token(p, end, name, &VEKIsXmlName);
}

VEKXmlScan VEKXmlScanNmtoken(const char*& p, const char* end, VEKXmlSpan& token) {
  return Token(p, end, token, &VEKIsXmlNmtoken);
}

VEKXmlScan VEKXmlScanQuoted(const char*& p, const char* end, VEKXmlSpan& text) {
  if (p == end) {
    return VEKXmlScan::MORE;
  }
  const char quote = *p;
  if (quote != '"' && quote != '\'') {
    return VEKXmlScan::NO;
  }
  // Only the quote that opened the string closes it, so the other kind may stand inside.
  const auto* close =
      static_cast<const char*>(std::memchr(p + 1, quote, static_cast<std::size_t>(end - p - 1)));
  if (close == nullptr) {
    return VEKXmlScan::MORE;
  }
  text = VEKXmlSpan{p + 1, static_cast<std::size_t>(close - p - 1)};
  p = close + 1;
  return VEKXmlScan::MATCHED;
}

VEKXmlScan VEKXmlScanChar(const char*& p, const char* end, std::uint32_t& code) {
  // Read without a look at `end`, so a byte must be readable at `p`.
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) {
    // Set before the test, so that a caller told FAILED can name the character.
    code = c;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      return VEKXmlScan::FAILED;
    }
    ++p;
    return VEKXmlScan::MATCHED;
  }
  const int n = VEKDecodeUtf8(p, static_cast<std::size_t>(end - p), code);
  if (n < 0) {
    return VEKXmlScan::MORE;
  }
  if (n == 0) {
    return VEKXmlScan::NO;
  }
  if (!VEKIsXmlChar(code)) {
    return VEKXmlScan::FAILED;
  }
  p += n;
  return VEKXmlScan::MATCHED;
}

VEKXmlScan VEKXmlScanCharRef(const char*& p, const char* end, std::uint32_t& code) {
  const char* q = p + 2; // past "&#"
  const bool hex = q < end && *q == 'x';
  q += hex ? 1 : 0;
  std::uint32_t value = 0;
  bool tooLarge = false;
  const char* digits = q;
  for (; q < end; ++q) {
    const char c = *q;
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      // Setting bit 0x20 folds upper case to lower: 'A' and 'a' both give 10.
      digit = (c | 0x20) - 'a' + 10;
    } else {
      break;
    }
    // The clamp below keeps this within 32 bits: at most 0x110000 * 16 + 15 = 0x110000F.
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    if (value > 0x10FFFF) {
      tooLarge = true; // stays too large: no overflow
      value = 0x110000;
    }
  }
  if (q == end) {
    return VEKXmlScan::MORE;
  }
  // No digits, as in "&#;" or "&#x;", or a run ended by something other than ';'.
  if (q == digits || *q != ';') {
    return VEKXmlScan::NO;
  }
  // Well formed but not allowed, as "&#0;" or "&#xD800;"; `code` is left unset.
  if (tooLarge || !VEKIsXmlChar(value)) {
    return VEKXmlScan::FAILED;
  }
  code = value;
  p = q + 1;
  return VEKXmlScan::MATCHED;
}
