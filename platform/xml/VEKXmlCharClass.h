// SPDX-License-Identifier: MIT
// The classes of the bytes of UTF-8 XML text: one table of 256 entries of bit flags, so that a
// scanning loop tests a class with one load and one mask. Used by the reader's scanners, the
// name and text checks and the writer's escaping. Internal to the platform library.
#ifndef VEK_XML_CHAR_CLASS_H
#define VEK_XML_CHAR_CLASS_H

// Each byte value's classes. Bytes of 0x80 and above (the lead and continuation bytes of
// multi-byte characters) are taken into names whole and checked later by decoding; in every
// other class they are the "needs a look" case. The null byte is in no class: the reader's loops
// stop at the null that follows every text they scan, without a bound test.
//
//   NAME_START_S  may start a name: an ASCII letter, '_' or ':', or any byte of 0x80 and above.
//   NAME_S        may go on a name: NAME_START_S, '-', '.' or a digit.
//   BLANK_S       white space between markup: space, tab, line feed, carriage return.
//   CHAR_S        an ASCII character XML allows: tab, line feed, carriage return, 0x20 to 0x7F.
//                 Any other byte is a control character (refused) or part of a multi-byte
//                 character (decoded and checked).
//   TEXT_S        character data the reader passes over without a look: CHAR_S but '<', '&'
//                 and ']' (which may begin "]]>").
//   VALUE_S       attribute value bytes the reader passes over without a look: 0x20 to 0x7F but
//                 '<', '&', '\'' and '"' (tab, line feed and carriage return become spaces).
//   ESCAPED_S     written as a reference in an attribute value: '&', '<', '"' as entities; tab,
//                 line feed and carriage return as character references, since a parser would
//                 read them back as spaces.
//   COPIED_S      written into an attribute value as it is, with nothing to check: CHAR_S but
//                 ESCAPED_S.
struct VEKXmlCharClass {
  static constexpr unsigned char NAME_START_S = 0x01;
  static constexpr unsigned char NAME_S = 0x02;
  static constexpr unsigned char BLANK_S = 0x04;
  static constexpr unsigned char CHAR_S = 0x08;
  static constexpr unsigned char TEXT_S = 0x10;
  static constexpr unsigned char VALUE_S = 0x20;
  static constexpr unsigned char ESCAPED_S = 0x40;
  static constexpr unsigned char COPIED_S = 0x80;

  unsigned char of[256] = {};

  constexpr VEKXmlCharClass() {
    for (int c = 0; c < 256; ++c) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool start = letter || c == '_' || c == ':' || c >= 0x80;
      const bool name = start || c == '-' || c == '.' || (c >= '0' && c <= '9');
      const bool lineEnd = c == '\n' || c == '\r';
      const bool blank = c == ' ' || c == '\t' || lineEnd;
      const bool character = (c >= 0x20 && c < 0x80) || c == '\t' || lineEnd;
      const bool text = character && c != '<' && c != '&' && c != ']';
      const bool value = c >= 0x20 && c < 0x80 && c != '<' && c != '&' && c != '\'' && c != '"';
      const bool escaped = c == '&' || c == '<' || c == '"' || c == '\t' || lineEnd;
      of[c] = static_cast<unsigned char>(
          (start ? NAME_START_S : 0) | (name ? NAME_S : 0) | (blank ? BLANK_S : 0) |
          (character ? CHAR_S : 0) | (text ? TEXT_S : 0) | (value ? VALUE_S : 0) |
          (escaped ? ESCAPED_S : 0) | (character && !escaped ? COPIED_S : 0));
    }
  }

  // The classes of `c`.
  constexpr unsigned char Of(char c) const { return of[static_cast<unsigned char>(c)]; }
  // True when `c` is in any of `classes`.
  constexpr bool Is(char c, unsigned char classes) const { return (Of(c) & classes) != 0; }
};

inline constexpr VEKXmlCharClass XML_CHAR_CLASS_S{};

static_assert(XML_CHAR_CLASS_S.Of('\0') == 0, "the null byte that ends a text is in no class");

#endif
