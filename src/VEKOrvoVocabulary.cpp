// SPDX-License-Identifier: MIT
#include "VEKOrvoVocabulary.h"

#include "VEKOrvoLightServices.h"

#include <cstddef>

namespace {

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
  const VEKUnicodeString* name = VEKFindName(LINE_TYPE_NAMES_S, code);
  return name != nullptr ? *name : *LINE_TYPE_NAMES_S[0].name;
}

unsigned int VEKGetLineTypeCode(const VEKUnicodeString& text) {
  return VEKFindCode(LINE_TYPE_NAMES_S, text, DEFAULT_LINE_TYPE_CODE_S);
}

const VEKUnicodeString* VEKGetSymbolName(VEKSymbolType code) {
  // A negative code turns into one above every code of the table, so it finds no name.
  return VEKFindName(SYMBOL_NAMES_S, static_cast<unsigned int>(code));
}

unsigned int VEKGetSymbolCode(const VEKUnicodeString& text) {
  return VEKFindCode(SYMBOL_NAMES_S, text, DEFAULT_SYMBOL_CODE_S);
}

unsigned int VEKGetInheritanceFlag(const VEKVisPropertiesValues& values, VEKVisPropertyType type) {
  unsigned int flag = 0;
  values.GetInheritance(type, flag);
  return flag;
}
