// SPDX-License-Identifier: MIT
#include "VEKOrvoLightServices.h"

#include <cstddef>

namespace {

bool IsComponent(int value) {
  return value >= 0 && value <= 255;
}

// Decimal texts of the values 0..255, made once when the library loads and never changed, so
// that writing a component copies a text instead of making one.
struct ComponentTexts {
  VEKUnicodeString of[256];
  ComponentTexts() {
    for (int value = 0; value < 256; ++value) {
      char digits[4];
      std::size_t size = 0;
      if (value >= 100) {
        digits[size++] = static_cast<char>('0' + value / 100);
      }
      if (value >= 10) {
        digits[size++] = static_cast<char>('0' + value / 10 % 10);
      }
      digits[size++] = static_cast<char>('0' + value % 10);
      of[value] = VEKUnicodeString(digits, size);
    }
  }
};
const ComponentTexts COMPONENT_TEXTS;

// Decimal text of a value 0..255.
const VEKUnicodeString& ComponentText(int value) {
  return COMPONENT_TEXTS.of[value];
}

// Reads a component text: -1 when empty, its value when ASCII digits only of value 0..255;
// false otherwise.
[[gnu::always_inline]] inline bool ReadComponent(const VEKUnicodeString& text, int emptyValue,
                                                 int& value) {
  const char* p = text.ToUtf8();
  const std::size_t size = text.GetSizeInBytes();
  if (size == 0) {
    value = emptyValue;
    return true;
  }
  if (size <= 3) {
    // One to three digits, the colour writers' texts, without the loop: the same value and the
    // same refusals (a byte that is no digit, a value above 255).
    const unsigned int first = static_cast<unsigned char>(p[0]) - unsigned{'0'};
    unsigned int parsed = first;
    bool digits = first <= 9;
    if (size >= 2) {
      const unsigned int second = static_cast<unsigned char>(p[1]) - unsigned{'0'};
      digits = digits && second <= 9;
      parsed = parsed * 10 + second;
    }
    if (size == 3) {
      const unsigned int third = static_cast<unsigned char>(p[2]) - unsigned{'0'};
      digits = digits && third <= 9;
      parsed = parsed * 10 + third;
    }
    if (!digits || parsed > 255) {
      return false;
    }
    value = static_cast<int>(parsed);
    return true;
  }
  int parsed = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (p[i] < '0' || p[i] > '9') {
      return false;
    }
    parsed = parsed * 10 + (p[i] - '0');
    if (parsed > 255) {
      return false;
    }
  }
  value = parsed;
  return true;
}

// Empties `out`, so that it holds the colour element only, and gives it the tag name (copied
// first: `tag` may be out's own).
void StartColor(const VEKUnicodeString& tag, VEKLightXmlElement& out) {
  if (out.GetAttributeCount() == 0 && out.GetChildCount() == 0) {
    out.SetTagName(tag); // nothing to empty, as for the module's fresh local element
    return;
  }
  const VEKUnicodeString name(tag); // NOLINT(performance-unnecessary-copy-initialization)
  out = VEKLightXmlElement();
  out.SetTagName(name);
}

void WriteColor(int red, int green, int blue, const VEKUnicodeString& tag,
                VEKLightXmlElement& out) {
  StartColor(tag, out);
  out.SetAttribute(RED_S, ComponentText(red));
  out.SetAttribute(GREEN_S, ComponentText(green));
  out.SetAttribute(BLUE_S, ComponentText(blue));
}

bool ReadColor(const VEKLightXmlElementItf& element, int& red, int& green, int& blue) {
  return ReadComponent(element.GetAttribute(RED_S), -1, red) &&
         ReadComponent(element.GetAttribute(GREEN_S), -1, green) &&
         ReadComponent(element.GetAttribute(BLUE_S), -1, blue);
}

} // namespace

HRESULT VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(int red, int green, int blue,
                                                          const VEKUnicodeString& tag,
                                                          VEKLightXmlElement& out) {
  if (!IsComponent(red) || !IsComponent(green) || !IsComponent(blue)) {
    return E_INVALIDARG;
  }
  WriteColor(red, green, blue, tag, out);
  return S_OK;
}

HRESULT VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(int red, int green, int blue, int alpha,
                                                           const VEKUnicodeString& tag,
                                                           VEKLightXmlElement& out) {
  const bool noColor = red == -1 && green == -1 && blue == -1;
  if (!IsComponent(alpha) ||
      !(noColor || (IsComponent(red) && IsComponent(green) && IsComponent(blue)))) {
    return E_INVALIDARG;
  }
  if (noColor) {
    StartColor(tag, out);
  } else {
    WriteColor(red, green, blue, tag, out);
  }
  out.SetAttribute(ALPHA_S, ComponentText(alpha));
  return S_OK;
}

HRESULT VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(VEKLightXmlElementItf* element,
                                                              int& red, int& green, int& blue) {
  int r = 0;
  int g = 0;
  int b = 0;
  if (element == nullptr || !ReadColor(*element, r, g, b)) {
    return E_INVALIDARG;
  }
  red = r;
  green = g;
  blue = b;
  return S_OK;
}

HRESULT VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(VEKLightXmlElementItf* element,
                                                               int& red, int& green, int& blue,
                                                               int& alpha) {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
  if (element == nullptr || !ReadColor(*element, r, g, b) ||
      !ReadComponent(element->GetAttribute(ALPHA_S), 255, a)) {
    return E_INVALIDARG;
  }
  red = r;
  green = g;
  blue = b;
  alpha = a;
  return S_OK;
}
