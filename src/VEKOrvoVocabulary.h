// SPDX-License-Identifier: MIT
// The format's vocabulary as the converters read it: the line type and symbol names with their
// codes, each one table read both ways, and the kind table, what each writer writes for a kind.
#ifndef VEK_ORVO_VOCABULARY_H
#define VEK_ORVO_VOCABULARY_H

#include "VEKUnicodeString.h"
#include "VEKVisPropertiesValues.h"

// Name of a line type code, 1 to 7; every other code is written as solid.
const VEKUnicodeString& VEKGetLineTypeName(unsigned int code);
// Code of a line type name; a text that names none (an absent attribute included) is solid, 1.
unsigned int VEKGetLineTypeCode(const VEKUnicodeString& text);

// Name of a symbol code; null for a code without a name (6, 0, negative, above 9).
const VEKUnicodeString* VEKGetSymbolName(VEKSymbolType code);
// Code of a symbol name; a text that names none (an absent attribute included) is the dot, 8.
unsigned int VEKGetSymbolCode(const VEKUnicodeString& text);

// What the writers write for one value of `kind`. The general writer names the element and sets
// its type, and the point writer names it, for every kind; the flags say what comes on top.
struct VEKOrvoKindWrites {
  bool generalStates; // general: the show and pick states
  bool surfaceColor;  // surface: the colour child
  bool lineColor;     // line: the colour child
  bool lineStyle;     // line: the line type and the thickness
  bool pointItems;    // point: the colour child without alpha and the symbol
  bool inherited;     // surface and line: only what the record's inheritance flags let through
};

// The kind table, rows 0 to 5; fields in the order of VEKOrvoKindWrites: general states,
// surface colour, line colour, line style, point items, inherited.
inline constexpr VEKOrvoKindWrites KIND_WRITES_S[] = {
    {true, false, false, false, false, false}, // 0: show and pick states
    {false, true, false, false, false, false}, // 1: surface colour with alpha
    {false, false, true, true, false, false},  // 2: line colour, type and thickness
    {false, false, true, true, false, false},  // 3: the same as 2
    {false, false, false, false, true, false}, // 4: point colour and symbol
    {false, true, false, true, false, true},   // 5: surface colour, line type and thickness,
                                               //    as the inheritance flags let them through
};

// Every kind outside the table.
inline constexpr VEKOrvoKindWrites OTHER_KIND_WRITES_S = {false, false, false, false, false, false};

// The row of `kind`: kinds 0 to 5 have their own, every other value writes nothing on top.
// Inline, as every writer asks it first and the general writer does little else.
inline const VEKOrvoKindWrites& VEKGetKindWrites(int kind) {
  constexpr int KIND_ROWS_S = static_cast<int>(sizeof KIND_WRITES_S / sizeof KIND_WRITES_S[0]);
  return kind >= 0 && kind < KIND_ROWS_S ? KIND_WRITES_S[kind] : OTHER_KIND_WRITES_S;
}

// The record's inheritance flag of `type`, 0 when the record writes none.
unsigned int VEKGetInheritanceFlag(const VEKVisPropertiesValues& values, VEKVisPropertyType type);

#endif
