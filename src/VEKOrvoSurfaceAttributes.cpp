// SPDX-License-Identifier: MIT
// Surface attributes: colour and opacity in one colour child, written and read; a material
// child before the colour child is refused on reading.
#include "VEKOrvoBaseServices.h"

#include "VEKOrvoBoundary.h"
#include "VEKOrvoColorProcedures.h"
#include "VEKOrvoLightServices.h"
#include "VEKOrvoVocabulary.h"

namespace {

// Converts between a record's colour and opacity and one colour child of a surface element. The
// writer settles what is available, then hands the query to VEKAddSelectedColorChild, which picks
// the form of the child. The reader goes the other way and applies colour and opacity
// independently.
HRESULT VEKWriteSurface(const VEKVisPropertiesValues& values, int kind,
                        const VEKUnicodeString& name, VEKLightXmlElement& element) {
  const VEKOrvoKindWrites& writes = VEKGetKindWrites(kind);
  if (!writes.surfaceColor) {
    return S_FALSE;
  }
  unsigned int colorFlag = 1;
  unsigned int opacityFlag = 1;
  if (writes.inherited) {
    colorFlag = VEKGetInheritanceFlag(values, VEK_PROPERTY_COLOR);
    opacityFlag = VEKGetInheritanceFlag(values, VEK_PROPERTY_OPACITY);
  }
  // Asked before the element is touched, so that each S_FALSE below leaves it unchanged.
  VEKColorQuery query = VEKQueryColor(values);
  if (!writes.inherited) {
    // The alpha is written as GetOpacity left it, the preset 255 when it wrote nothing.
    if (!query.colorAvailable) {
      return S_FALSE;
    }
    query.alphaAvailable = true;
  } else {
    // Any nonzero flag lets the value through, so a flag of 2 passes here although the line writer
    // would stop it.
    query.colorAvailable = query.colorAvailable && colorFlag != 0;
    query.alphaAvailable = query.alphaAvailable && opacityFlag != 0;
    if (!query.colorAvailable && !query.alphaAvailable) {
      return S_FALSE;
    }
  }
  element.SetTagName(name);
  element.SetAttribute(XSI_TYPE_S, SURFACE_ATTRIBUTES_TYPE_S);
  // With opacity 128 alone, the child gets components -1, -1, -1 and alpha 128. A refusal here
  // returns E_FAIL with the tag name and type already set.
  return VEKAddSelectedColorChild(element, query);
}

HRESULT VEKReadSurface(const VEKLightXmlElementItf& element, VEKVisPropertiesValues& values) {
  const VEKColorScan scan = VEKScanForColorChild(element, true);
  // Returned before any setter runs, so the record keeps its values.
  if (scan.materialFirst) {
    return E_NOTIMPL;
  }
  if (scan.colorChild == nullptr) {
    return S_OK;
  }
  VEKColorRead color;
  if (!VEKReadColorWithAlpha(scan.colorChild, color)) {
    return E_FAIL;
  }
  if (!color.AnyMissing()) {
    color.SetColorOn(values);
  }
  // Checked even when the colour is missing: -1, -1, -1 with alpha 128 sets the opacity alone. An
  // alpha of 255 sets nothing, so an opacity already in the record stays.
  if (color.alpha != 255) {
    values.SetOpacity(static_cast<unsigned int>(color.alpha), 0);
  }
  return S_OK;
}

} // namespace

HRESULT VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(VEKVisPropertiesValues& values,
                                                              int kind,
                                                              const VEKUnicodeString& name,
                                                              VEKLightXmlElement& element) {
  return VEKGuardBoundary([&] { return VEKWriteSurface(values, kind, name, element); });
}

HRESULT VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(VEKLightXmlElementItf* element,
                                                                  VEKVisPropertiesValues& values) {
  // Tested before the lambda dereferences the pointer, which the guard's catch clauses could not
  // cover.
  if (element == nullptr) {
    return E_INVALIDARG;
  }
  return VEKGuardBoundary([&] { return VEKReadSurface(*element, values); });
}
