// SPDX-License-Identifier: MIT
// Character-level checks of XML 1.0 text. Internal to the platform library.
#ifndef VEK_XML_NAMES_H
#define VEK_XML_NAMES_H

#include <cstddef>

// True when [text, text + size) is valid UTF-8 of XML characters only (no control characters
// other than tab, line feed and carriage return, no U+FFFE or U+FFFF).
bool VEKIsXmlText(const char* text, std::size_t size);

// True when [text, text + size) is a non-empty XML Name (the production of XML 1.0, fifth
// edition, colons included) in valid UTF-8.
bool VEKIsXmlName(const char* text, std::size_t size);

#endif
