// SPDX-License-Identifier: MIT
// Point attributes: a colour child without alpha and the symbol, written and read; the element
// has no type attribute.
#include "VEKOrvoBaseServices.h"

#include "VEKOrvoBoundary.h"
#include "VEKOrvoColorProcedures.h"
#include "VEKOrvoLightServices.h"
#include "VEKOrvoVocabulary.h"

namespace {

// Moves colour and symbol between a record and a point element. Both directions treat the two
// items separately: one that is not available does not stop the other, but a colour that the
// platform's writer or reader refuses ends the call before the symbol is handled.
HRESULT VEKWritePoint(const VEKVisPropertiesValues& values, int kind, const VEKUnicodeString& name,
                      VEKLightXmlElement& element) {
  element.SetTagName(name);
  // A kind without point items still yields a named element and S_OK, not S_FALSE as for surfaces
  // and lines.
  if (!VEKGetKindWrites(kind).pointItems) {
    return S_OK;
  }
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  if (values.GetColor(red, green, blue) == S_OK) {
    const HRESULT hr = VEKAddColorChild(element, VEKColorArgument(red), VEKColorArgument(green),
                                        VEKColorArgument(blue), nullptr);
    // The tag name set above stays on the element after this failure.
    if (FAILED(hr)) {
      return hr;
    }
  }
  VEKSymbolType symbol = VEK_SYMBOL_DOT;
  if (values.GetSymbolType(symbol) == S_OK) {
    // A symbol without a name leaves the attribute out and is no error.
    if (const VEKUnicodeString* symbolName = VEKGetSymbolName(symbol)) {
      element.SetAttribute(SYMBOL_TYPE_S, *symbolName);
    }
  }
  return S_OK;
}

HRESULT VEKReadPoint(const VEKLightXmlElementItf& element, VEKVisPropertiesValues& values) {
  const VEKColorScan scan = VEKScanForColorChild(element, false);
  if (scan.colorChild != nullptr) {
    VEKColorRead color;
    if (!VEKReadColorWithoutAlpha(scan.colorChild, color)) {
      return E_FAIL;
    }
    // One component of -1 is enough to leave the record's colour as it was; the line reader resets
    // it instead.
    if (!color.AnyMissing()) {
      color.SetColorOn(values);
    }
  }
  // Runs with or without a colour child.
  values.SetSymbol(VEKGetSymbolCode(element.GetAttribute(SYMBOL_TYPE_S)));
  return S_OK;
}

} // namespace

HRESULT VEKOrvoGeneratorServices::CreateOrvoPointAttributes(VEKVisPropertiesValues& values,
                                                            int kind, const VEKUnicodeString& name,
                                                            VEKLightXmlElement& element) {
  return VEKGuardBoundary([&] { return VEKWritePoint(values, kind, name, element); });
}

HRESULT VEKOrvoTranslatorServices::TranslateOrvoPointAttributes(VEKLightXmlElementItf* element,
                                                                VEKVisPropertiesValues& values) {
  if (element == nullptr) {
    return E_INVALIDARG;
  }
  return VEKGuardBoundary([&] { return VEKReadPoint(*element, values); });
}
