// SPDX-License-Identifier: MIT
// Reading: runs the matching reader on an attribute element and notes what it set, and the
// names and texts of the codes it sets.
#ifndef VEK_SCENE_READOUT_H
#define VEK_SCENE_READOUT_H

#include "VEKLightXmlElementItf.h"
#include "VEKResult.h"
#include "VEKSceneExport.h"
#include "VEKSceneKind.h"
#include "VEKVisPropertiesValues.h"

#include <string>

// What a reader did to a fresh record: its result, and each property it set (the last value
// set counts). `record` is the record as the reader left it.
struct VEKReadout {
  HRESULT result = S_OK;         // the reader's result
  bool colorSet = false;         // SetColor was the last colour call: red, green, blue
  bool colorReset = false;       // ResetColor was the last colour call
  unsigned int red = 0;          // as set
  unsigned int green = 0;        // as set
  unsigned int blue = 0;         // as set
  bool opacitySet = false;       // SetOpacity was called: alpha
  unsigned int alpha = 0;        // as set
  bool lineTypeSet = false;      // SetLineType was called: lineType
  unsigned int lineType = 0;     // as set
  bool widthSet = false;         // SetWidth was called: width
  unsigned int width = 0;        // the width index, as set
  bool symbolSet = false;        // SetSymbol was called: symbol
  unsigned int symbol = 0;       // as set
  bool showSet = false;          // SetShowAttr was called: show
  int show = 0;                  // as set
  bool pickSet = false;          // SetPickAttr was called: pick
  int pick = 0;                  // as set
  VEKVisPropertiesValues record; // the record as the reader left it
};

// Runs the reader of `kind` on `element` into a fresh record.
VEKSCENE_API VEKReadout VEKReadElement(VEKAttributeKind kind, const VEKLightXmlElementItf& element);

// The name of a result code ("S_OK", "E_NOTIMPL"...), or its value as 0x%08X.
VEKSCENE_API std::string VEKResultName(HRESULT result);

// The vocabulary text of line type code 1 to 7, or "" for any other code.
VEKSCENE_API std::string VEKLineTypeName(unsigned int code);
// The line type code that `name` names; false for a text that names none.
VEKSCENE_API bool VEKLineTypeCodeOf(const std::string& name, unsigned int& code);

// The vocabulary text of symbol code 1 to 5 or 7 to 9, or "" for any other code.
VEKSCENE_API std::string VEKSymbolName(unsigned int code);
// The symbol code that `name` names; false for a text that names none.
VEKSCENE_API bool VEKSymbolCodeOf(const std::string& name, unsigned int& code);

// The thickness text of a width index as the line writer prints it ("%g" millimetres).
VEKSCENE_API std::string VEKThicknessText(unsigned int width);

// The properties set, as `name=value` words: "colour=200,40,10 opacity=128 lineType=3(dashed)
// width=10(0.5mm)"; "nothing set" when the reader set none.
VEKSCENE_API std::string VEKDescribeReadout(const VEKReadout& readout);
// Appends that description to `out`.
VEKSCENE_API void VEKAppendReadout(const VEKReadout& readout, std::string& out);

// The properties a reader sets, in the order its description gives them.
enum class VEKReadProperty { Colour, Opacity, LineType, Width, Symbol, Show, Pick };
// Every one of them, in that order.
inline constexpr VEKReadProperty READ_PROPERTIES_S[] = {
    VEKReadProperty::Colour, VEKReadProperty::Opacity, VEKReadProperty::LineType,
    VEKReadProperty::Width,  VEKReadProperty::Symbol,  VEKReadProperty::Show,
    VEKReadProperty::Pick};
// "colour", "opacity", "lineType", "width", "symbol", "show" or "pick", as a description names
// them.
VEKSCENE_API const char* VEKReadPropertyName(VEKReadProperty property);
// The value of `property` as the description gives it after the name ("200,40,10", "reset",
// "3(dashed)", "10(0.5mm)", "0(shown)"); empty when the reader did not set it.
VEKSCENE_API std::string VEKReadPropertyText(const VEKReadout& readout, VEKReadProperty property);

#endif
