// SPDX-License-Identifier: MIT
// Document text quoted in error messages: messages are UTF-8 and short whatever the document
// holds, so quoted text is cut and its broken bytes written as escapes.
#ifndef VEK_XML_MESSAGE_H
#define VEK_XML_MESSAGE_H

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t QUOTED_CHARS_S = 40;

// At most QUOTED_CHARS_S characters of `text`, then "..." when it is longer; every byte
// that is not part of a valid UTF-8 character, and every control character, as \xNN.
std::string VEKXmlQuote(std::string_view text);

// `text` whole, with the same escapes (for messages built from a path or a system's words).
std::string VEKXmlMessageText(std::string_view text);

#endif
