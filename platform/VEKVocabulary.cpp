// SPDX-License-Identifier: MIT
#include "VEKOrvoLightServices.h"

// Defines the shared string constants for the names and values of an XML vocabulary, then two
// tables that pair integer codes with some of them. The tables hold the addresses of these strings
// rather than copies, so a spelling is changed here once and both tables follow.
const VEKUnicodeString XSI_TYPE_S("xsi:type");
const VEKUnicodeString GENERAL_ATTRIBUTES_TYPE_S("GeneralAttributes");
const VEKUnicodeString SURFACE_ATTRIBUTES_TYPE_S("SurfaceAttributes");
const VEKUnicodeString LINE_ATTRIBUTES_TYPE_S("LineAttributes");
const VEKUnicodeString COLOR_S("Color");
const VEKUnicodeString MATERIAL_S("Material");
const VEKUnicodeString MATERIAL_ID_S("MaterialId");
const VEKUnicodeString VISIBLE_S("visible");
const VEKUnicodeString SELECTABLE_S("selectable");
const VEKUnicodeString TRUE_S("true");
const VEKUnicodeString FALSE_S("false");
const VEKUnicodeString LINE_TYPE_S("lineType");
const VEKUnicodeString THICKNESS_S("thickness");
const VEKUnicodeString SOLID_S("solid");
const VEKUnicodeString DOTTED_S("dotted");
const VEKUnicodeString DASHED_S("dashed");
const VEKUnicodeString DOT_DASHED_S("dotDashed");
const VEKUnicodeString PHANTOM_S("phantom");
const VEKUnicodeString SMALL_DOTTED_S("smallDotted");
// The text is plain "axis", unlike the constant's name; it is paired with line type code 7.
const VEKUnicodeString JIS_AXIS_S("axis");
const VEKUnicodeString SYMBOL_TYPE_S("symbol");
const VEKUnicodeString CROSS_S("cross");
const VEKUnicodeString PLUS_S("plus");
const VEKUnicodeString CONCENTRIC_S("concentric");
const VEKUnicodeString COINCIDENT_S("coincident");
const VEKUnicodeString FULLCIRCLE_S("fullCircle");
const VEKUnicodeString STAR_S("star");
const VEKUnicodeString DOT_S("dot");
const VEKUnicodeString SMALLDOT_S("smallDot");
const VEKUnicodeString RED_S("red");
const VEKUnicodeString GREEN_S("green");
const VEKUnicodeString BLUE_S("blue");
const VEKUnicodeString ALPHA_S("alpha");

// Codes run from 1 to 7 without a gap, so here code n sits at index n - 1; 0 has no entry.
const VEKOrvoNamedCode LINE_TYPE_NAMES_S[7] = {
    {1, &SOLID_S},   {2, &DOTTED_S},       {3, &DASHED_S},  {4, &DOT_DASHED_S},
    {5, &PHANTOM_S}, {6, &SMALL_DOTTED_S}, {7, &JIS_AXIS_S}};
// Code 6 has no entry, so position does not give the code: 5 is at index 4, but 7 is at index 5
// and 9 at index 7. A lookup has to compare the stored codes, and the array bound must change with
// the number of rows.
const VEKOrvoNamedCode SYMBOL_NAMES_S[8] = {
    {1, &CROSS_S},      {2, &PLUS_S}, {3, &CONCENTRIC_S}, {4, &COINCIDENT_S},
    {5, &FULLCIRCLE_S}, {7, &STAR_S}, {8, &DOT_S},        {9, &SMALLDOT_S}};
