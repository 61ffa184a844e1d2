// SPDX-License-Identifier: MIT
#include "VEKXmlExpect.h"

#include "VEKXmlCharClass.h"

#include <string>

namespace {

// Turns scanner results into the true or false that parsing steps act on. Each method scans up to
// the end of the input's top frame; a match gives true, a mismatch is recorded through Fail with
// the construct named by `what`, and a text that ends too soon goes to Short or Ends. After false
// the caller just returns, since the input already holds the reason.
std::string NotAllowed(std::uint32_t code, const char* what) {
  return std::string("Character not allowed in XML (code ") + std::to_string(code) + ") in " + what;
}

} // namespace

// A run of blanks that touches the end of the frame is short, since more may follow. So after true
// there is a byte to read at `p`, and callers rely on that.
bool VEKXmlExpect::Blanks(const char*& p, bool required, const char* what) {
  const char* q = p;
  switch (VEKXmlScanBlanks(q, input_.Top().end, false)) {
  case VEKXmlScan::MATCHED:
    p = q;
    return true;
  case VEKXmlScan::NO:
    return !required ||
           input_.Fail(p, VEKXmlError::SYNTAX, std::string("Expected a blank in ") + what);
  default:
    return input_.Short(p, what);
  }
}

bool VEKXmlExpect::OptionalBlanks(const char*& p, bool& any) {
  // Only the document's text can grow past the end of the top frame.
  const bool last = !input_.InDocument() || input_.AtEnd();
  const char* q = p;
  // With `last` set, a run cut by the end counts as complete, so `p` may end up at the end of the
  // frame and callers must test for it before reading.
  const VEKXmlScan scan = VEKXmlScanBlanks(q, input_.Top().end, last);
  if (scan == VEKXmlScan::MORE) {
    return input_.Short(p, "Blanks");
  }
  // Finding no blanks is a success too; a caller that needs one checks `any` itself.
  any = scan == VEKXmlScan::MATCHED;
  p = q;
  return true;
}

VEKXmlScan VEKXmlExpect::Match(const char*& p, std::string_view word) {
  const VEKXmlScan scan = VEKXmlScanWord(p, input_.Top().end, word);
  return scan == VEKXmlScan::MORE ? input_.Ends(p, "A construct") : scan;
}

bool VEKXmlExpect::Word(const char*& p, std::string_view word, const char* what) {
  switch (Match(p, word)) {
  case VEKXmlScan::MATCHED:
    return true;
  case VEKXmlScan::NO:
    return input_.Fail(p, VEKXmlError::SYNTAX, "Expected '" + std::string(word) + "' in " + what);
  // Match has already put the stop on record through Ends, so nothing is reported again here.
  default:
    return false;
  }
}

bool VEKXmlExpect::Name(const char*& p, VEKXmlSpan& name, const char* what) {
  switch (VEKXmlScanName(p, input_.Top().end, name)) {
  case VEKXmlScan::MATCHED:
    return true;
  case VEKXmlScan::NO:
    return input_.Fail(p, VEKXmlError::SYNTAX, std::string("Expected a name in ") + what);
  default:
    return input_.Short(p, what);
  }
}

bool VEKXmlExpect::Nmtoken(const char*& p, VEKXmlSpan& token, const char* what) {
  switch (VEKXmlScanNmtoken(p, input_.Top().end, token)) {
  case VEKXmlScan::MATCHED:
    return true;
  case VEKXmlScan::NO:
    return input_.Fail(p, VEKXmlError::SYNTAX, std::string("Expected a name token in ") + what);
  default:
    return input_.Short(p, what);
  }
}

bool VEKXmlExpect::Quoted(const char*& p, VEKXmlSpan& text, const char* what) {
  switch (VEKXmlScanQuoted(p, input_.Top().end, text)) {
  case VEKXmlScan::MATCHED:
    return true;
  case VEKXmlScan::NO:
    return input_.Fail(p, VEKXmlError::SYNTAX, std::string("Expected a quoted string in ") + what);
  default:
    return input_.Short(p, what);
  }
}

bool VEKXmlExpect::Equals(const char*& p, const char* what) {
  return Blanks(p, false, what) && Word(p, "=", what) && Blanks(p, false, what);
}

bool VEKXmlExpect::CharRef(const char*& p, std::uint32_t& code) {
  switch (VEKXmlScanCharRef(p, input_.Top().end, code)) {
  case VEKXmlScan::MATCHED:
    return true;
  case VEKXmlScan::NO:
    return input_.Fail(p, VEKXmlError::CHARACTER_REFERENCE, "Malformed character reference");
  // FAILED differs from NO: the reference is well formed, but its number stands for a character
  // XML does not allow.
  case VEKXmlScan::FAILED:
    return input_.Fail(p, VEKXmlError::CHARACTER_REFERENCE,
                       "Character reference to a character not allowed in XML");
  default:
    return input_.Short(p, "A character reference");
  }
}

bool VEKXmlExpect::Char(const char* p, std::size_t& length, const char* what) {
  // Scans on a copy, so the length is the distance covered: a two-byte character gives 2 and `p`
  // stays put.
  const char* q = p;
  std::uint32_t code = 0;
  switch (VEKXmlScanChar(q, input_.Top().end, code)) {
  case VEKXmlScan::MATCHED:
    length = static_cast<std::size_t>(q - p);
    return true;
  case VEKXmlScan::NO:
    return input_.Fail(p, VEKXmlError::ENCODING, std::string("Invalid UTF-8 in ") + what);
  case VEKXmlScan::FAILED:
    return input_.Fail(p, VEKXmlError::CHARACTER, NotAllowed(code, what));
  default:
    return input_.Short(p, what);
  }
}

// The end is that of the literal, not of the frame, so running out of bytes is an error here and
// never a request for more text.
bool VEKXmlExpect::Chars(const VEKXmlSpan& text, const char* what) {
  const char* p = text.p;
  const char* const end = text.p + text.size;
  while (p < end) {
    // Bytes of this class are accepted one at a time; the others go through the full decoding
    // below.
    if (XML_CHAR_CLASS_S.Is(*p, VEKXmlCharClass::CHAR_S)) {
      ++p;
      continue;
    }
    const char* const at = p;
    std::uint32_t code = 0;
    const VEKXmlScan scan = VEKXmlScanChar(p, end, code);
    if (scan == VEKXmlScan::FAILED) {
      return input_.Fail(at, VEKXmlError::CHARACTER, NotAllowed(code, what));
    }
    if (scan != VEKXmlScan::MATCHED) { // the literal is whole: a cut character is not UTF-8
      return input_.Fail(at, VEKXmlError::ENCODING, std::string("Invalid UTF-8 in ") + what);
    }
  }
  return true;
}
