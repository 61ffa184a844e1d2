// SPDX-License-Identifier: MIT
// The colour procedures the converters share: the colour child build and the colour selection
// rule for the writers, the colour-child scan and the colour readers for the readers. The small
// ones are inline: called out of line they cost the surface writer about 6 ns of 110.
#ifndef VEK_ORVO_COLOR_PROCEDURES_H
#define VEK_ORVO_COLOR_PROCEDURES_H

#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"
#include "VEKOrvoLightServices.h"
#include "VEKResult.h"
#include "VEKVisPropertiesValues.h"

#include <limits>

// Colour child build: a local colour element, filled by the platform's colour writer (with
// alpha when `alpha` is given) and appended to `element`. E_FAIL, nothing added, when the
// colour writer refuses.
HRESULT VEKAddColorChild(VEKLightXmlElement& element, int red, int green, int blue,
                         const int* alpha);

// A record component as the colour writer's int argument. Values above INT_MAX saturate
// instead of wrapping, so that 4294967295 is refused like any other value above 255 and never
// reaches the colour writer as -1, its "no colour" marker.
inline int VEKColorArgument(unsigned int value) {
  return value > static_cast<unsigned int>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(value);
}

// What a writer learnt of the record's colour and opacity.
struct VEKColorQuery {
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  unsigned int alpha = 255;
  bool colorAvailable = false;
  bool alphaAvailable = false;
};

// Asks the record for colour and opacity, with the presets the writers rely on.
inline VEKColorQuery VEKQueryColor(const VEKVisPropertiesValues& values) {
  VEKColorQuery query;
  query.colorAvailable = values.GetColor(query.red, query.green, query.blue) == S_OK;
  query.alphaAvailable = values.GetOpacity(query.alpha) == S_OK;
  return query;
}

// Colour selection rule: with alpha when both are available, without alpha for a colour
// alone, -1 components with the alpha for an opacity alone, no child for neither.
inline HRESULT VEKAddSelectedColorChild(VEKLightXmlElement& element, const VEKColorQuery& query) {
  const int alpha = VEKColorArgument(query.alpha);
  if (query.colorAvailable) {
    return VEKAddColorChild(element, VEKColorArgument(query.red), VEKColorArgument(query.green),
                            VEKColorArgument(query.blue), query.alphaAvailable ? &alpha : nullptr);
  }
  if (query.alphaAvailable) {
    return VEKAddColorChild(element, -1, -1, -1, &alpha);
  }
  return S_OK;
}

// Outcome of the colour-child scan.
struct VEKColorScan {
  VEKLightXmlElementItf* colorChild = nullptr; // the first child named COLOR_S, if any
  bool materialFirst = false; // a material child came first (only when asked to look for one)
};

// Colour-child scan: walks the children in order, passing over null ones, and stops at the
// first colour child or, when `materialStops`, at a material or material identifier child.
VEKColorScan VEKScanForColorChild(const VEKLightXmlElementItf& element, bool materialStops);

// Components read from a colour child; -1 in red, green or blue means no colour.
struct VEKColorRead {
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
inline bool VEKReadColorWithAlpha(VEKLightXmlElementItf* child, VEKColorRead& color) {
  return SUCCEEDED(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(
      child, color.red, color.green, color.blue, color.alpha));
}

// The colour reader without alpha; false when it refuses the child.
inline bool VEKReadColorWithoutAlpha(VEKLightXmlElementItf* child, VEKColorRead& color) {
  return SUCCEEDED(VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(child, color.red,
                                                                         color.green, color.blue));
}

#endif
