// SPDX-License-Identifier: MIT
// Element trees -> the colour readers, and components -> the colour writers. A reader must give
// exactly what the attributes say (absent or empty: -1, or 255 for the alpha; a decimal integer
// 0..255: its value) and refuse anything else with its out-values untouched; a writer must
// accept exactly the documented components, leave its element untouched when it refuses, and
// build an element that reads back to the same components, also through XML text.
#include "VEKFuzzSupport.h"

#include "VEKDecimalComponent.h"
#include "VEKElementTree.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoLightServices.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

const int UNSET_S = 12345;

// The value of a component text by the documented rule; false when it must be refused.
bool Component(const std::string& text, int emptyValue, int& value) {
  if (text.empty()) {
    value = emptyValue;
    return true;
  }
  return VEKComponentByTheLoop(text, value);
}

std::string ConsumeValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
  case 0:
    return std::to_string(in.ConsumeIntegralInRange<int>(0, 300));
  case 1:
    return std::string();
  case 2:
    return std::string(in.ConsumeIntegralInRange<std::size_t>(1, 12), '0') +
           std::to_string(in.ConsumeIntegralInRange<int>(0, 300));
  default:
    return in.ConsumeRandomLengthString(12);
  }
}

const VEKUnicodeString& ConsumeName(FuzzedDataProvider& in) {
  static const VEKUnicodeString OTHER_S("other");
  const VEKUnicodeString* const names[] = {&RED_S, &GREEN_S, &BLUE_S, &ALPHA_S, &OTHER_S};
  return *names[in.ConsumeIntegralInRange<int>(0, 4)];
}

// Builds an element with attributes and children from the input; `values` receives the final
// text of each attribute name (a later value replaces an earlier one, as SetAttribute does).
void BuildElement(FuzzedDataProvider& in, VEKLightXmlElement& element,
                  std::map<std::string, std::string>& values) {
  element.SetTagName(in.ConsumeBool() ? COLOR_S : VEKUnicodeString("Other"));
  const int count = in.ConsumeIntegralInRange<int>(0, 7);
  for (int i = 0; i < count; ++i) {
    const VEKUnicodeString& name = ConsumeName(in);
    const std::string value = ConsumeValue(in);
    element.SetAttribute(name, VEKUnicodeString(value.data(), value.size()));
    values[name.ToUtf8()] = value;
  }
  // Children, a colour child among them, never count for the element's own components.
  const int children = in.ConsumeIntegralInRange<int>(0, 2);
  for (int i = 0; i < children; ++i) {
    VEKLightXmlElement child;
    child.SetTagName(COLOR_S);
    child.SetAttribute(RED_S, VEKUnicodeString("1"));
    child.SetAttribute(ALPHA_S, VEKUnicodeString("x"));
    element.AddChild(child);
  }
}

// Reads `element` with both readers and compares with the documented rule.
void CheckReaders(VEKLightXmlElementItf* element, std::map<std::string, std::string>& values) {
  int expected[4] = {0, 0, 0, 0};
  const bool rgbOk = Component(values[RED_S.ToUtf8()], -1, expected[0]) &&
                     Component(values[GREEN_S.ToUtf8()], -1, expected[1]) &&
                     Component(values[BLUE_S.ToUtf8()], -1, expected[2]);
  const bool alphaOk = Component(values[ALPHA_S.ToUtf8()], 255, expected[3]);

  int rgb[3] = {UNSET_S, UNSET_S, UNSET_S};
  const HRESULT hr =
      VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(element, rgb[0], rgb[1], rgb[2]);
  VEK_FUZZ_CHECK(hr == (rgbOk ? S_OK : E_INVALIDARG));
  for (int i = 0; i < 3; ++i) {
    VEK_FUZZ_CHECK(rgb[i] == (rgbOk ? expected[i] : UNSET_S));
  }

  int rgba[4] = {UNSET_S, UNSET_S, UNSET_S, UNSET_S};
  const HRESULT hra = VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(
      element, rgba[0], rgba[1], rgba[2], rgba[3]);
  const bool ok = rgbOk && alphaOk;
  VEK_FUZZ_CHECK(hra == (ok ? S_OK : E_INVALIDARG));
  for (int i = 0; i < 4; ++i) {
    VEK_FUZZ_CHECK(rgba[i] == (ok ? expected[i] : UNSET_S));
  }
}

int ConsumeComponent(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-2, 257) : in.ConsumeIntegral<int>();
}

bool IsComponent(int value) {
  return value >= 0 && value <= 255;
}

// An element holding something already, to see that a refusing writer leaves it alone.
VEKLightXmlElement Prefilled() {
  VEKLightXmlElement element;
  element.SetTagName(VEKUnicodeString("Before"));
  element.SetAttribute(RED_S, VEKUnicodeString("7"));
  return element;
}

// The element written as XML text and parsed back reads as the element itself.
void CheckThroughText(const VEKLightXmlElement& element) {
  std::string text;
  if (VEKWriteXml(element, text) != S_OK) {
    return; // a value that is not XML text cannot be written
  }
  VEKLightXmlDocument document;
  VEK_FUZZ_CHECK(document.Parse(text.data(), text.size()) == S_OK);
  VEK_FUZZ_CHECK(VEKSameTree(element, *document.GetRoot()));
  int a[4] = {UNSET_S, UNSET_S, UNSET_S, UNSET_S};
  int b[4] = {UNSET_S, UNSET_S, UNSET_S, UNSET_S};
  VEKLightXmlElementItf* direct = const_cast<VEKLightXmlElement*>(&element);
  const HRESULT ha =
      VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(direct, a[0], a[1], a[2], a[3]);
  const HRESULT hb = VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(document.GetRoot(),
                                                                            b[0], b[1], b[2], b[3]);
  VEK_FUZZ_CHECK(ha == hb);
  for (int i = 0; i < 4; ++i) {
    VEK_FUZZ_CHECK(a[i] == b[i]);
  }
}

void CheckWriters(FuzzedDataProvider& in) {
  const int red = ConsumeComponent(in);
  const int green = ConsumeComponent(in);
  const int blue = ConsumeComponent(in);
  const int alpha = ConsumeComponent(in);
  const bool rgbOk = IsComponent(red) && IsComponent(green) && IsComponent(blue);
  const bool noColor = red == -1 && green == -1 && blue == -1;

  VEKLightXmlElement rgb = Prefilled();
  HRESULT hr = VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(red, green, blue, COLOR_S, rgb);
  VEK_FUZZ_CHECK(hr == (rgbOk ? S_OK : E_INVALIDARG));
  if (hr == S_OK) {
    VEK_FUZZ_CHECK(rgb.GetTagName() == COLOR_S && rgb.GetChildCount() == 0);
    int r = UNSET_S, g = UNSET_S, b = UNSET_S, a = UNSET_S;
    VEK_FUZZ_CHECK(VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(&rgb, r, g, b) == S_OK);
    VEK_FUZZ_CHECK(r == red && g == green && b == blue);
    VEK_FUZZ_CHECK(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(&rgb, r, g, b, a) ==
                   S_OK);
    VEK_FUZZ_CHECK(a == 255);
    CheckThroughText(rgb);
  } else {
    VEK_FUZZ_CHECK(rgb.GetTagName() == VEKUnicodeString("Before"));
    VEK_FUZZ_CHECK(rgb.GetAttributeCount() == 1 && rgb.GetAttribute(RED_S) == "7");
  }

  VEKLightXmlElement rgba = Prefilled();
  hr = VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(red, green, blue, alpha, COLOR_S, rgba);
  const bool rgbaOk = IsComponent(alpha) && (rgbOk || noColor);
  VEK_FUZZ_CHECK(hr == (rgbaOk ? S_OK : E_INVALIDARG));
  if (hr == S_OK) {
    VEKLightXmlElement fresh;
    VEK_FUZZ_CHECK(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(red, green, blue, alpha,
                                                                      COLOR_S, fresh) == S_OK);
    int r = UNSET_S, g = UNSET_S, b = UNSET_S, a = UNSET_S;
    VEK_FUZZ_CHECK(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(&fresh, r, g, b, a) ==
                   S_OK);
    VEK_FUZZ_CHECK(r == red && g == green && b == blue && a == alpha);
    CheckThroughText(fresh);
  } else {
    VEK_FUZZ_CHECK(rgba.GetTagName() == VEKUnicodeString("Before"));
    VEK_FUZZ_CHECK(rgba.GetAttributeCount() == 1 && rgba.GetAttribute(RED_S) == "7");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  CheckWriters(in);

  VEKLightXmlElement element;
  std::map<std::string, std::string> values;
  BuildElement(in, element, values);
  CheckReaders(&element, values);
  CheckThroughText(element);

  int red = UNSET_S, green = UNSET_S, blue = UNSET_S, alpha = UNSET_S;
  VEK_FUZZ_CHECK(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(nullptr, red, green, blue,
                                                                        alpha) == E_INVALIDARG);
  VEK_FUZZ_CHECK(red == UNSET_S && green == UNSET_S && blue == UNSET_S && alpha == UNSET_S);
  return 0;
}
