// SPDX-License-Identifier: MIT
#include "VEKOrvoBaseServices.h"

#include "VEKOrvoBoundary.h"
#include "VEKOrvoLightServices.h"

#include <limits>

namespace {

// Colour child build: a local colour element, filled by the platform's colour writer (with
// alpha when `alpha` is given) and appended to `element`. E_FAIL, nothing added, when the
// colour writer refuses.
HRESULT AddColorChild(VEKLightXmlElement& element, int red, int green, int blue, const int* alpha) {
  VEKLightXmlElement local;
  const HRESULT hr =
      alpha != nullptr
          ? VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(red, green, blue, *alpha, COLOR_S,
                                                               local)
          : VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(red, green, blue, COLOR_S, local);
  if (FAILED(hr)) {
    return E_FAIL;
  }
  element.AddChild(local);
  return S_OK;
}

// A record component as the colour writer's int argument. Values above INT_MAX saturate
// instead of wrapping, so that 4294967295 is refused like any other value above 255 and never
// reaches the colour writer as -1, its "no colour" marker.
int ColorArgument(unsigned int value) {
  return value > static_cast<unsigned int>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(value);
}

// What a writer learnt of the record's colour and opacity.
struct ColorQuery {
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  unsigned int alpha = 255;
  bool colorAvailable = false;
  bool alphaAvailable = false;
};

// Asks the record for colour and opacity, with the presets the writers rely on.
ColorQuery QueryColor(const VEKVisPropertiesValues& values) {
  ColorQuery query;
  query.colorAvailable = values.GetColor(query.red, query.green, query.blue) == S_OK;
  query.alphaAvailable = values.GetOpacity(query.alpha) == S_OK;
  return query;
}

// Colour selection rule: with alpha when both are available, without alpha for a colour
// alone, -1 components with the alpha for an opacity alone, no child for neither.
HRESULT AddSelectedColorChild(VEKLightXmlElement& element, const ColorQuery& query) {
  const int alpha = ColorArgument(query.alpha);
  if (query.colorAvailable) {
    return AddColorChild(element, ColorArgument(query.red), ColorArgument(query.green),
                         ColorArgument(query.blue), query.alphaAvailable ? &alpha : nullptr);
  }
  if (query.alphaAvailable) {
    return AddColorChild(element, -1, -1, -1, &alpha);
  }
  return S_OK;
}

unsigned int QueryInheritance(const VEKVisPropertiesValues& values, VEKVisPropertyType type) {
  unsigned int flag = 0;
  values.GetInheritance(type, flag);
  return flag;
}

// Name of a line type code; codes without a name are written as solid.
const VEKUnicodeString& LineTypeName(unsigned int code) {
  switch (code) {
  case 2:
    return DOTTED_S;
  case 3:
    return DASHED_S;
  case 4:
    return DOT_DASHED_S;
  case 5:
    return PHANTOM_S;
  case 6:
    return SMALL_DOTTED_S;
  case 7:
    return JIS_AXIS_S;
  default:
    return SOLID_S;
  }
}

// Name of a symbol code; null for a code without a name (6, 0, negative, above 9).
const VEKUnicodeString* SymbolName(VEKSymbolType code) {
  switch (static_cast<int>(code)) {
  case 1:
    return &CROSS_S;
  case 2:
    return &PLUS_S;
  case 3:
    return &CONCENTRIC_S;
  case 4:
    return &COINCIDENT_S;
  case 5:
    return &FULLCIRCLE_S;
  case 7:
    return &STAR_S;
  case 8:
    return &DOT_S;
  case 9:
    return &SMALLDOT_S;
  default:
    return nullptr;
  }
}

void SetThickness(VEKLightXmlElement& element, unsigned int widthIndex) {
  const float millimetres = VEKGetMMThickness(static_cast<int>(widthIndex), 1);
  VEKUnicodeString text;
  text.BuildFromNum(static_cast<double>(millimetres), "%g");
  element.SetAttribute(THICKNESS_S, text);
}

HRESULT WriteGeneral(const VEKVisPropertiesValues& values, int kind, const VEKUnicodeString& name,
                     VEKLightXmlElement& element) {
  element.SetTagName(name);
  element.SetAttribute(XSI_TYPE_S, GENERAL_ATTRIBUTES_TYPE_S);
  if (kind != 0) {
    return S_OK;
  }
  VEKShowAttribut show = VEK_SHOW;
  const bool showObtained = values.GetShowAttr(show) == S_OK;
  if (showObtained) {
    element.SetAttribute(VISIBLE_S, show == 0 ? TRUE_S : FALSE_S);
  }
  VEKPickAttribut pick = VEK_PICK;
  const bool pickObtained = values.GetPickAttr(pick) == S_OK;
  if (pickObtained) {
    element.SetAttribute(SELECTABLE_S, pick == 1 ? TRUE_S : FALSE_S);
  }
  // Only a pair that was really obtained counts as the defaults.
  return (showObtained && pickObtained && show == 0 && pick == 1) ? S_FALSE : S_OK;
}

HRESULT WriteSurface(const VEKVisPropertiesValues& values, int kind, const VEKUnicodeString& name,
                     VEKLightXmlElement& element) {
  if (kind != 1 && kind != 5) {
    return S_FALSE;
  }
  unsigned int colorFlag = 1;
  unsigned int opacityFlag = 1;
  if (kind == 5) {
    colorFlag = QueryInheritance(values, VEK_PROPERTY_COLOR);
    opacityFlag = QueryInheritance(values, VEK_PROPERTY_OPACITY);
  }
  ColorQuery query = QueryColor(values);
  if (kind == 1) {
    // The alpha is written as GetOpacity left it, the preset 255 when it wrote nothing.
    if (!query.colorAvailable) {
      return S_FALSE;
    }
    query.alphaAvailable = true;
  } else {
    query.colorAvailable = query.colorAvailable && colorFlag != 0;
    query.alphaAvailable = query.alphaAvailable && opacityFlag != 0;
    if (!query.colorAvailable && !query.alphaAvailable) {
      return S_FALSE;
    }
  }
  element.SetTagName(name);
  element.SetAttribute(XSI_TYPE_S, SURFACE_ATTRIBUTES_TYPE_S);
  return AddSelectedColorChild(element, query);
}

HRESULT WriteLine(const VEKVisPropertiesValues& values, int kind, const VEKUnicodeString& name,
                  VEKLightXmlElement& element) {
  unsigned int lineType = 0;
  unsigned int width = 0;
  bool lineTypeObtained = false;
  bool widthObtained = false;
  if (kind == 2 || kind == 3) {
    element.SetTagName(name);
    element.SetAttribute(XSI_TYPE_S, LINE_ATTRIBUTES_TYPE_S);
    const HRESULT hr = AddSelectedColorChild(element, QueryColor(values));
    if (FAILED(hr)) {
      return hr;
    }
    lineTypeObtained = values.GetLineType(lineType) == S_OK;
    if (lineTypeObtained) {
      element.SetAttribute(LINE_TYPE_S, LineTypeName(lineType));
    }
    widthObtained = values.GetWidth(width) == S_OK;
    if (widthObtained) {
      SetThickness(element, width);
    }
    return S_OK;
  }
  if (kind != 5) {
    return S_FALSE;
  }
  // Only a flag of exactly 1 lets a property through.
  const unsigned int lineTypeFlag = QueryInheritance(values, VEK_PROPERTY_LINE_TYPE);
  const unsigned int widthFlag = QueryInheritance(values, VEK_PROPERTY_WIDTH);
  lineTypeObtained = lineTypeFlag == 1 && values.GetLineType(lineType) == S_OK;
  widthObtained = widthFlag == 1 && values.GetWidth(width) == S_OK;
  if (!lineTypeObtained && !widthObtained) {
    return S_FALSE;
  }
  element.SetTagName(name);
  element.SetAttribute(XSI_TYPE_S, LINE_ATTRIBUTES_TYPE_S);
  if (lineTypeObtained) {
    element.SetAttribute(LINE_TYPE_S, LineTypeName(lineType));
  }
  if (widthObtained) {
    SetThickness(element, width);
  }
  return S_OK;
}

HRESULT WritePoint(const VEKVisPropertiesValues& values, int kind, const VEKUnicodeString& name,
                   VEKLightXmlElement& element) {
  element.SetTagName(name);
  if (kind != 4) {
    return S_OK;
  }
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  if (values.GetColor(red, green, blue) == S_OK) {
    const HRESULT hr = AddColorChild(element, ColorArgument(red), ColorArgument(green),
                                     ColorArgument(blue), nullptr);
    if (FAILED(hr)) {
      return hr;
    }
  }
  VEKSymbolType symbol = VEK_SYMBOL_DOT;
  if (values.GetSymbolType(symbol) == S_OK) {
    if (const VEKUnicodeString* symbolName = SymbolName(symbol)) {
      element.SetAttribute(SYMBOL_TYPE_S, *symbolName);
    }
  }
  return S_OK;
}

} // namespace

HRESULT VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(VEKVisPropertiesValues& values,
                                                              int kind,
                                                              const VEKUnicodeString& name,
                                                              VEKLightXmlElement& element) {
  return VEKGuardBoundary([&] { return WriteGeneral(values, kind, name, element); });
}

HRESULT VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(VEKVisPropertiesValues& values,
                                                              int kind,
                                                              const VEKUnicodeString& name,
                                                              VEKLightXmlElement& element) {
  return VEKGuardBoundary([&] { return WriteSurface(values, kind, name, element); });
}

HRESULT VEKOrvoGeneratorServices::CreateOrvoLineAttributes(VEKVisPropertiesValues& values, int kind,
                                                           const VEKUnicodeString& name,
                                                           VEKLightXmlElement& element) {
  return VEKGuardBoundary([&] { return WriteLine(values, kind, name, element); });
}

HRESULT VEKOrvoGeneratorServices::CreateOrvoPointAttributes(VEKVisPropertiesValues& values,
                                                            int kind, const VEKUnicodeString& name,
                                                            VEKLightXmlElement& element) {
  return VEKGuardBoundary([&] { return WritePoint(values, kind, name, element); });
}
