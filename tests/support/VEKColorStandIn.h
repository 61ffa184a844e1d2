// SPDX-License-Identifier: MIT
// A stand-in for the platform's two colour readers, so that a test makes them give any result
// and any components, those no colour element could give included. It defines the two
// functions: include this header in one source file of a test program only.
#ifndef VEK_COLOR_STAND_IN_H
#define VEK_COLOR_STAND_IN_H

#include "VEKOrvoLightServices.h"
#include "VEKStandIn.h"

#include <string>
#include <vector>

// What the colour readers give while the script is installed, and the calls made on them.
struct VEKColorScript {
  HRESULT result = S_OK; // a negative result leaves the out-values alone
  int red = -1;
  int green = -1;
  int blue = -1;
  int alpha = 255;                // given by the reader with alpha only
  std::vector<std::string> calls; // "TranslateOrvoRGBColor(Color)": the reader and the child's tag
};

// Installs a VEKColorScript for the life of the object.
using VEKColorStandIn = VEKStandIn<VEKColorScript>;

HRESULT VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(VEKLightXmlElementItf* element,
                                                              int& red, int& green, int& blue) {
  VEKColorScript* script = VEKColorStandIn::Current();
  if (script == nullptr) {
    using Reader = HRESULT (*)(VEKLightXmlElementItf*, int&, int&, int&);
    static const auto platform =
        VEKPlatformFunction<Reader>("_ZN30VEKOrvoLightTranslatorServices21TranslateOrvoRGBColorEP21"
                                    "VEKLightXmlElementItfRiS2_S2_");
    return platform(element, red, green, blue);
  }
  script->calls.push_back(std::string("TranslateOrvoRGBColor(") +
                          (element != nullptr ? element->GetTagName().ToUtf8() : "null") + ")");
  if (script->result >= 0) {
    red = script->red;
    green = script->green;
    blue = script->blue;
  }
  return script->result;
}

HRESULT VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(VEKLightXmlElementItf* element,
                                                               int& red, int& green, int& blue,
                                                               int& alpha) {
  VEKColorScript* script = VEKColorStandIn::Current();
  if (script == nullptr) {
    using Reader = HRESULT (*)(VEKLightXmlElementItf*, int&, int&, int&, int&);
    static const auto platform = VEKPlatformFunction<Reader>(
        "_ZN30VEKOrvoLightTranslatorServices22TranslateOrvoRGBAColorEP21VEKLightXmlElementItfRiS2_"
        "S2_S2_");
    return platform(element, red, green, blue, alpha);
  }
  script->calls.push_back(std::string("TranslateOrvoRGBAColor(") +
                          (element != nullptr ? element->GetTagName().ToUtf8() : "null") + ")");
  if (script->result >= 0) {
    red = script->red;
    green = script->green;
    blue = script->blue;
    alpha = script->alpha;
  }
  return script->result;
}

#endif
