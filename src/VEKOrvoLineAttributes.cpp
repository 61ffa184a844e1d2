// SPDX-License-Identifier: MIT
// Line attributes: colour child, line type and thickness in millimetres, written and read; the
// reader finds the width index nearest to the thickness.
#include "VEKOrvoBaseServices.h"

#include "VEKOrvoBoundary.h"
#include "VEKOrvoColorProcedures.h"
#include "VEKOrvoLightServices.h"
#include "VEKOrvoVocabulary.h"
#include "VEKThicknessTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace {

// A line type code or a width index, and whether the record gave it.
struct VEKLineValue {
  unsigned int value = 0;
  bool obtained = false;
};

VEKLineValue VEKQueryLineType(const VEKVisPropertiesValues& values) {
  VEKLineValue lineType;
  lineType.obtained = values.GetLineType(lineType.value) == S_OK;
  return lineType;
}

VEKLineValue VEKQueryWidth(const VEKVisPropertiesValues& values) {
  VEKLineValue width;
  width.obtained = values.GetWidth(width.value) == S_OK;
  return width;
}

void VEKSetLineType(VEKLightXmlElement& element, const VEKLineValue& lineType) {
  if (lineType.obtained) {
    element.SetAttribute(LINE_TYPE_S, VEKGetLineTypeName(lineType.value));
  }
}

void VEKSetThickness(VEKLightXmlElement& element, const VEKLineValue& width) {
  if (!width.obtained) {
    return;
  }
  const float millimetres = VEKGetMMThickness(static_cast<int>(width.value), 1);
  VEKUnicodeString text;
  text.BuildFromNum(static_cast<double>(millimetres), "%g");
  element.SetAttribute(THICKNESS_S, text);
}

HRESULT VEKWriteLine(const VEKVisPropertiesValues& values, int kind, const VEKUnicodeString& name,
                     VEKLightXmlElement& element) {
  const VEKOrvoKindWrites& writes = VEKGetKindWrites(kind);
  if (!writes.lineStyle) {
    return S_FALSE;
  }
  VEKLineValue lineType;
  VEKLineValue width;
  if (writes.inherited) {
    // Every query comes before the element is touched, so that S_FALSE leaves it as it was.
    // Only a flag of exactly 1 lets a property through.
    const unsigned int lineTypeFlag = VEKGetInheritanceFlag(values, VEK_PROPERTY_LINE_TYPE);
    const unsigned int widthFlag = VEKGetInheritanceFlag(values, VEK_PROPERTY_WIDTH);
    if (lineTypeFlag == 1) {
      lineType = VEKQueryLineType(values);
    }
    if (widthFlag == 1) {
      width = VEKQueryWidth(values);
    }
    if (!lineType.obtained && !width.obtained) {
      return S_FALSE;
    }
  }
  element.SetTagName(name);
  element.SetAttribute(XSI_TYPE_S, LINE_ATTRIBUTES_TYPE_S);
  if (writes.lineColor) {
    const HRESULT hr = VEKAddSelectedColorChild(element, VEKQueryColor(values));
    if (FAILED(hr)) {
      return hr;
    }
  }
  // Without inheritance flags each value is asked for just before its attribute is written.
  if (!writes.inherited) {
    lineType = VEKQueryLineType(values);
  }
  VEKSetLineType(element, lineType);
  if (!writes.inherited) {
    width = VEKQueryWidth(values);
  }
  VEKSetThickness(element, width);
  return S_OK;
}

// Rounds to single precision; a value beyond the float range becomes an infinity, since the
// plain conversion of such a value is undefined.
float VEKToFloat(double value) {
  const auto largest = static_cast<double>(std::numeric_limits<float>::max());
  if (value > largest) {
    return std::numeric_limits<float>::infinity();
  }
  if (value < -largest) {
    return -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

std::uint32_t VEKFloatBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Nearest-width search: every index from 1 to 63 that lies strictly nearer to `target` than all
// before it is set in turn, so the last call carries the nearest (the lowest of ties). Distances
// are compared by their bits, which order non-negative floats as their values do (and put a NaN
// above every number, so that it is never nearer): the best distance stays in an integer
// register across the 63 calls.
void VEKSetNearestWidthByCalls(float target, VEKVisPropertiesValues& values) {
  std::uint32_t best = VEKFloatBits(1000.0f);
  for (int index = 1; index <= 63; ++index) {
    const std::uint32_t distance = VEKFloatBits(std::fabs(target - VEKGetMMThickness(index, 1)));
    if (distance < best) {
      best = distance;
      values.SetWidth(static_cast<unsigned int>(index), 0);
    }
  }
}

// The platform's thickness table, when the VEKGetMMThickness this module calls is the platform's
// own (no definition in front of it, and a platform that has the table); null otherwise.
const VEKThicknessTable* VEKOwnThicknessTable() {
  const VEKThicknessTable* table = &VEK_THICKNESS_TABLE_S;
  return table != nullptr && table->function == &VEKGetMMThickness ? table : nullptr;
}

// Targets within this many millimetres of 0 take the table's way (the platform's table holds
// 0.05 to 3.15 mm); any other number, infinities and NaN the calls' way.
constexpr float TABLE_TARGET_LIMIT_S = 16.0f;

// The nearest-width search on the platform's own table, without the 63 calls. The table rises
// from 0.05 mm in steps of 0.05 mm, so for a target within TABLE_TARGET_LIMIT_S the single-
// precision distance falls strictly (the step is far above the rounding of |target - mm|, an ulp
// of 2^-19 at most) up to the lowest nearest index and does not fall after it, and index 1 lies
// within 1000 mm: the search sets 1, 2, ... up to that index, each nearer than all before. The
// walk from the index of the rounded quotient finds it whatever the start; it moves a step at
// most. The platform's record keeps only the last width set, so it is set once; any other record
// (a derived one may see each call) gets every call in order. The test
// LineThicknessFastPath.AgreesWithTheCallsForEveryIndexAndBetween holds it to the calls' way.
void VEKSetNearestWidthByTable(const float (&mm)[64], float target,
                               VEKVisPropertiesValues& values) {
  const auto distance = [&](int index) { return VEKFloatBits(std::fabs(target - mm[index])); };
  const float quotient = target * 20.0f + 0.5f;
  int nearest = quotient < 1.0f ? 1 : quotient >= 63.0f ? 63 : static_cast<int>(quotient);
  while (nearest > 1 && distance(nearest - 1) <= distance(nearest)) {
    --nearest;
  }
  while (nearest < 63 && distance(nearest + 1) < distance(nearest)) {
    ++nearest;
  }
  if (typeid(values) == typeid(VEKVisPropertiesValues)) {
    values.SetWidth(static_cast<unsigned int>(nearest), 0);
    return;
  }
  for (int index = 1; index <= nearest; ++index) {
    values.SetWidth(static_cast<unsigned int>(index), 0);
  }
}

void VEKSetNearestWidth(double millimetres, VEKVisPropertiesValues& values) {
  const float target = VEKToFloat(millimetres);
  const VEKThicknessTable* table = VEKOwnThicknessTable();
  if (table != nullptr && std::fabs(target) <= TABLE_TARGET_LIMIT_S) {
    VEKSetNearestWidthByTable(table->mm, target, values);
  } else {
    VEKSetNearestWidthByCalls(target, values);
  }
}

// GetLengthInChar() != 0, without counting: a text whose first byte is not a UTF-8 continuation
// byte has a character; only one that starts with a continuation byte is counted.
bool VEKHasCharacter(const VEKUnicodeString& text) {
  if (text.GetSizeInBytes() == 0) {
    return false;
  }
  return (static_cast<unsigned char>(text.ToUtf8()[0]) & 0xC0u) != 0x80u ||
         text.GetLengthInChar() != 0;
}

HRESULT VEKReadLine(const VEKLightXmlElementItf& element, VEKVisPropertiesValues& values) {
  const VEKColorScan scan = VEKScanForColorChild(element, false);
  if (scan.colorChild != nullptr) {
    VEKColorRead color;
    if (!VEKReadColorWithAlpha(scan.colorChild, color)) {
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
  values.SetLineType(VEKGetLineTypeCode(element.GetAttribute(LINE_TYPE_S)), 0);
  const VEKUnicodeString& thickness = element.GetAttribute(THICKNESS_S);
  if (VEKHasCharacter(thickness)) {
    // A text that holds no number leaves the NaN, which sets no width.
    double millimetres = std::numeric_limits<double>::quiet_NaN();
    thickness.ConvertToNum(&millimetres, "%le");
    VEKSetNearestWidth(millimetres, values);
  }
  return S_OK;
}

} // namespace

HRESULT VEKOrvoGeneratorServices::CreateOrvoLineAttributes(VEKVisPropertiesValues& values, int kind,
                                                           const VEKUnicodeString& name,
                                                           VEKLightXmlElement& element) {
  return VEKGuardBoundary([&] { return VEKWriteLine(values, kind, name, element); });
}

HRESULT VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(VEKLightXmlElementItf* element,
                                                               VEKVisPropertiesValues& values) {
  if (element == nullptr) {
    return E_INVALIDARG;
  }
  return VEKGuardBoundary([&] { return VEKReadLine(*element, values); });
}
