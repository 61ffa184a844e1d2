// SPDX-License-Identifier: MIT
#include "VEKOrvoColorProcedures.h"

#include "VEKOrvoLightServices.h"

// Builds the colour child for the writers and finds it again for the readers; both sides go by the
// tag COLOR_S.
HRESULT VEKAddColorChild(VEKLightXmlElement& element, int red, int green, int blue,
                         const int* alpha) {
  VEKLightXmlElement local;
  const HRESULT hr =
      alpha != nullptr
          ? VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(red, green, blue, *alpha, COLOR_S,
                                                               local)
          : VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(red, green, blue, COLOR_S, local);
  // Every failure code of the colour writer becomes E_FAIL here.
  if (FAILED(hr)) {
    return E_FAIL;
  }
  element.AddChild(local);
  return S_OK;
}

VEKColorScan VEKScanForColorChild(const VEKLightXmlElementItf& element, bool materialStops) {
  VEKColorScan scan;
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    VEKLightXmlElementItf* child = element.GetNextChild(position);
    if (child == nullptr) {
      continue;
    }
    const VEKUnicodeString& tag = child->GetTagName();
    // Child order decides: material then colour gives materialFirst with a null colorChild when
    // `materialStops` is set, while colour then material gives the colour child.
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
