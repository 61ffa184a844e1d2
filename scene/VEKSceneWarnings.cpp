// SPDX-License-Identifier: MIT
#include "VEKSceneWarnings.h"

#include "VEKOrvoLightServices.h"
#include "VEKSceneReadout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>
#include <utility>

namespace {

using Warnings = std::vector<VEKSceneWarning>;
using Code = VEKSceneWarningCode;

// A list of vocabulary names to compare a text with.
struct Names {
  const VEKUnicodeString* const* begin;
  const VEKUnicodeString* const* end;
};

template <std::size_t N> constexpr Names Of(const VEKUnicodeString* const (&names)[N]) {
  return {names, names + N};
}

const VEKUnicodeString* const GENERAL_ATTRIBUTES_S[] = {&XSI_TYPE_S, &VISIBLE_S, &SELECTABLE_S};
const VEKUnicodeString* const SURFACE_ATTRIBUTES_S[] = {&XSI_TYPE_S};
const VEKUnicodeString* const LINE_ATTRIBUTES_S[] = {&XSI_TYPE_S, &LINE_TYPE_S, &THICKNESS_S};
const VEKUnicodeString* const POINT_ATTRIBUTES_S[] = {&XSI_TYPE_S, &SYMBOL_TYPE_S};
const VEKUnicodeString* const COLOR_ATTRIBUTES_S[] = {&RED_S, &GREEN_S, &BLUE_S, &ALPHA_S};
const VEKUnicodeString* const SURFACE_CHILDREN_S[] = {&COLOR_S, &MATERIAL_S, &MATERIAL_ID_S};
const VEKUnicodeString* const CHILDREN_S[] = {&COLOR_S};
const VEKUnicodeString* const BOOLEANS_S[] = {&TRUE_S, &FALSE_S};
const VEKUnicodeString* const TYPES_S[] = {&GENERAL_ATTRIBUTES_TYPE_S, &SURFACE_ATTRIBUTES_TYPE_S,
                                           &LINE_ATTRIBUTES_TYPE_S};

// The names of a vocabulary table, in its order.
template <std::size_t N> struct TableNames {
  const VEKUnicodeString* names[N];
  explicit TableNames(const VEKOrvoNamedCode (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      names[i] = table[i].name;
    }
  }
  Names Get() const { return {names, names + N}; }
};

const TableNames<7> LINE_TYPES_S(LINE_TYPE_NAMES_S);
const TableNames<8> SYMBOLS_S(SYMBOL_NAMES_S);

// Room for a warning's words beside the texts it quotes.
constexpr std::size_t MESSAGE_ROOM_S = 96;

std::string Quoted(const VEKUnicodeString& text) {
  return std::string("\"") + text.ToUtf8() + "\"";
}

bool HasAttribute(const VEKLightXmlParsedElement& element, const VEKUnicodeString& name) {
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    if (element.GetAttributeName(i) == name) {
      return true;
    }
  }
  return false;
}

bool IsOneOf(const VEKUnicodeString& text, Names names) {
  for (const VEKUnicodeString* const* name = names.begin; name != names.end; ++name) {
    if (text == **name) {
      return true;
    }
  }
  return false;
}

bool EqualIgnoringCase(const VEKUnicodeString& a, const VEKUnicodeString& b) {
  return a.GetSizeInBytes() == b.GetSizeInBytes() &&
         strncasecmp(a.ToUtf8(), b.ToUtf8(), a.GetSizeInBytes()) == 0;
}

// The first name of `names` that `text` matches when ASCII letter case is ignored; null for none.
const VEKUnicodeString* CaseMatch(const VEKUnicodeString& text, Names names) {
  for (const VEKUnicodeString* const* name = names.begin; name != names.end; ++name) {
    if (EqualIgnoringCase(text, **name)) {
      return *name;
    }
  }
  return nullptr;
}

// The name of `names` that `text` matches only when ASCII letter case is ignored; null when it
// matches one exactly or none at all.
const VEKUnicodeString* NearMiss(const VEKUnicodeString& text, Names names) {
  return IsOneOf(text, names) ? nullptr : CaseMatch(text, names);
}

std::string DidYouMean(const VEKUnicodeString* name) {
  return name == nullptr ? "" : "; did you mean " + Quoted(*name) + "?";
}

void Add(Warnings& warnings, Code code, const VEKUnicodeString& about, std::string message,
         const VEKUnicodeString* meant = nullptr) {
  warnings.push_back({code, about.ToUtf8(), std::move(message),
                      meant == nullptr ? std::string() : std::string(meant->ToUtf8())});
}

// The values of the attributes of `element` named as `names` are, in their order (null where
// there is none), found in one pass over its attributes; an attribute whose name would be read
// were its letter case right is warned of as the pass meets it.
template <std::size_t N>
void ScanAttributes(const VEKLightXmlParsedElement& element,
                    const VEKUnicodeString* const (&names)[N], const char* owner,
                    const VEKUnicodeString* (&values)[N], Warnings& warnings) {
  for (const VEKUnicodeString*& value : values) {
    value = nullptr;
  }
  const int count = element.GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    const VEKUnicodeString& name = element.GetAttributeName(i);
    std::size_t known = 0;
    while (known < N && name != *names[known]) {
      ++known;
    }
    if (known < N) {
      if (values[known] == nullptr) {
        values[known] = &element.GetAttributeValue(i);
      }
      continue;
    }
    if (const VEKUnicodeString* meant = CaseMatch(name, Of(names))) {
      Add(warnings, Code::AttributeCase, name,
          owner + std::string("attribute ") + Quoted(name) + " is not read" + DidYouMean(meant),
          meant);
    }
  }
}

const VEKLightXmlParsedElement* NextChild(const VEKLightXmlParsedElement& element,
                                          ChildPosition& position) {
  return static_cast<const VEKLightXmlParsedElement*>(element.GetNextChild(position));
}

// True when a child tagged `tag` ends the search for the colour child of an element of `kind`
// with none: a surface's material.
bool IsMaterial(VEKAttributeKind kind, const VEKUnicodeString& tag) {
  return kind == VEKAttributeKind::Surface && (tag == MATERIAL_S || tag == MATERIAL_ID_S);
}

// The components of the colour child a reader reads (red, green, blue, alpha: null where
// absent); `found` false when it reads none.
struct ColorValues {
  bool found = false;
  const VEKUnicodeString* values[4] = {};
};

// Children of `element` whose tag names a reader would read were their letter case right, and
// the attribute names of its colour children likewise; in the same walk, the components of the
// colour child that the reader of `kind` reads (as ColorChild finds it).
void WarnChildCase(VEKAttributeKind kind, const VEKLightXmlParsedElement& element,
                   ColorValues& color, Warnings& warnings) {
  bool settled = false; // the colour child the reader reads is found, or a material came first
  const VEKUnicodeString* components[4];
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    const VEKLightXmlParsedElement* child = NextChild(element, position);
    if (child == nullptr) {
      continue;
    }
    const VEKUnicodeString& tag = child->GetTagName();
    if (tag == COLOR_S) {
      ScanAttributes(*child, COLOR_ATTRIBUTES_S, "colour child ", components, warnings);
      if (!settled) {
        settled = true;
        color.found = true;
        std::copy(components, components + 4, color.values);
      }
      continue;
    }
    if (IsMaterial(kind, tag)) {
      settled = true;
      continue;
    }
    if (const VEKUnicodeString* meant = NearMiss(
            tag, kind == VEKAttributeKind::Surface ? Of(SURFACE_CHILDREN_S) : Of(CHILDREN_S))) {
      Add(warnings, Code::ChildCase, tag,
          "child <" + std::string(tag.ToUtf8()) + "> is not read; did you mean <" +
              meant->ToUtf8() + ">?",
          meant);
    }
  }
}

// A component text as the colour reader accepts it: empty, or ASCII digits of value 0..255.
bool IsComponentText(const VEKUnicodeString& text) {
  int value = 0;
  for (const char* c = text.ToUtf8(); *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      return false;
    }
    value = value * 10 + (*c - '0');
    if (value > 255) {
      return false;
    }
  }
  return true;
}

// The first colour child, as the reader of `kind` finds it; null when there is none or, for a
// surface, when a material child comes first.
const VEKLightXmlParsedElement* ColorChild(VEKAttributeKind kind,
                                           const VEKLightXmlParsedElement& element,
                                           const VEKLightXmlParsedElement** material = nullptr) {
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    const VEKLightXmlParsedElement* child = NextChild(element, position);
    if (child == nullptr) {
      continue;
    }
    if (child->GetTagName() == COLOR_S) {
      return child;
    }
    if (IsMaterial(kind, child->GetTagName())) {
      if (material != nullptr) {
        *material = child;
      }
      return nullptr;
    }
  }
  return nullptr;
}

// Each check below takes the attribute's value, null when the element has no such attribute.
void WarnBoolean(const VEKUnicodeString* value, const VEKUnicodeString& name, const char* readAs,
                 Warnings& warnings) {
  if (value != nullptr && !IsOneOf(*value, Of(BOOLEANS_S))) {
    Add(warnings, Code::NotBoolean, name,
        std::string(name.ToUtf8()) + " " + Quoted(*value) + " is neither " + Quoted(TRUE_S) +
            " nor " + Quoted(FALSE_S) + "; read as " + readAs);
  }
}

void WarnLineType(const VEKUnicodeString* value, Warnings& warnings) {
  if (value != nullptr && !IsOneOf(*value, LINE_TYPES_S.Get())) {
    const VEKUnicodeString& text = *value;
    const VEKUnicodeString* meant = NearMiss(text, LINE_TYPES_S.Get());
    // Built in one string: a scene may give an unknown line type on every element.
    std::string message;
    message.reserve(MESSAGE_ROOM_S + text.GetSizeInBytes());
    message.append(LINE_TYPE_S.ToUtf8()).append(" ").append(Quoted(text));
    message.append(" matches no line type name; read as ");
    message.append(std::to_string(DEFAULT_LINE_TYPE_CODE_S)).append("(");
    message.append(VEKLineTypeName(DEFAULT_LINE_TYPE_CODE_S)).append(")").append(DidYouMean(meant));
    Add(warnings, Code::UnknownLineType, LINE_TYPE_S, std::move(message), meant);
  }
}

// True when `text` is digits with at most one point among them and nothing else: a number the
// reader reads whole, with no text after it, as nearly every thickness is. `whole` is how many
// digits come before the point (all of them without one).
bool IsPlainNumber(const char* text, std::size_t& whole) {
  bool point = false;
  bool digit = false;
  whole = 0;
  for (; *text != '\0'; ++text) {
    if (*text == '.' && !point) {
      point = true;
    } else if (*text >= '0' && *text <= '9') {
      digit = true;
      whole += point ? 0 : 1;
    } else {
      return false;
    }
  }
  return digit;
}

void WarnThickness(const VEKUnicodeString* value, Warnings& warnings) {
  if (value == nullptr) {
    return;
  }
  const VEKUnicodeString& text = *value;
  // Digits with at most one point and at most three digits before it: a number below 1000 read
  // whole, which no test below can fault, as nearly every thickness is.
  std::size_t whole = 0;
  const bool plain = IsPlainNumber(text.ToUtf8(), whole);
  if (plain && whole <= 3) {
    return;
  }
  const auto start = [&text] { return std::string(THICKNESS_S.ToUtf8()) + " " + Quoted(text); };
  double millimetres = 0.0;
  if (FAILED(text.ConvertToNum(&millimetres, "%le"))) {
    Add(warnings, Code::ThicknessNotNumber, THICKNESS_S,
        start() + " holds no number; the width is left unset");
    return;
  }
  // The reader's test, in single precision: an index counts only when it lies nearer than
  // 1000 mm. The table rises, so the nearest width of a value outside it is one of its ends.
  const float target = std::fabs(millimetres) > std::numeric_limits<float>::max()
                           ? std::numeric_limits<float>::infinity()
                           : static_cast<float>(millimetres);
  if (std::isnan(target)) {
    Add(warnings, Code::ThicknessNotNumber, THICKNESS_S,
        start() + " is not a number; the width is left unset");
    return;
  }
  const float first = VEKGetMMThickness(1, 1);
  const float last = VEKGetMMThickness(63, 1);
  const float outside = target < first  ? std::fabs(target - first)
                        : target > last ? std::fabs(target - last)
                                        : 0.0f;
  if (!(outside < 1000.0f)) {
    Add(warnings, Code::ThicknessFar, THICKNESS_S,
        start() + " lies 1000 mm or more from every table width; the width is left unset");
    return;
  }
  const bool negative = millimetres < 0.0;
  // The reader reads the number at the start of the text and ignores what follows it.
  bool trailing = false;
  const char* const begin = text.ToUtf8();
  if (!plain) {
    char* end = nullptr;
    std::strtod(begin, &end);
    while (end != nullptr && *end != '\0' && std::isspace(static_cast<unsigned char>(*end))) {
      ++end;
    }
    trailing = end != nullptr && *end != '\0';
  }
  if (!trailing && !negative) {
    return;
  }
  float best = std::numeric_limits<float>::infinity();
  int nearest = 0;
  for (int index = 1; index <= 63; ++index) {
    const float distance = std::fabs(target - VEKGetMMThickness(index, 1));
    if (distance < best) {
      best = distance;
      nearest = index;
    }
  }
  const std::string width =
      std::to_string(nearest) + "(" + VEKThicknessText(static_cast<unsigned>(nearest)) + "mm)";
  if (trailing) {
    VEKUnicodeString number;
    number.BuildFromNum(millimetres, "%g");
    Add(warnings, Code::ThicknessTrailingText, THICKNESS_S,
        start() + " has text after its number: read as " + number.ToUtf8() + " mm, width " + width);
  }
  if (negative) {
    Add(warnings, Code::ThicknessNegative, THICKNESS_S,
        start() + " is negative: read as the nearest width, " + width);
  }
}

void WarnSymbol(const VEKUnicodeString* value, Warnings& warnings) {
  if (value != nullptr && !IsOneOf(*value, SYMBOLS_S.Get())) {
    const VEKUnicodeString& text = *value;
    const VEKUnicodeString* meant = NearMiss(text, SYMBOLS_S.Get());
    Add(warnings, Code::UnknownSymbol, SYMBOL_TYPE_S,
        std::string(SYMBOL_TYPE_S.ToUtf8()) + " " + Quoted(text) + " matches no symbol name; " +
            "read as " + std::to_string(DEFAULT_SYMBOL_CODE_S) + "(" +
            VEKSymbolName(DEFAULT_SYMBOL_CODE_S) + ")" + DidYouMean(meant),
        meant);
  }
}

// True when `value` is given and not empty: an empty component counts as none.
bool Given(const VEKUnicodeString* value) {
  return value != nullptr && value->GetSizeInBytes() != 0;
}

// The warnings of a colour child that gives the components `given` (red, green, blue), `count`
// of them, and an alpha when `hasAlpha`; out of line, as most colour children give none.
[[gnu::noinline]] void WarnColorGiven(VEKAttributeKind kind, const bool (&given)[3], int count,
                                      bool hasAlpha, Warnings& warnings) {
  const VEKUnicodeString* const components[] = {&RED_S, &GREEN_S, &BLUE_S};
  // The lists of names, made only for a warning.
  const auto list = [&components, &given](bool which) {
    std::string names;
    for (int i = 0; i < 3; ++i) {
      if (given[i] == which) {
        names += (names.empty() ? "" : ", ") + std::string(components[i]->ToUtf8());
      }
    }
    return names;
  };
  if (count != 0 && count != 3) {
    Add(warnings, Code::PartialColor, COLOR_S,
        "colour child gives " + list(true) + " but not " + list(false) +
            (kind == VEKAttributeKind::Line ? "; read as no colour: the colour is reset"
                                            : "; the colour is left unset"));
  }
  if (kind == VEKAttributeKind::Line && count != 3 && hasAlpha) {
    Add(warnings, Code::AlphaDropped, ALPHA_S,
        "colour child gives an alpha without a full colour; the line reader drops the alpha");
  }
  if (kind == VEKAttributeKind::Point && hasAlpha) {
    Add(warnings, Code::AlphaDropped, ALPHA_S,
        "colour child gives an alpha; the point reader drops it");
  }
}

void WarnColor(VEKAttributeKind kind, const ColorValues& color, Warnings& warnings) {
  if (!color.found) {
    return;
  }
  const bool given[3] = {Given(color.values[0]), Given(color.values[1]), Given(color.values[2])};
  const int count = (given[0] ? 1 : 0) + (given[1] ? 1 : 0) + (given[2] ? 1 : 0);
  const bool hasAlpha = Given(color.values[3]);
  // A full colour or none, and an alpha only where the reader keeps it: nothing to say.
  const bool alphaDropped = hasAlpha && ((kind == VEKAttributeKind::Line && count != 3) ||
                                         kind == VEKAttributeKind::Point);
  if ((count == 0 || count == 3) && !alphaDropped) {
    return;
  }
  WarnColorGiven(kind, given, count, hasAlpha, warnings);
}

} // namespace

const char* VEKSceneWarningCodeName(VEKSceneWarningCode code) {
  switch (code) {
  case Code::AttributeCase:
    return "attribute-case";
  case Code::ChildCase:
    return "child-case";
  case Code::NotBoolean:
    return "not-boolean";
  case Code::UnknownLineType:
    return "unknown-line-type";
  case Code::UnknownSymbol:
    return "unknown-symbol";
  case Code::ThicknessNotNumber:
    return "thickness-not-number";
  case Code::ThicknessFar:
    return "thickness-far";
  case Code::ThicknessTrailingText:
    return "thickness-trailing-text";
  case Code::ThicknessNegative:
    return "thickness-negative";
  case Code::PartialColor:
    return "partial-colour";
  case Code::AlphaDropped:
    return "alpha-dropped";
  }
  return "unknown";
}

void VEKFindWarnings(VEKAttributeKind kind, const VEKLightXmlParsedElement& element,
                     Warnings& warnings) {
  warnings.clear();
  // One walk over the children and one pass over the attributes find every value the checks
  // look at, in the order the warnings come.
  ColorValues color;
  WarnChildCase(kind, element, color, warnings);
  switch (kind) {
  case VEKAttributeKind::General: {
    const VEKUnicodeString* values[3];
    ScanAttributes(element, GENERAL_ATTRIBUTES_S, "", values, warnings);
    WarnBoolean(values[1], VISIBLE_S, "shown", warnings);
    WarnBoolean(values[2], SELECTABLE_S, "pickable", warnings);
    break;
  }
  case VEKAttributeKind::Surface: {
    const VEKUnicodeString* values[1];
    ScanAttributes(element, SURFACE_ATTRIBUTES_S, "", values, warnings);
    WarnColor(kind, color, warnings);
    break;
  }
  case VEKAttributeKind::Line: {
    const VEKUnicodeString* values[3];
    ScanAttributes(element, LINE_ATTRIBUTES_S, "", values, warnings);
    WarnColor(kind, color, warnings);
    WarnLineType(values[1], warnings);
    WarnThickness(values[2], warnings);
    break;
  }
  case VEKAttributeKind::Point: {
    const VEKUnicodeString* values[2];
    ScanAttributes(element, POINT_ATTRIBUTES_S, "", values, warnings);
    WarnColor(kind, color, warnings);
    WarnSymbol(values[1], warnings);
    break;
  }
  }
}

const char* VEKSceneRefusalCodeName(VEKSceneRefusalCode code) {
  switch (code) {
  case VEKSceneRefusalCode::MaterialFirst:
    return "material-first";
  case VEKSceneRefusalCode::BadColor:
    return "bad-colour";
  case VEKSceneRefusalCode::Other:
    break;
  }
  return "other";
}

VEKSceneRefusal VEKExplainRefusal(VEKAttributeKind kind, const VEKLightXmlParsedElement& element,
                                  HRESULT result) {
  if (result == E_NOTIMPL) {
    const VEKLightXmlParsedElement* material = nullptr;
    ColorChild(kind, element, &material);
    if (material != nullptr) {
      return {VEKSceneRefusalCode::MaterialFirst,
              std::string("a ") + material->GetTagName().ToUtf8() +
                  " child comes before any colour child; materials are not converted"};
    }
  }
  if (result == E_FAIL) {
    if (const VEKLightXmlParsedElement* color = ColorChild(kind, element)) {
      std::string bad;
      for (const VEKUnicodeString* name : COLOR_ATTRIBUTES_S) {
        const VEKUnicodeString& text = color->GetAttribute(*name);
        // The point reader does not read the alpha.
        if ((kind != VEKAttributeKind::Point || name != &ALPHA_S) && !IsComponentText(text)) {
          bad += (bad.empty() ? "" : ", ") + std::string(name->ToUtf8()) + "=" + Quoted(text);
        }
      }
      if (!bad.empty()) {
        return {VEKSceneRefusalCode::BadColor,
                "colour child: " + bad + " is not a decimal integer 0..255"};
      }
    }
  }
  return {VEKSceneRefusalCode::Other, "the reader gave " + VEKResultName(result)};
}

bool VEKSkippedForType(const VEKLightXmlParsedElement& element, std::string& why) {
  if (HasAttribute(element, XSI_TYPE_S)) {
    const VEKUnicodeString& type = element.GetAttribute(XSI_TYPE_S);
    why = std::string(XSI_TYPE_S.ToUtf8()) + " " + Quoted(type) + " is no attribute type" +
          DidYouMean(NearMiss(type, Of(TYPES_S)));
    return true;
  }
  const VEKUnicodeString& tag = element.GetTagName();
  if (tag.GetSizeInBytes() == std::strlen(POINT_ATTRIBUTES_TAG_S) &&
      strncasecmp(tag.ToUtf8(), POINT_ATTRIBUTES_TAG_S, tag.GetSizeInBytes()) == 0 &&
      std::strcmp(tag.ToUtf8(), POINT_ATTRIBUTES_TAG_S) != 0) {
    why = "<" + std::string(tag.ToUtf8()) + "> is no attribute element; did you mean <" +
          POINT_ATTRIBUTES_TAG_S + ">?";
    return true;
  }
  return false;
}
