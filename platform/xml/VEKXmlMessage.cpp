// SPDX-License-Identifier: MIT
#include "VEKXmlMessage.h"

#include "VEKXmlNames.h"

#include <cstdint>

namespace {

// Appends `text` escaped, at most `limit` characters of it, and "..." when it is cut.
std::string Escaped(std::string_view text, std::size_t limit) {
  static const char HEX_S[] = "0123456789ABCDEF";
  std::string out;
  std::size_t chars = 0;
  std::size_t i = 0;
  for (; i < text.size() && chars < limit; ++chars) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0;
    const int n = c < 0x80 ? 1 : VEKDecodeUtf8(text.data() + i, text.size() - i, code);
    // Only the one offending byte is escaped, and decoding resumes at the next. The escape counts
    // as a single character towards `limit`, though it writes four: byte 0x1F becomes \x1F.
    if (n <= 0 || c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += HEX_S[c >> 4];
      out += HEX_S[c & 0xF];
      ++i;
      continue;
    }
    out.append(text.data() + i, static_cast<std::size_t>(n));
    i += static_cast<std::size_t>(n);
  }
  if (i < text.size()) {
    out += "...";
  }
  return out;
}

} // namespace

std::string VEKXmlQuote(std::string_view text) {
  return Escaped(text, QUOTED_CHARS_S);
}

std::string VEKXmlMessageText(std::string_view text) {
  // Each pass of the loop takes at least one byte, so a limit of text.size() is enough to reach
  // the end and "..." is not added.
  return Escaped(text, text.size());
}
