// SPDX-License-Identifier: MIT
// The scanners that markup of every kind shares, on a text [p, end) and nothing else: each says
// by value whether it found its construct, and moves `p` past it only when it did.
#ifndef VEK_XML_SCANNER_H
#define VEK_XML_SCANNER_H

#include <cstdint>

// What a scanner found at `p`.
enum class VEKXmlScan : std::uint8_t {
  MATCHED, // found: `p` is past it
  NO,      // not there: `p` has not moved
  MORE,    // the text ends before it can tell: `p` has not moved
  FAILED,  // there, but not allowed (the scanner says how): `p` has not moved
};

// The character reference at `p` (its "&#"): MATCHED with its code point in `code`; NO when it
// is malformed; FAILED when it names a character that XML does not allow.
VEKXmlScan VEKXmlScanCharRef(const char*& p, const char* end, std::uint32_t& code);

#endif
