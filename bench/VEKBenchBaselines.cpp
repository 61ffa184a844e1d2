// SPDX-License-Identifier: MIT
#include "VEKBenchBaselines.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Width index to millimetres: index i holds the float nearest to i * 0.05 mm.
constexpr float THICKNESS_MM_S[64] = {
    0.0f,  0.05f, 0.10f, 0.15f, 0.20f, 0.25f, 0.30f, 0.35f, 0.40f, 0.45f, 0.50f, 0.55f, 0.60f,
    0.65f, 0.70f, 0.75f, 0.80f, 0.85f, 0.90f, 0.95f, 1.00f, 1.05f, 1.10f, 1.15f, 1.20f, 1.25f,
    1.30f, 1.35f, 1.40f, 1.45f, 1.50f, 1.55f, 1.60f, 1.65f, 1.70f, 1.75f, 1.80f, 1.85f, 1.90f,
    1.95f, 2.00f, 2.05f, 2.10f, 2.15f, 2.20f, 2.25f, 2.30f, 2.35f, 2.40f, 2.45f, 2.50f, 2.55f,
    2.60f, 2.65f, 2.70f, 2.75f, 2.80f, 2.85f, 2.90f, 2.95f, 3.00f, 3.05f, 3.10f, 3.15f};

// Line type names by code 1..7; code 0 and codes above 7 are written as solid.
const char* const LINE_TYPES_S[8] = {"solid",     "solid",   "dotted",      "dashed",
                                     "dotDashed", "phantom", "smallDotted", "axis"};

// Ties a symbol's XML name to its numeric code. The point writer searches the table by code and
// the point reader by name, so one table keeps the two directions in step.
struct Symbol {
  const char* name;
  unsigned int code;
};
// Code 6 has no entry: the writer leaves the attribute out for a code that is not listed here.
const Symbol SYMBOLS_S[8] = {{"cross", 1},      {"plus", 2}, {"concentric", 3}, {"coincident", 4},
                             {"fullCircle", 5}, {"star", 7}, {"dot", 8},        {"smallDot", 9}};

// Compares exactly, case included. An absent attribute can be passed in as it stands, because
// pugixml gives an empty string for its value.
bool Equal(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

// Appends the Color child shared by the surface, line and point writers. The order red, green,
// blue, alpha is part of the result, since VEKCheckBaselines compares the text byte for byte.
// Components whose flag is false are ignored, so callers may pass placeholders for them.
void AppendColor(pugi::xml_node parent, bool withColor, unsigned int red, unsigned int green,
                 unsigned int blue, bool withAlpha, unsigned int alpha) {
  pugi::xml_node color = parent.append_child("Color");
  if (withColor) {
    color.append_attribute("red").set_value(red);
    color.append_attribute("green").set_value(green);
    color.append_attribute("blue").set_value(blue);
  }
  if (withAlpha) {
    color.append_attribute("alpha").set_value(alpha);
  }
}

// A colour component: `emptyValue` for an absent or empty attribute, otherwise digits 0..255.
bool ReadComponent(pugi::xml_attribute attribute, int emptyValue, int& value) {
  // pugixml returns an empty string, not null, for an absent attribute, so absent and empty take
  // the same branch.
  const char* text = attribute.value();
  if (*text == '\0') {
    value = emptyValue;
    return true;
  }
  int parsed = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') {
      return false;
    }
    parsed = parsed * 10 + (*text - '0');
    // Checking after each digit also keeps `parsed` from overflowing on long input: it is at most
    // 255 * 10 + 9 before the test. "256" goes 2, 25, 256 and is refused; "007" is accepted as 7.
    if (parsed > 255) {
      return false;
    }
  }
  value = parsed;
  return true;
}

// An absent component comes back as -1, which no parsed digits can give, so it stays distinct from
// a real 0. The && chain stops at the first malformed component and leaves the later outputs as
// the caller set them.
bool ReadColor(pugi::xml_node color, int& red, int& green, int& blue) {
  return ReadComponent(color.attribute("red"), -1, red) &&
         ReadComponent(color.attribute("green"), -1, green) &&
         ReadComponent(color.attribute("blue"), -1, blue);
}

// One absent component is enough for the callers to treat the whole colour as not given.
bool AnyMissing(int red, int green, int blue) {
  return red == -1 || green == -1 || blue == -1;
}

} // namespace

// Each attribute is written just when its getter returns S_OK, so a property the record does not
// supply leaves no trace in the element. A value other than VEK_SHOW or VEK_PICK is written as
// "false".
pugi::xml_node VEKWriteGeneralByHand(const VEKVisPropertiesValues& values, const char* name,
                                     pugi::xml_node parent) {
  pugi::xml_node element = parent.append_child(name);
  element.append_attribute("xsi:type").set_value("GeneralAttributes");
  VEKShowAttribut show = VEK_SHOW;
  if (values.GetShowAttr(show) == S_OK) {
    element.append_attribute("visible").set_value(show == VEK_SHOW ? "true" : "false");
  }
  VEKPickAttribut pick = VEK_PICK;
  if (values.GetPickAttr(pick) == S_OK) {
    element.append_attribute("selectable").set_value(pick == VEK_PICK ? "true" : "false");
  }
  return element;
}

pugi::xml_node VEKWriteSurfaceByHand(const VEKVisPropertiesValues& values, const char* name,
                                     pugi::xml_node parent) {
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  unsigned int alpha = 255;
  // A surface without a colour yields a null node. The test comes before append_child so that the
  // parent is left unchanged in that case.
  if (values.GetColor(red, green, blue) != S_OK) {
    return pugi::xml_node();
  }
  // The status is not tested, because the alpha attribute is written in either case; 255 is the
  // value it starts from.
  values.GetOpacity(alpha);
  pugi::xml_node element = parent.append_child(name);
  element.append_attribute("xsi:type").set_value("SurfaceAttributes");
  AppendColor(element, true, red, green, blue, true, alpha);
  return element;
}

pugi::xml_node VEKWriteLineByHand(const VEKVisPropertiesValues& values, const char* name,
                                  pugi::xml_node parent) {
  pugi::xml_node element = parent.append_child(name);
  element.append_attribute("xsi:type").set_value("LineAttributes");
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  unsigned int alpha = 255;
  const bool withColor = values.GetColor(red, green, blue) == S_OK;
  const bool withAlpha = values.GetOpacity(alpha) == S_OK;
  // Either property alone is enough for a Color child. Opacity without a colour gives a Color that
  // carries just alpha; with neither there is no child at all.
  if (withColor || withAlpha) {
    AppendColor(element, withColor, red, green, blue, withAlpha, alpha);
  }
  unsigned int code = 0;
  if (values.GetLineType(code) == S_OK) {
    // The range test comes before the lookup because the table has eight entries: code 3 gives
    // "dashed", code 9 falls back to entry 0, "solid".
    element.append_attribute("lineType").set_value(LINE_TYPES_S[code <= 7 ? code : 0]);
  }
  unsigned int width = 0;
  if (values.GetWidth(width) == S_OK) {
    // %g rounds to six significant digits and drops trailing zeros, which hides the float's error:
    // index 7 holds the float nearest 0.35 and prints "0.35", index 20 prints "1". Width 0 or a
    // width above 63 prints "0".
    char text[32];
    std::snprintf(text, sizeof text, "%g",
                  static_cast<double>(width >= 1 && width <= 63 ? THICKNESS_MM_S[width] : 0.0f));
    element.append_attribute("thickness").set_value(text);
  }
  return element;
}

pugi::xml_node VEKWritePointByHand(const VEKVisPropertiesValues& values, const char* name,
                                   pugi::xml_node parent) {
  // The point element carries no xsi:type attribute, unlike the elements of the three writers
  // above.
  pugi::xml_node element = parent.append_child(name);
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  if (values.GetColor(red, green, blue) == S_OK) {
    AppendColor(element, true, red, green, blue, false, 0);
  }
  VEKSymbolType symbol = VEK_SYMBOL_DOT;
  if (values.GetSymbolType(symbol) == S_OK) {
    // If no entry has the record's code, the loop ends without adding a symbol attribute.
    for (const Symbol& entry : SYMBOLS_S) {
      if (entry.code == static_cast<unsigned int>(symbol)) {
        element.append_attribute("symbol").set_value(entry.name);
        break;
      }
    }
  }
  return element;
}

bool VEKReadGeneralByHand(pugi::xml_node element, VEKVisPropertiesValues& values) {
  // Just the exact text "false" switches a flag off. Absent, empty or other text, "0" included,
  // gives the shown and pickable state, so both properties are set on every call.
  values.SetShowAttr(Equal(element.attribute("visible").value(), "false") ? VEK_NO_SHOW : VEK_SHOW);
  values.SetPickAttr(Equal(element.attribute("selectable").value(), "false") ? VEK_NO_PICK
                                                                             : VEK_PICK);
  return true;
}

bool VEKReadSurfaceByHand(pugi::xml_node element, VEKVisPropertiesValues& values) {
  // Children are taken in document order and the first Color ends the walk. A material in front of
  // it makes the reader refuse the element, while one behind it is not looked at. Without either,
  // the result is true and the record is untouched.
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    const char* tag = child.name();
    if (Equal(tag, "Material") || Equal(tag, "MaterialId")) {
      return false;
    }
    if (!Equal(tag, "Color")) {
      continue;
    }
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    // All four components are parsed before the first setter runs, so a refused element leaves the
    // record as it was.
    if (!ReadColor(child, red, green, blue) ||
        !ReadComponent(child.attribute("alpha"), 255, alpha)) {
      return false;
    }
    if (!AnyMissing(red, green, blue)) {
      values.SetColor(static_cast<unsigned int>(red), static_cast<unsigned int>(green),
                      static_cast<unsigned int>(blue), 0);
    }
    // Opacity is handled apart from the colour here: a Color with just alpha="128" sets opacity
    // 128 and no colour. An alpha of 255, given or assumed for an absent one, sets nothing.
    if (alpha != 255) {
      values.SetOpacity(static_cast<unsigned int>(alpha), 0);
    }
    return true;
  }
  return true;
}

bool VEKReadLineByHand(pugi::xml_node element, VEKVisPropertiesValues& values) {
  if (pugi::xml_node color = element.child("Color")) {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    if (!ReadColor(color, red, green, blue) ||
        !ReadComponent(color.attribute("alpha"), 255, alpha)) {
      return false;
    }
    // For a line an incomplete colour resets the record's colour and its alpha is ignored as well,
    // which differs from the surface reader.
    if (AnyMissing(red, green, blue)) {
      values.ResetColor();
    } else {
      values.SetColor(static_cast<unsigned int>(red), static_cast<unsigned int>(green),
                      static_cast<unsigned int>(blue), 0);
      if (alpha != 255) {
        values.SetOpacity(static_cast<unsigned int>(alpha), 0);
      }
    }
  }
  const char* lineType = element.attribute("lineType").value();
  unsigned int code = 1;
  // The search starts at 1 because entries 0 and 1 are both "solid", so that name reads as code 1.
  // An absent or unknown name keeps the initial 1, and the line type is thus set whenever the
  // colour was accepted.
  for (unsigned int i = 1; i <= 7; ++i) {
    if (Equal(lineType, LINE_TYPES_S[i])) {
      code = i;
      break;
    }
  }
  values.SetLineType(code, 0);
  const pugi::xml_attribute thickness = element.attribute("thickness");
  // An absent or empty thickness leaves the record's width alone.
  if (*thickness.value() != '\0') {
    const float target = thickness.as_float();
    float best = 1000.0f;
    unsigned int nearest = 0;
    // Picks the nearest table entry. For 0.37 the distance to index 7 (0.35) is 0.02 and to index
    // 8 (0.40) 0.03, so 7 wins. Index 0 is not a candidate, so a thickness of 0 becomes index 1.
    for (unsigned int index = 1; index <= 63; ++index) {
      const float distance = std::fabs(target - THICKNESS_MM_S[index]);
      if (distance < best) {
        best = distance;
        nearest = index;
      }
    }
    // `nearest` is still 0 when no entry lies within 1000 mm of the target, as for 2000; the width
    // is then not set.
    if (nearest != 0) {
      values.SetWidth(nearest, 0);
    }
  }
  return true;
}

bool VEKReadPointByHand(pugi::xml_node element, VEKVisPropertiesValues& values) {
  if (pugi::xml_node color = element.child("Color")) {
    int red = 0;
    int green = 0;
    int blue = 0;
    // The alpha attribute is not read for a point, so a malformed alpha does not make it refuse
    // the element.
    if (!ReadColor(color, red, green, blue)) {
      return false;
    }
    if (!AnyMissing(red, green, blue)) {
      values.SetColor(static_cast<unsigned int>(red), static_cast<unsigned int>(green),
                      static_cast<unsigned int>(blue), 0);
    }
  }
  const char* symbol = element.attribute("symbol").value();
  // Code 8 is "dot", the symbol set for an absent or unknown name.
  unsigned int code = 8;
  for (const Symbol& entry : SYMBOLS_S) {
    if (Equal(symbol, entry.name)) {
      code = entry.code;
      break;
    }
  }
  values.SetSymbol(code);
  return true;
}
