// SPDX-License-Identifier: MIT
// Line attributes: colour child, line type and thickness in millimetres, written and read; the
// reader finds the width index nearest to the thickness.
#include "VEKOrvoBaseServices.h"

#include "VEKOrvoBoundary.h"
#include "VEKOrvoColorProcedures.h"
#include "VEKOrvoLightServices.h"
#include "VEKOrvoVocabulary.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

// Nearest-width search: every index from 1 to 63 that lies strictly nearer to `millimetres`
// than all before it is set in turn, so the last call carries the nearest (the lowest of ties).
// Distances are compared by their bits, which order non-negative floats as their values do (and
// put a NaN above every number, so that it is never nearer): the best distance stays in an
// integer register across the 63 calls.
void VEKSetNearestWidth(double millimetres, VEKVisPropertiesValues& values) {
  const float target = VEKToFloat(millimetres);
  std::uint32_t best = VEKFloatBits(1000.0f);
  for (int index = 1; index <= 63; ++index) {
    const std::uint32_t distance = VEKFloatBits(std::fabs(target - VEKGetMMThickness(index, 1)));
    if (distance < best) {
      best = distance;
      values.SetWidth(static_cast<unsigned int>(index), 0);
    }
  }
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
  if (thickness.GetLengthInChar() != 0) {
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
