// SPDX-License-Identifier: MIT
// Character-level checks of XML 1.0 text. Internal to the platform library.
#ifndef VEK_XML_NAMES_H
#define VEK_XML_NAMES_H

#include <cstddef>
#include <cstdint>

// True when [text, text + size) is valid UTF-8 of XML characters only (no control characters
// other than tab, line feed and carriage return, no U+FFFE or U+FFFF).
bool VEKIsXmlText(const char* text, std::size_t size);

// True when [text, text + size) is a non-empty XML Name (the production of XML 1.0, fifth
// edition, colons included) in valid UTF-8.
bool VEKIsXmlName(const char* text, std::size_t size);

// True when [text, text + size) is a non-empty XML Nmtoken (name characters only) in valid UTF-8.
bool VEKIsXmlNmtoken(const char* text, std::size_t size);

// True for a code point of the Char production (tab, line feed, carriage return, U+0020 to
// U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF).
bool VEKIsXmlChar(std::uint32_t code);

// Decodes the UTF-8 sequence that starts at `text`, of which `size` bytes may be read: its
// length (1 to 4) with the code point in `code`; 0 for an invalid, overlong or surrogate
// sequence; -1 when the `size` bytes end inside a sequence that is valid so far.
int VEKDecodeUtf8(const char* text, std::size_t size, std::uint32_t& code);

// Writes the UTF-8 form of the code point `code` (at most U+10FFFF) at `out`, which has room
// for 4 bytes; gives its length.
std::size_t VEKEncodeUtf8(std::uint32_t code, char* out);

#endif
