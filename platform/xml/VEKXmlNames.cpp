// SPDX-License-Identifier: MIT
#include "VEKXmlNames.h"

#include "VEKXmlCharClass.h"

#include <cstdint>

namespace {

// Decodes one UTF-8 sequence at `p`; false for an invalid or overlong one, or a surrogate.
bool DecodeUtf8(const unsigned char*& p, const unsigned char* end, std::uint32_t& code) {
  // The caller guarantees `p < end`, since the lead byte is read before any check of the length.
  // `p` moves only on success.
  const unsigned char lead = *p;
  int extra = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    ++p;
    return true;
  }
  // The high bits of the lead byte give the number of followers, its low bits the top of the code
  // point. `minimum` is the smallest code point that needs this length.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07u;
    minimum = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up starts no sequence.
    return false;
  }
  // The sequence takes `extra + 1` bytes: a lead with two followers needs three, so two bytes left
  // fail here, before the loop could read past `end`.
  if (end - p <= extra) {
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      return false;
    }
    // Six bits come from each follower: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (p[i] & 0x3Fu);
  }
  // The bit patterns alone let bad values through: C0 80 decodes to 0, below its minimum of 0x80,
  // and F4 90 80 80 to 0x110000.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return false;
  }
  p += extra + 1;
  return true;
}

// Surrogates are left out here too, because a number from a character reference comes to this test
// without passing DecodeUtf8.
constexpr bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The gaps between the ranges matter: 0xD7 and 0xF7 are the multiplication and division signs, and
// 0x37E is the Greek question mark.
constexpr bool IsNameStartChar(std::uint32_t c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-' and '.' may continue a name but not start one: "a-1" is a Name, "1a" only an
// Nmtoken.
constexpr bool IsNameChar(std::uint32_t c) {
  return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The table's ASCII classes of names and characters are those of the rules above.
constexpr bool AsciiClassesFollowTheRules() {
  // The checks below take ASCII through the table and the rest through these functions. If the two
  // differed, the same character could pass or fail depending on which loop met it, so a mismatch
  // stops the build.
  for (std::uint32_t c = 0; c < 0x80; ++c) {
    const unsigned char of = XML_CHAR_CLASS_S.of[c];
    if (((of & VEKXmlCharClass::NAME_START_S) != 0) != IsNameStartChar(c) ||
        ((of & VEKXmlCharClass::NAME_S) != 0) != IsNameChar(c) ||
        ((of & VEKXmlCharClass::CHAR_S) != 0) != IsXmlChar(c)) {
      return false;
    }
  }
  return true;
}
static_assert(AsciiClassesFollowTheRules(), "the character classes disagree with the rules");

// True when `c` is an ASCII byte of one of `classes`: the common case, which needs no decoding.
bool IsAscii(unsigned char c, unsigned char classes) {
  return c < 0x80 && (XML_CHAR_CLASS_S.of[c] & classes) != 0;
}

} // namespace

bool VEKIsXmlText(const char* text, std::size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + size;
  // ASCII runs, the common case, need no decoding.
  while (p < end && IsAscii(*p, VEKXmlCharClass::CHAR_S)) {
    ++p;
  }
  // Starts at the first byte the run above refused, and takes any later ASCII as well. A forbidden
  // control character such as 0x01 also lands here: it decodes, then fails IsXmlChar.
  while (p < end) {
    std::uint32_t code = 0;
    if (!DecodeUtf8(p, end, code) || !IsXmlChar(code)) {
      return false;
    }
  }
  return true;
}

bool VEKIsXmlNmtoken(const char* text, std::size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + size;
  while (p < end && IsAscii(*p, VEKXmlCharClass::NAME_S)) {
    ++p;
  }
  while (p < end) {
    std::uint32_t code = 0;
    if (!DecodeUtf8(p, end, code) || !IsNameChar(code)) {
      return false;
    }
  }
  // An empty text passes both loops untouched, so it is refused here.
  return size != 0;
}

bool VEKIsXmlChar(std::uint32_t code) {
  return IsXmlChar(code);
}

// `size` must be at least 1, as the lead byte is read before `size` is looked at.
int VEKDecodeUtf8(const char* text, std::size_t size, std::uint32_t& code) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = p[0];
  const int length = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
  if (length == 0) {
    return 0;
  }
  if (size < static_cast<std::size_t>(length)) {
    // Cut short: invalid already when a byte present is no continuation byte, or the lead
    // byte or its first follower rule out every code point.
    for (std::size_t i = 1; i < size; ++i) {
      if ((p[i] & 0xC0) != 0x80) {
        return 0;
      }
    }
    if (lead == 0xC0 || lead == 0xC1 || lead > 0xF4) {
      return 0;
    }
    return -1;
  }
  const unsigned char* q = p;
  // DecodeUtf8 repeats the length check and adds the range checks. It may have written a partial
  // value to `code` when the result is 0, so `code` counts only with a positive result.
  return DecodeUtf8(q, p + size, code) ? length : 0;
}

bool VEKIsXmlName(const char* text, std::size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + size;
  // Stays true until a start character has been accepted, and carries over from the ASCII run to
  // the decoding loop, so that a name may begin in either.
  bool first = true;
  // An ASCII start, the common case, needs no decoding.
  if (p < end && IsAscii(*p, VEKXmlCharClass::NAME_START_S)) {
    ++p;
    first = false;
    while (p < end && IsAscii(*p, VEKXmlCharClass::NAME_S)) {
      ++p;
    }
  }
  while (p < end) {
    std::uint32_t code = 0;
    if (!DecodeUtf8(p, end, code) || !(first ? IsNameStartChar(code) : IsNameChar(code))) {
      return false;
    }
    first = false;
  }
  // Still true only for an empty text, which is no Name.
  return !first;
}

// Each follower carries six bits and the lead byte what is left above them: 0x20AC gives E2 82 AC.
// No terminating null is written.
std::size_t VEKEncodeUtf8(std::uint32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}
