// SPDX-License-Identifier: MIT
// Expat as a second reader of the same bytes, for differential tests and the stream fuzzer:
// its verdict, its elements with their attributes (defaults from the internal subset supplied)
// and the entities it saw declared; and the named predicates that recognise the few documents
// on which the platform's reader is meant to decide otherwise than expat.
#ifndef VEK_EXPAT_ORACLE_H
#define VEK_EXPAT_ORACLE_H

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One element as expat reports it, in document order.
struct VEKExpatElement {
  std::size_t depth = 0; // 0 for the root
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes; // specified ones first
  std::size_t specified = 0; // how many of `attributes` the start tag gave
  std::uint64_t offset = 0;  // byte index of the '<'
  std::uint64_t line = 1;    // 1-based
  std::uint64_t column = 0;  // 0-based, in characters
};

// An entity declaration expat processed.
struct VEKExpatEntity {
  std::string name;
  bool parameter = false;
  bool external = false; // a system identifier or a notation (unparsed)
  std::string value;     // the replacement text of an internal entity
};

struct VEKExpatResult {
  bool accepted = false;
  XML_Error error = XML_ERROR_NONE;
  std::uint64_t errorOffset = 0;
  std::vector<VEKExpatElement> elements;
  std::vector<VEKExpatEntity> entities;
  // The document has an external subset or a parameter entity reference and does not say
  // standalone="yes": expat then takes references to undeclared entities as skipped.
  bool notStandalone = false;
};

namespace vek_expat_detail {

struct Collector {
  XML_Parser parser = nullptr;
  VEKExpatResult* result = nullptr;
  bool keepElements = false;
  std::size_t depth = 0;
};

inline void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  Collector& c = *static_cast<Collector*>(data);
  if (c.keepElements) {
    VEKExpatElement e;
    e.depth = c.depth;
    e.name = name;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
      e.attributes.emplace_back(a[0], a[1]);
    }
    e.specified = static_cast<std::size_t>(XML_GetSpecifiedAttributeCount(c.parser)) / 2;
    e.offset = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(c.parser));
    e.line = XML_GetCurrentLineNumber(c.parser);
    e.column = XML_GetCurrentColumnNumber(c.parser);
    c.result->elements.push_back(std::move(e));
  }
  ++c.depth;
}

inline void XMLCALL OnEnd(void* data, const XML_Char*) {
  --static_cast<Collector*>(data)->depth;
}

inline void XMLCALL OnEntity(void* data, const XML_Char* name, int parameter, const XML_Char* value,
                             int length, const XML_Char*, const XML_Char* systemId, const XML_Char*,
                             const XML_Char* notation) {
  VEKExpatEntity e;
  e.name = name;
  e.parameter = parameter != 0;
  e.external = value == nullptr || systemId != nullptr || notation != nullptr;
  if (value != nullptr) {
    e.value.assign(value, static_cast<std::size_t>(length));
  }
  static_cast<Collector*>(data)->result->entities.push_back(std::move(e));
}

inline int XMLCALL OnNotStandalone(void* data) {
  static_cast<Collector*>(data)->result->notStandalone = true;
  return XML_STATUS_OK;
}

// The Unicode scalar of the UTF-8 sequence at `i`, or -1 when it is not one.
inline long DecodeUtf8(const std::string& text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) {
    return -1;
  }
  long scalar = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return -1;
    }
    scalar = (scalar << 6) | (byte(i + k) & 0x3F);
  }
  return scalar;
}

// The code point of the character reference (&#N; or &#xH;) at `i`, its length in `length`;
// -1 when none stands there.
inline long CharRefAt(const std::string& text, std::size_t i, std::size_t& length) {
  if (text.compare(i, 2, "&#") != 0) {
    return -1;
  }
  const bool hex = i + 2 < text.size() && text[i + 2] == 'x';
  std::size_t end = i + (hex ? 3 : 2);
  long code = 0;
  while (end < text.size() && code <= 0x10FFFF) {
    const char d = text[end];
    const int digit = d >= '0' && d <= '9'          ? d - '0'
                      : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                      : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                    : -1;
    if (digit < 0) {
      break;
    }
    code = code * (hex ? 16 : 10) + digit;
    ++end;
  }
  if (end == i + (hex ? 3 : 2) || end >= text.size() || text[end] != ';') {
    return -1;
  }
  length = end + 1 - i;
  return code;
}

// A character the current XML recommendation allows in names (start or later), beyond ASCII.
inline bool IsNonAsciiNameChar(long c) {
  return c == 0xB7 || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) ||
         (c >= 0xF8 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         c == 0x203F || c == 0x2040 || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

inline bool IsNameByte(unsigned char b) {
  return b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
         b == '_' || b == ':' || b == '.' || b == '-';
}

// True when the entity `name` cannot be expanded from what expat read: not declared (expat took
// the reference as skipped), external, or internal with such a reference in its text.
inline bool IsUnreadable(const VEKExpatResult& expat, const std::string& name, bool parameter,
                         int nesting) {
  if (nesting > 16) {
    return false;
  }
  for (const VEKExpatEntity& e : expat.entities) {
    if (e.name != name || e.parameter != parameter) {
      continue;
    }
    if (e.external) {
      return true;
    }
    for (std::size_t i = 0; i < e.value.size(); ++i) {
      if (e.value[i] != '&' && e.value[i] != '%') {
        continue;
      }
      std::size_t end = i + 1;
      while (end < e.value.size() && IsNameByte(static_cast<unsigned char>(e.value[end]))) {
        ++end;
      }
      if (end < e.value.size() && e.value[end] == ';' && end > i + 1 && e.value[i + 1] != '#' &&
          IsUnreadable(expat, e.value.substr(i + 1, end - i - 1), e.value[i] == '%', nesting + 1)) {
        return true;
      }
    }
    return false; // the first declaration binds
  }
  return expat.notStandalone && name != "lt" && name != "gt" && name != "amp" && name != "apos" &&
         name != "quot";
}

} // namespace vek_expat_detail

// Reads `text` with expat: no external entity is read (parameter entity parsing off, no external
// entity handler), attribute defaults of the internal subset supplied. `keepElements` collects
// the elements too.
inline VEKExpatResult VEKReadWithExpat(const std::string& text, bool keepElements) {
  VEKExpatResult result;
  vek_expat_detail::Collector collector;
  collector.result = &result;
  collector.keepElements = keepElements;
  XML_Parser parser = XML_ParserCreate(nullptr);
  collector.parser = parser;
  XML_SetUserData(parser, &collector);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetElementHandler(parser, vek_expat_detail::OnStart, vek_expat_detail::OnEnd);
  XML_SetEntityDeclHandler(parser, vek_expat_detail::OnEntity);
  XML_SetNotStandaloneHandler(parser, vek_expat_detail::OnNotStandalone);
  // Fed in pieces below INT_MAX, as XML_Parse takes an int length.
  const std::size_t piece = std::size_t{1} << 30;
  std::size_t done = 0;
  bool ok = true;
  do {
    const std::size_t size = std::min(piece, text.size() - done);
    const bool last = done + size == text.size();
    ok = XML_Parse(parser, text.data() + done, static_cast<int>(size), last) == XML_STATUS_OK;
    done += size;
  } while (ok && done < text.size());
  result.accepted = ok;
  if (!ok) {
    result.error = XML_GetErrorCode(parser);
    result.errorOffset = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser));
  }
  XML_ParserFree(parser);
  return result;
}

// Expat refuses a name that the current XML recommendation allows (expat keeps the older
// edition's name characters). True when expat's every refusal of `text` is at such a
// character: each one, replaced by an ASCII name of its own, lets expat read on to the end.
inline bool VEKIsFifthEditionNameDifference(const std::string& text) {
  std::string patched = text;
  for (int round = 0; round < 64; ++round) {
    const VEKExpatResult expat = VEKReadWithExpat(patched, false);
    if (expat.accepted) {
      return round > 0;
    }
    if (expat.error != XML_ERROR_INVALID_TOKEN || expat.errorOffset >= patched.size()) {
      return false;
    }
    std::size_t at = expat.errorOffset;
    std::size_t length = 0;
    long c = vek_expat_detail::DecodeUtf8(patched, at, length);
    // A refusal inside an entity's replacement text is placed at the reference: a character
    // before it (in the declarations) is the one to try, written as it is or as a character
    // reference, which the declaration turns into the character.
    const bool atReference = c == '&';
    for (std::size_t i = 0; atReference && i < expat.errorOffset; ++i) {
      std::size_t size = 0;
      long d = vek_expat_detail::DecodeUtf8(patched, i, size);
      if (d == '&') {
        d = vek_expat_detail::CharRefAt(patched, i, size);
      }
      if (d >= 0x80 && vek_expat_detail::IsNonAsciiNameChar(d)) {
        at = i;
        c = d;
        length = size;
      }
    }
    if (c < 0x80 || !vek_expat_detail::IsNonAsciiNameChar(c)) {
      return false;
    }
    // Distinct characters give distinct replacements, so that names stay distinct.
    patched.replace(at, length, "_u" + std::to_string(c) + "_");
  }
  return false;
}

// Expat skips a reference to an entity it cannot expand (an external one, or one not declared
// in a document whose declarations it could not all read); the platform's reader refuses it.
// True when expat accepted and the reader's refusal at `offset` (a byte of the reference or
// the '&' or '%' it starts with) is such a reference.
inline bool VEKIsUnreadEntityDifference(const std::string& text, const VEKExpatResult& expat,
                                        std::uint64_t offset) {
  if (!expat.accepted || offset >= text.size()) {
    return false;
  }
  std::size_t start = static_cast<std::size_t>(offset);
  if (text[start] == ';' && start > 0) {
    --start;
  }
  while (start > 0 && text[start] != '&' && text[start] != '%' &&
         vek_expat_detail::IsNameByte(static_cast<unsigned char>(text[start]))) {
    --start;
  }
  if (text[start] != '&' && text[start] != '%') {
    return false;
  }
  std::size_t end = start + 1;
  while (end < text.size() && vek_expat_detail::IsNameByte(static_cast<unsigned char>(text[end]))) {
    ++end;
  }
  if (end == start + 1 || end >= text.size() || text[end] != ';') {
    return false;
  }
  return vek_expat_detail::IsUnreadable(expat, text.substr(start + 1, end - start - 1),
                                        text[start] == '%', 0);
}

// After a reference to a parameter entity it does not read, expat neither processes nor checks
// the entity and attribute-list declarations of a document that is not standalone; the
// platform's reader checks them (and then does not use them), so that it refuses a malformed
// one. True when expat accepted, the document is not standalone, and a reference to a parameter
// entity that expat did not read (undeclared or external) comes before the reader's refusal at
// `offset`.
inline bool VEKIsUncheckedDeclarationDifference(const std::string& text,
                                                const VEKExpatResult& expat, std::uint64_t offset) {
  if (!expat.accepted || !expat.notStandalone) {
    return false;
  }
  const std::size_t before = static_cast<std::size_t>(std::min<std::uint64_t>(offset, text.size()));
  for (std::size_t i = 0; i + 1 < before; ++i) {
    if (text[i] != '%' || !vek_expat_detail::IsNameByte(static_cast<unsigned char>(text[i + 1]))) {
      continue;
    }
    std::size_t end = i + 1;
    while (end < before && vek_expat_detail::IsNameByte(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    if (end >= before || text[end] != ';') {
      continue;
    }
    if (vek_expat_detail::IsUnreadable(expat, text.substr(i + 1, end - i - 1), true, 0)) {
      return true;
    }
  }
  return false;
}

// Expat and the platform bound the expansion of internal entities differently: true when one of
// them refused `text` for that bound (the platform's message names entity expansion).
inline bool VEKIsExpansionBoundDifference(const VEKExpatResult& expat,
                                          const std::string& ourMessage) {
  return !expat.entities.empty() && (expat.error == XML_ERROR_AMPLIFICATION_LIMIT_BREACH ||
                                     ourMessage.find("expansion") != std::string::npos);
}

// Expat takes any version number in the XML declaration; the platform's reader wants "1."
// and digits. True when expat accepted, the version literal of `text`'s declaration is not of
// that form, and the reader's refusal at `offset` lies in it.
inline bool VEKIsVersionNumberDifference(const std::string& text, const VEKExpatResult& expat,
                                         std::uint64_t offset) {
  const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (!expat.accepted || text.compare(start, 5, "<?xml") != 0) {
    return false;
  }
  std::size_t i = start + 5;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
    ++i;
  }
  if (text.compare(i, 7, "version") != 0) {
    return false;
  }
  i += 7;
  while (i < text.size() && text[i] != '"' && text[i] != '\'') {
    ++i;
  }
  const std::size_t end = i < text.size() ? text.find(text[i], i + 1) : std::string::npos;
  if (end == std::string::npos || offset < i || offset > end) {
    return false;
  }
  const std::string version = text.substr(i + 1, end - i - 1);
  const bool digits =
      version.size() > 2 && version.find_first_not_of("0123456789", 2) == std::string::npos;
  return !(version.compare(0, 2, "1.") == 0 && digits);
}

// The name of the allowed difference between expat's reading of `text` and the platform's
// (accepted or not; when not, its message and the offset of its place), or null when the two
// must agree.
inline const char* VEKAllowedExpatDifference(const std::string& text, const VEKExpatResult& expat,
                                             bool ourAccepted, const std::string& ourMessage,
                                             std::uint64_t ourOffset) {
  if (!expat.accepted && ourAccepted && VEKIsFifthEditionNameDifference(text)) {
    return "fifth-edition name";
  }
  if (expat.accepted && !ourAccepted && VEKIsUnreadEntityDifference(text, expat, ourOffset)) {
    return "unread entity";
  }
  if (expat.accepted && !ourAccepted &&
      VEKIsUncheckedDeclarationDifference(text, expat, ourOffset)) {
    return "unchecked declaration";
  }
  if (expat.accepted && !ourAccepted && VEKIsVersionNumberDifference(text, expat, ourOffset)) {
    return "version number";
  }
  if (expat.accepted != ourAccepted && VEKIsExpansionBoundDifference(expat, ourMessage)) {
    return "expansion bound";
  }
  return nullptr;
}

#endif
