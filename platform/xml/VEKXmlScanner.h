// SPDX-License-Identifier: MIT
// The scanners that markup of every kind shares, on a text [p, end) and nothing else: each says
// by value what it found at `p`, and moves `p` past it only when it found it.
#ifndef VEK_XML_SCANNER_H
#define VEK_XML_SCANNER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// What a scanner found at `p`.
enum class VEKXmlScan : std::uint8_t {
  MATCHED, // found: `p` is past it
  NO,      // not there: `p` has not moved
  MORE,    // the text ends before it can tell (more of it is needed, or it is cut short)
  FAILED,  // there, but not allowed (the scanner says how)
};

// Bytes [p, p + size).
struct VEKXmlSpan {
  const char* p = nullptr;
  std::size_t size = 0;
  std::string_view View() const { return std::string_view(p, size); }
};

// Blanks (at least one). `last`: nothing follows `end`, so blanks that reach it are all there
// are (else MORE).
VEKXmlScan VEKXmlScanBlanks(const char*& p, const char* end, bool last);
// The exact bytes of `word`; MORE when [p, end) is shorter and begins it.
VEKXmlScan VEKXmlScanWord(const char*& p, const char* end, std::string_view word);
// A Name, or an Nmtoken (NO: no name byte at `p`, or a run of them that is not one); MORE when
// the run of name bytes reaches `end`.
VEKXmlScan VEKXmlScanName(const char*& p, const char* end, VEKXmlSpan& name);
VEKXmlScan VEKXmlScanNmtoken(const char*& p, const char* end, VEKXmlSpan& token);
// A quoted string: its bytes between the quotes, unchecked (NO: no quote at `p`).
VEKXmlScan VEKXmlScanQuoted(const char*& p, const char* end, VEKXmlSpan& text);
// One character: NO for bytes that are not UTF-8, FAILED for a character that XML does not
// allow (its code point in `code`).
VEKXmlScan VEKXmlScanChar(const char*& p, const char* end, std::uint32_t& code);
// The character reference at `p` (its "&#"): MATCHED with its code point in `code`; NO when it
// is malformed; FAILED when it names a character that XML does not allow.
VEKXmlScan VEKXmlScanCharRef(const char*& p, const char* end, std::uint32_t& code);

#endif
