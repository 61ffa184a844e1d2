// SPDX-License-Identifier: MIT
#include "VEKXmlTypes.h"

// Gives the fixed lower-case, hyphenated text of an error code, such as "tag-mismatch" for
// TAG_MISMATCH. The results are string literals, so a caller may keep the pointer and must not
// free it. With no default case, a compiler that warns of unhandled enumerators can point out a
// new code.
const char* VEKXmlErrorName(VEKXmlError error) {
  switch (error) {
  case VEKXmlError::NONE:
    return "none";
  case VEKXmlError::SOURCE:
    return "source";
  case VEKXmlError::ENCODING:
    return "encoding";
  case VEKXmlError::CHARACTER:
    return "character";
  case VEKXmlError::TRUNCATED:
    return "truncated";
  case VEKXmlError::SYNTAX:
    return "syntax";
  case VEKXmlError::TAG_MISMATCH:
    return "tag-mismatch";
  case VEKXmlError::DUPLICATE_ATTRIBUTE:
    return "duplicate-attribute";
  case VEKXmlError::ATTRIBUTE_VALUE:
    return "attribute-value";
  case VEKXmlError::CHARACTER_REFERENCE:
    return "character-reference";
  case VEKXmlError::UNDECLARED_ENTITY:
    return "undeclared-entity";
  case VEKXmlError::EXTERNAL_ENTITY:
    return "external-entity";
  case VEKXmlError::RECURSIVE_ENTITY:
    return "recursive-entity";
  case VEKXmlError::ENTITY_BOUND:
    return "entity-bound";
  case VEKXmlError::DOCUMENT:
    return "document";
  case VEKXmlError::OUT_OF_MEMORY:
    return "out-of-memory";
  }
  // Reached only by a value that matches no case, such as an integer cast to the enumeration.
  return "unknown";
}
