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

// Logs a call of `reader` on `element` and writes the scripted components unless the scripted
// result is negative; gives that result.
inline HRESULT VEKAnswerColor(VEKColorScript& script, const char* reader,
                              const VEKLightXmlElementItf* element, int& red, int& green,
                              int& blue) {
  script.calls.push_back(std::string(reader) + "(" +
                         (element != nullptr ? element->GetTagName().ToUtf8() : "null") + ")");
  if (script.result >= 0) {
    red = script.red;
    green = script.green;
    blue = script.blue;
  }
  return script.result;
}

HRESULT VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(VEKLightXmlElementItf* element,
                                                              int& red, int& green, int& blue) {
  VEKColorScript* script = VEKColorStandIn::Current();
  if (script == nullptr) {
    using Reader = HRESULT (*)(VEKLightXmlElementItf*, int&, int&, int&);
    static const auto PLATFORM_S =
        VEKPlatformFunction<Reader>("_ZN30VEKOrvoLightTranslatorServices21TranslateOrvoRGBColorEP21"
                                    "VEKLightXmlElementItfRiS2_S2_");
    return PLATFORM_S(element, red, green, blue);
  }
  return VEKAnswerColor(*script, "TranslateOrvoRGBColor", element, red, green, blue);
}

HRESULT VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(VEKLightXmlElementItf* element,
                                                               int& red, int& green, int& blue,
                                                               int& alpha) {
  VEKColorScript* script = VEKColorStandIn::Current();
  if (script == nullptr) {
    using Reader = HRESULT (*)(VEKLightXmlElementItf*, int&, int&, int&, int&);
    static const auto PLATFORM_S = VEKPlatformFunction<Reader>(
        "_ZN30VEKOrvoLightTranslatorServices22TranslateOrvoRGBAColorEP21VEKLightXmlElementItfRiS2_"
        "S2_S2_");
    return PLATFORM_S(element, red, green, blue, alpha);
  }
  const HRESULT result =
      VEKAnswerColor(*script, "TranslateOrvoRGBAColor", element, red, green, blue);
  if (result >= 0) {
    alpha = script->alpha;
  }
  return result;
}

#endif
