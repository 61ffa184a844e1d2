// SPDX-License-Identifier: MIT
// The small types that the XML reader's results are made of: a place in a document, the kind of
// a failure, and an entity reference read past unexpanded.
#ifndef VEK_XML_TYPES_H
#define VEK_XML_TYPES_H

#include "VEKPlatformExport.h"
#include "VEKUnicodeString.h"

#include <cstddef>
#include <cstdint>

// A place in a document: the byte offset (in the text as UTF-8), and the 1-based line and
// column (the column counts characters; a line ends at a line feed, a carriage return, or both).
struct VEKXmlPlace {
  std::uint64_t offset = 0; // bytes before the place
  std::uint64_t line = 1;   // 1 for the first line
  std::uint64_t column = 1; // 1 for the first character of a line
};

// Why a read failed, by kind; the message beside it says more.
enum class VEKXmlError : std::uint8_t {
  NONE,                // no failure
  SOURCE,              // the file cannot be opened, or the source cannot be read
  ENCODING,            // an encoding that is not read, or bytes not valid in the text's encoding
  CHARACTER,           // a character that XML does not allow (a null character among them)
  TRUNCATED,           // the text ends inside markup, an element or the document type
  SYNTAX,              // markup that is not well-formed (a blank, quote, name or delimiter amiss)
  TAG_MISMATCH,        // an end tag that does not close the open element
  DUPLICATE_ATTRIBUTE, // an attribute given twice in one start tag
  ATTRIBUTE_VALUE,     // '<', or an '&' that starts no reference, in an attribute value
  CHARACTER_REFERENCE, // a malformed character reference, or one to a character not allowed
  UNDECLARED_ENTITY,   // a reference to an entity that is not declared where it must be
  EXTERNAL_ENTITY,     // a reference to an external or unparsed entity where it cannot be read
  RECURSIVE_ENTITY,    // an entity that refers to itself
  ENTITY_BOUND,        // entity expansion past its bound, or entities nested too deeply
  DOCUMENT,            // no root, a second root, or text or markup where the document has none
  OUT_OF_MEMORY,       // an allocation failed
};

// The code's name in lower case with hyphens ("tag-mismatch"), for reports and bindings;
// "unknown" for a value outside the enumeration.
VEKPLATFORM_API const char* VEKXmlErrorName(VEKXmlError error);

// An entity reference that the reader read past without expanding it, as a document that is not
// standalone allows: its entity is not declared where the reader reads (it may be declared in an
// external subset or parameter entity, which are not read), or it is an external parameter
// entity.
struct VEKXmlSkippedEntity {
  // References kept with their names and places, at most, at a time (the rest are counted).
  static constexpr std::size_t MAX_KEPT_S = 64;

  VEKUnicodeString name;  // the entity's name, without the '&' or '%' and the ';'
  bool parameter = false; // a parameter entity, referenced in the document type declaration
  VEKXmlPlace place;      // of the '&' or '%' (within an entity: of the outermost reference)
};

#endif
