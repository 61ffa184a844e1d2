// SPDX-License-Identifier: MIT
#include "VEKOrvoBaseServices.h"

#include "VEKOrvoBoundary.h"
#include "VEKOrvoLightServices.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Outcome of the colour-child scan.
struct ColorScan {
  VEKLightXmlElementItf* colorChild = nullptr; // the first child named COLOR_S, if any
  bool materialFirst = false; // a material child came first (only when asked to look for one)
};

// Colour-child scan: walks the children in order, passing over null ones, and stops at the
// first colour child or, when `materialStops`, at a material or material identifier child.
ColorScan ScanForColorChild(const VEKLightXmlElementItf& element, bool materialStops) {
  ColorScan scan;
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    VEKLightXmlElementItf* child = element.GetNextChild(position);
    if (child == nullptr) {
      continue;
    }
    const VEKUnicodeString& tag = child->GetTagName();
    if (tag == COLOR_S) {
      scan.colorChild = child;
      return scan;
    }
    if (materialStops && (tag == MATERIAL_S || tag == MATERIAL_ID_S)) {
      scan.materialFirst = true;
      return scan;
    }
  }
  return scan;
}

// Components read from a colour child; -1 in red, green or blue means no colour.
struct ColorRead {
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 255;

  bool AnyMissing() const { return red == -1 || green == -1 || blue == -1; }
  void SetColorOn(VEKVisPropertiesValues& values) const {
    values.SetColor(static_cast<unsigned int>(red), static_cast<unsigned int>(green),
                    static_cast<unsigned int>(blue), 0);
  }
};

// The colour reader with alpha; false when it refuses the child.
bool ReadColorWithAlpha(VEKLightXmlElementItf* child, ColorRead& color) {
  return SUCCEEDED(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(
      child, color.red, color.green, color.blue, color.alpha));
}

// The colour reader without alpha; false when it refuses the child.
bool ReadColorWithoutAlpha(VEKLightXmlElementItf* child, ColorRead& color) {
  return SUCCEEDED(VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(child, color.red,
                                                                         color.green, color.blue));
}

unsigned int LineTypeCode(const VEKUnicodeString& text) {
  const VEKUnicodeString* const names[] = {&SOLID_S,   &DOTTED_S,       &DASHED_S,  &DOT_DASHED_S,
                                           &PHANTOM_S, &SMALL_DOTTED_S, &JIS_AXIS_S};
  for (unsigned int i = 0; i < 7; ++i) {
    if (text == *names[i]) {
      return i + 1;
    }
  }
  return 1;
}

unsigned int SymbolCode(const VEKUnicodeString& text) {
  struct Entry {
    const VEKUnicodeString* name;
    unsigned int code;
  };
  const Entry entries[] = {{&CROSS_S, 1},      {&PLUS_S, 2}, {&CONCENTRIC_S, 3}, {&COINCIDENT_S, 4},
                           {&FULLCIRCLE_S, 5}, {&STAR_S, 7}, {&DOT_S, 8},        {&SMALLDOT_S, 9}};
  for (const Entry& entry : entries) {
    if (text == *entry.name) {
      return entry.code;
    }
  }
  return 8;
}

// Rounds to single precision; a value beyond the float range becomes an infinity, since the
// plain conversion of such a value is undefined.
float ToFloat(double value) {
  const auto largest = static_cast<double>(std::numeric_limits<float>::max());
  if (value > largest) {
    return std::numeric_limits<float>::infinity();
  }
  if (value < -largest) {
    return -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

std::uint32_t FloatBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Nearest-width search: every index from 1 to 63 that lies strictly nearer to `millimetres`
// than all before it is set in turn, so the last call carries the nearest (the lowest of ties).
// Distances are compared by their bits, which order non-negative floats as their values do (and
// put a NaN above every number, so that it is never nearer): the best distance stays in an
// integer register across the 63 calls.
void SetNearestWidth(double millimetres, VEKVisPropertiesValues& values) {
  const float target = ToFloat(millimetres);
  std::uint32_t best = FloatBits(1000.0f);
  for (int index = 1; index <= 63; ++index) {
    const std::uint32_t distance = FloatBits(std::fabs(target - VEKGetMMThickness(index, 1)));
    if (distance < best) {
      best = distance;
      values.SetWidth(static_cast<unsigned int>(index), 0);
    }
  }
}

HRESULT ReadGeneral(const VEKLightXmlElementItf& element, VEKVisPropertiesValues& values) {
  values.SetShowAttr(element.GetAttribute(VISIBLE_S) == FALSE_S ? VEK_NO_SHOW : VEK_SHOW);
  values.SetPickAttr(element.GetAttribute(SELECTABLE_S) == FALSE_S ? VEK_NO_PICK : VEK_PICK);
  return S_OK;
}

HRESULT ReadSurface(const VEKLightXmlElementItf& element, VEKVisPropertiesValues& values) {
  const ColorScan scan = ScanForColorChild(element, true);
  if (scan.materialFirst) {
    return E_NOTIMPL;
  }
  if (scan.colorChild == nullptr) {
    return S_OK;
  }
  ColorRead color;
  if (!ReadColorWithAlpha(scan.colorChild, color)) {
    return E_FAIL;
  }
  if (!color.AnyMissing()) {
    color.SetColorOn(values);
  }
  if (color.alpha != 255) {
    values.SetOpacity(static_cast<unsigned int>(color.alpha), 0);
  }
  return S_OK;
}

HRESULT ReadLine(const VEKLightXmlElementItf& element, VEKVisPropertiesValues& values) {
  const ColorScan scan = ScanForColorChild(element, false);
  if (scan.colorChild != nullptr) {
    ColorRead color;
    if (!ReadColorWithAlpha(scan.colorChild, color)) {
      return E_FAIL;
    }
    if (color.AnyMissing()) {
      values.ResetColor();
    } else {
      color.SetColorOn(values);
      if (color.alpha != 255) {
        values.SetOpacity(static_cast<unsigned int>(color.alpha), 0);
      }
    }
  }
  values.SetLineType(LineTypeCode(element.GetAttribute(LINE_TYPE_S)), 0);
  const VEKUnicodeString& thickness = element.GetAttribute(THICKNESS_S);
  if (thickness.GetLengthInChar() != 0) {
    // A text that holds no number leaves the NaN, which sets no width.
    double millimetres = std::numeric_limits<double>::quiet_NaN();
    thickness.ConvertToNum(&millimetres, "%le");
    SetNearestWidth(millimetres, values);
  }
  return S_OK;
}

HRESULT ReadPoint(const VEKLightXmlElementItf& element, VEKVisPropertiesValues& values) {
  const ColorScan scan = ScanForColorChild(element, false);
  if (scan.colorChild != nullptr) {
    ColorRead color;
    if (!ReadColorWithoutAlpha(scan.colorChild, color)) {
      return E_FAIL;
    }
    if (!color.AnyMissing()) {
      color.SetColorOn(values);
    }
  }
  values.SetSymbol(SymbolCode(element.GetAttribute(SYMBOL_TYPE_S)));
  return S_OK;
}

// Runs `read` on a non-null element inside the boundary guard.
template <typename Read>
HRESULT Translate(VEKLightXmlElementItf* element, VEKVisPropertiesValues& values, Read read) {
  if (element == nullptr) {
    return E_INVALIDARG;
  }
  return VEKGuardBoundary([&] { return read(*element, values); });
}

} // namespace

HRESULT VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(VEKLightXmlElementItf* element,
                                                                  VEKVisPropertiesValues& values) {
  return Translate(element, values, ReadGeneral);
}

HRESULT VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(VEKLightXmlElementItf* element,
                                                                  VEKVisPropertiesValues& values) {
  return Translate(element, values, ReadSurface);
}

HRESULT VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(VEKLightXmlElementItf* element,
                                                               VEKVisPropertiesValues& values) {
  return Translate(element, values, ReadLine);
}

HRESULT VEKOrvoTranslatorServices::TranslateOrvoPointAttributes(VEKLightXmlElementItf* element,
                                                                VEKVisPropertiesValues& values) {
  return Translate(element, values, ReadPoint);
}
