// SPDX-License-Identifier: MIT
#include "VEKOrvoVocabulary.h"

#include "VEKOrvoLightServices.h"

#include <cstddef>

namespace {

// A code of the record and the vocabulary constant that names it in the element.
struct VEKOrvoNamedCode {
  unsigned int code;
  const VEKUnicodeString* name;
};

// Line type codes; the first, solid, stands for every code and text not in the table.
constexpr VEKOrvoNamedCode LINE_TYPES_S[] = {
    {1, &SOLID_S},   {2, &DOTTED_S},       {3, &DASHED_S},  {4, &DOT_DASHED_S},
    {5, &PHANTOM_S}, {6, &SMALL_DOTTED_S}, {7, &JIS_AXIS_S}};

// Symbol codes; 6 has no name.
constexpr VEKOrvoNamedCode SYMBOLS_S[] = {{VEK_SYMBOL_CROSS, &CROSS_S},
                                          {VEK_SYMBOL_PLUS, &PLUS_S},
                                          {VEK_SYMBOL_CONCENTRIC, &CONCENTRIC_S},
                                          {VEK_SYMBOL_COINCIDENT, &COINCIDENT_S},
                                          {VEK_SYMBOL_FULL_CIRCLE, &FULLCIRCLE_S},
                                          {VEK_SYMBOL_STAR, &STAR_S},
                                          {VEK_SYMBOL_DOT, &DOT_S},
                                          {VEK_SYMBOL_SMALL_DOT, &SMALLDOT_S}};

// The name of `code` in `table`, null when the table has none.
template <std::size_t N>
const VEKUnicodeString* VEKFindName(const VEKOrvoNamedCode (&table)[N], unsigned int code) {
  for (const VEKOrvoNamedCode& entry : table) {
    if (entry.code == code) {
      return entry.name;
    }
  }
  return nullptr;
}

// The code of the first name in `table` equal to `text`, `otherwise` when none is.
template <std::size_t N>
unsigned int VEKFindCode(const VEKOrvoNamedCode (&table)[N], const VEKUnicodeString& text,
                         unsigned int otherwise) {
  for (const VEKOrvoNamedCode& entry : table) {
    if (text == *entry.name) {
      return entry.code;
    }
  }
  return otherwise;
}

} // namespace

const VEKUnicodeString& VEKGetLineTypeName(unsigned int code) {
  const VEKUnicodeString* name = VEKFindName(LINE_TYPES_S, code);
  return name != nullptr ? *name : *LINE_TYPES_S[0].name;
}

unsigned int VEKGetLineTypeCode(const VEKUnicodeString& text) {
  return VEKFindCode(LINE_TYPES_S, text, LINE_TYPES_S[0].code);
}

const VEKUnicodeString* VEKGetSymbolName(VEKSymbolType code) {
  // A negative code turns into one above every code of the table, so it finds no name.
  return VEKFindName(SYMBOLS_S, static_cast<unsigned int>(code));
}

unsigned int VEKGetSymbolCode(const VEKUnicodeString& text) {
  return VEKFindCode(SYMBOLS_S, text, VEK_SYMBOL_DOT);
}

unsigned int VEKGetInheritanceFlag(const VEKVisPropertiesValues& values, VEKVisPropertyType type) {
  unsigned int flag = 0;
  values.GetInheritance(type, flag);
  return flag;
}
