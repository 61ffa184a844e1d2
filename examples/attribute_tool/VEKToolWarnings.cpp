// SPDX-License-Identifier: MIT
#include "VEKToolWarnings.h"

#include "VEKOrvoLightServices.h"
#include "VEKToolRead.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <strings.h>

namespace {

// Explains in words what the attribute readers do silently or refuse. VEKFindWarnings picks checks
// by the element's kind and gathers a sentence for each value that is ignored, replaced or
// dropped; VEKExplainRefusal turns a failed result into its likely cause, and VEKSkippedForType
// says why an element was passed over. The checks repeat the readers' own rules, such as their
// defaults and the order in which they look at children, so a change to a reader has to be matched
// here. Nothing in the element is changed, and the functions share only the tables of names.
std::string Quoted(const VEKUnicodeString& text) {
  return std::string("\"") + text.ToUtf8() + "\"";
}

// Used where an attribute that is present but empty must be told from one that is absent: the
// first earns a warning, the second does not.
bool HasAttribute(const VEKLightXmlParsedElement& element, const VEKUnicodeString& name) {
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    if (element.GetAttributeName(i) == name) {
      return true;
    }
  }
  return false;
}

bool IsOneOf(const VEKUnicodeString& text, std::initializer_list<const VEKUnicodeString*> names) {
  for (const VEKUnicodeString* name : names) {
    if (text == *name) {
      return true;
    }
  }
  return false;
}

bool EqualIgnoringCase(const VEKUnicodeString& a, const VEKUnicodeString& b) {
  // The equal sizes are checked first, so one length bounds the comparison for both texts and a
  // mere prefix does not match.
  return a.GetSizeInBytes() == b.GetSizeInBytes() &&
         strncasecmp(a.ToUtf8(), b.ToUtf8(), a.GetSizeInBytes()) == 0;
}

// The name of `names` that `text` matches only when ASCII letter case is ignored; null when it
// matches one exactly or none at all.
const VEKUnicodeString* NearMiss(const VEKUnicodeString& text,
                                 std::initializer_list<const VEKUnicodeString*> names) {
  // An exact match must be ruled out first, since the comparison below would accept it too and
  // report a correct name as misspelt.
  if (IsOneOf(text, names)) {
    return nullptr;
  }
  for (const VEKUnicodeString* name : names) {
    if (EqualIgnoringCase(text, *name)) {
      return name;
    }
  }
  return nullptr;
}

std::string DidYouMean(const VEKUnicodeString* name) {
  // Null gives an empty string, so callers can append the result without a test. Otherwise it
  // begins with "; " to continue their sentence.
  return name == nullptr ? "" : "; did you mean " + Quoted(*name) + "?";
}

// The lists hold addresses rather than texts, so they do not depend on the names having been
// constructed before them.
const std::initializer_list<const VEKUnicodeString*> LINE_TYPE_NAMES_S = {
    &SOLID_S, &DOTTED_S, &DASHED_S, &DOT_DASHED_S, &PHANTOM_S, &SMALL_DOTTED_S, &JIS_AXIS_S};
const std::initializer_list<const VEKUnicodeString*> SYMBOL_NAMES_S = {
    &CROSS_S, &PLUS_S, &CONCENTRIC_S, &COINCIDENT_S, &FULLCIRCLE_S, &STAR_S, &DOT_S, &SMALLDOT_S};

// Attribute names of `element` that a reader would read were their letter case right.
void WarnAttributeCase(const VEKLightXmlParsedElement& element,
                       std::initializer_list<const VEKUnicodeString*> names,
                       const std::string& owner, std::vector<std::string>& warnings) {
  // Names spelt exactly right and names that resemble nothing in the list both pass without a
  // warning.
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    const VEKUnicodeString& name = element.GetAttributeName(i);
    if (const VEKUnicodeString* meant = NearMiss(name, names)) {
      warnings.push_back(owner + "attribute " + Quoted(name) + " is not read" + DidYouMean(meant));
    }
  }
}

// Children of `element` whose tag names a reader would read were their letter case right, and
// the attribute names of its colour children likewise.
void WarnChildCase(const VEKSceneElement& element, std::vector<std::string>& warnings) {
  ChildPosition position = element.element->GetFirstChildPosition();
  while (position != nullptr) {
    const auto* child =
        dynamic_cast<const VEKLightXmlParsedElement*>(element.element->GetNextChild(position));
    // The position has already moved on, so skipping a child that is not a parsed element still
    // makes progress.
    if (child == nullptr) {
      continue;
    }
    const VEKUnicodeString& tag = child->GetTagName();
    // Only for surfaces do material tags matter, as ColorChild stops at them for that kind alone.
    if (const VEKUnicodeString* meant = element.kind == VEKAttributeKind::Surface
                                            ? NearMiss(tag, {&COLOR_S, &MATERIAL_S, &MATERIAL_ID_S})
                                            : NearMiss(tag, {&COLOR_S})) {
      warnings.push_back("child <" + std::string(tag.ToUtf8()) + "> is not read; did you mean <" +
                         meant->ToUtf8() + ">?");
    }
    // This needs the exact tag: a colour child in the wrong case is reported for its tag and its
    // attributes are not looked at.
    if (tag == COLOR_S) {
      WarnAttributeCase(*child, {&RED_S, &GREEN_S, &BLUE_S, &ALPHA_S}, "colour child ", warnings);
    }
  }
}

// A component text as the colour reader accepts it: empty, or ASCII digits of value 0..255.
bool IsComponentText(const VEKUnicodeString& text) {
  const std::string digits = text.ToUtf8();
  if (digits.empty()) {
    return true;
  }
  // The limit is tested after each digit, so a long text cannot overflow: the value is at most 255
  // before a step and 2559 after it. "007" passes as 7, "256" fails at its last digit, and a sign
  // or a space fails at once.
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
    if (value > 255) {
      return false;
    }
  }
  return true;
}

// The first colour child, as the reader of `kind` finds it; null when there is none or, for a
// surface, when a material child comes first.
const VEKLightXmlParsedElement* ColorChild(const VEKSceneElement& element,
                                           const VEKLightXmlParsedElement** material = nullptr) {
  ChildPosition position = element.element->GetFirstChildPosition();
  while (position != nullptr) {
    const auto* child =
        dynamic_cast<const VEKLightXmlParsedElement*>(element.element->GetNextChild(position));
    if (child == nullptr) {
      continue;
    }
    if (child->GetTagName() == COLOR_S) {
      return child;
    }
    if (element.kind == VEKAttributeKind::Surface &&
        (child->GetTagName() == MATERIAL_S || child->GetTagName() == MATERIAL_ID_S)) {
      // Written only when a material comes first, so the caller must set its pointer to null
      // beforehand. Callers that only want the colour pass nothing.
      if (material != nullptr) {
        *material = child;
      }
      return nullptr;
    }
  }
  return nullptr;
}

// `readAs` is the caller's wording for what the reader falls back to; it is not worked out here.
// An absent attribute gives no warning.
void WarnBoolean(const VEKLightXmlParsedElement& element, const VEKUnicodeString& name,
                 const char* readAs, std::vector<std::string>& warnings) {
  const VEKUnicodeString& text = element.GetAttribute(name);
  if (HasAttribute(element, name) && !IsOneOf(text, {&TRUE_S, &FALSE_S})) {
    warnings.push_back(std::string(name.ToUtf8()) + " " + Quoted(text) + " is neither " +
                       Quoted(TRUE_S) + " nor " + Quoted(FALSE_S) + "; read as " + readAs);
  }
}

void WarnLineType(const VEKLightXmlParsedElement& element, std::vector<std::string>& warnings) {
  const VEKUnicodeString& text = element.GetAttribute(LINE_TYPE_S);
  // The text must match exactly. Any other text, even an empty one, is described as read as type
  // 1, with a suggestion when only the letter case differs.
  if (HasAttribute(element, LINE_TYPE_S) && !IsOneOf(text, LINE_TYPE_NAMES_S)) {
    warnings.push_back(std::string(LINE_TYPE_S.ToUtf8()) + " " + Quoted(text) +
                       " matches no line type name; read as 1(" + VEKLineTypeName(1) + ")" +
                       DidYouMean(NearMiss(text, LINE_TYPE_NAMES_S)));
  }
}

void WarnThickness(const VEKLightXmlParsedElement& element, std::vector<std::string>& warnings) {
  if (!HasAttribute(element, THICKNESS_S)) {
    return;
  }
  const VEKUnicodeString& text = element.GetAttribute(THICKNESS_S);
  const std::string start = std::string(THICKNESS_S.ToUtf8()) + " " + Quoted(text);
  double millimetres = 0.0;
  // Fails when no number can be read from the text, so the checks below always have a value to
  // work on.
  if (FAILED(text.ConvertToNum(&millimetres, "%le"))) {
    warnings.push_back(start + " holds no number; the width is left unset");
    return;
  }
  // The reader's test, in single precision: an index counts only when it lies nearer than
  // 1000 mm.
  const float target = std::fabs(millimetres) > std::numeric_limits<float>::max()
                           ? std::numeric_limits<float>::infinity()
                           : static_cast<float>(millimetres);
  // A value too large for a float has become infinity above, since converting it directly would be
  // undefined. Its distance to each width is infinite too and never less than `best`, so `nearest`
  // stays 0 and the range check below reports it.
  float best = std::numeric_limits<float>::infinity();
  int nearest = 0;
  for (int index = 1; index <= 63; ++index) {
    const float distance = std::fabs(target - VEKGetMMThickness(index, 1));
    // The strict comparison keeps the lower index when two widths are equally near.
    if (distance < best) {
      best = distance;
      nearest = index;
    }
  }
  // Tested before the range check: every comparison with NaN is false, so `best` is still infinite
  // and the text would otherwise be reported as too far from the table.
  if (std::isnan(target)) {
    warnings.push_back(start + " is not a number; the width is left unset");
    return;
  }
  if (!(best < 1000.0f)) {
    warnings.push_back(start + " lies 1000 mm or more from every table width; the width is "
                               "left unset");
    return;
  }
  // From here on `best` is below 1000, so some index has won and `nearest` lies in 1..63.
  const std::string width =
      std::to_string(nearest) + "(" + VEKThicknessText(static_cast<unsigned>(nearest)) + "mm)";
  // The reader reads the number at the start of the text and ignores what follows it.
  const char* const begin = text.ToUtf8();
  char* end = nullptr;
  // Parses again only to learn where the number ends. "0.35 mm" leaves `end` at the "m" once the
  // space is skipped and is reported, while "0.35 " reaches the end of the text and is not.
  std::strtod(begin, &end);
  // The cast is needed because isspace is undefined for negative values, which the bytes of
  // non-ASCII UTF-8 text can be where char is signed.
  while (end != nullptr && *end != '\0' && std::isspace(static_cast<unsigned char>(*end))) {
    ++end;
  }
  if (end != nullptr && *end != '\0') {
    VEKUnicodeString number;
    number.BuildFromNum(millimetres, "%g");
    warnings.push_back(start + " has text after its number: read as " + number.ToUtf8() +
                       " mm, width " + width);
  }
  // The number went through the search with its sign, so `width` is the entry nearest to the
  // negative value, not to its absolute value. This warning can follow the one about trailing
  // text.
  if (millimetres < 0.0) {
    warnings.push_back(start + " is negative: read as the nearest width, " + width);
  }
}

void WarnSymbol(const VEKLightXmlParsedElement& element, std::vector<std::string>& warnings) {
  const VEKUnicodeString& text = element.GetAttribute(SYMBOL_TYPE_S);
  // Works as the line type check does, with 8 as the number that an unmatched symbol is read as.
  if (HasAttribute(element, SYMBOL_TYPE_S) && !IsOneOf(text, SYMBOL_NAMES_S)) {
    warnings.push_back(std::string(SYMBOL_TYPE_S.ToUtf8()) + " " + Quoted(text) +
                       " matches no symbol name; read as 8(" + VEKSymbolName(8) + ")" +
                       DidYouMean(NearMiss(text, SYMBOL_NAMES_S)));
  }
}

void WarnColor(const VEKSceneElement& element, std::vector<std::string>& warnings) {
  const VEKLightXmlParsedElement* color = ColorChild(element);
  if (color == nullptr) {
    return;
  }
  std::string given;
  std::string missing;
  // Sorts the three components by whether they have text, so an empty attribute counts as missing
  // just as an absent one does.
  for (const VEKUnicodeString* name : {&RED_S, &GREEN_S, &BLUE_S}) {
    std::string& list = color->GetAttribute(*name).GetLengthInChar() != 0 ? given : missing;
    list += (list.empty() ? "" : ", ") + std::string(name->ToUtf8());
  }
  const bool hasAlpha = color->GetAttribute(ALPHA_S).GetLengthInChar() != 0;
  // Only a mixture is reported: all three given is a full colour, and none given is not a partial
  // one.
  if (!given.empty() && !missing.empty()) {
    warnings.push_back("colour child gives " + given + " but not " + missing +
                       (element.kind == VEKAttributeKind::Line
                            ? "; read as no colour: the colour is reset"
                            : "; the colour is left unset"));
  }
  // `given` is not tested, so an alpha alone is reported as well. With one or two components and
  // an alpha, a line gets both this warning and the one above.
  if (element.kind == VEKAttributeKind::Line && !missing.empty() && hasAlpha) {
    warnings.push_back("colour child gives an alpha without a full colour; the line reader "
                       "drops the alpha");
  }
  if (element.kind == VEKAttributeKind::Point && hasAlpha) {
    warnings.push_back("colour child gives an alpha; the point reader drops it");
  }
}

} // namespace

// Needs an element whose parsed pointer is set. Warnings about children come first, then those of
// the kind in the order of the calls below; an empty list means that none of the checks found
// anything.
std::vector<std::string> VEKFindWarnings(const VEKSceneElement& element) {
  std::vector<std::string> warnings;
  const VEKLightXmlParsedElement& parsed = *element.element;
  WarnChildCase(element, warnings);
  switch (element.kind) {
  case VEKAttributeKind::General:
    WarnAttributeCase(parsed, {&XSI_TYPE_S, &VISIBLE_S, &SELECTABLE_S}, "", warnings);
    WarnBoolean(parsed, VISIBLE_S, "shown", warnings);
    WarnBoolean(parsed, SELECTABLE_S, "pickable", warnings);
    break;
  case VEKAttributeKind::Surface:
    WarnAttributeCase(parsed, {&XSI_TYPE_S}, "", warnings);
    WarnColor(element, warnings);
    break;
  case VEKAttributeKind::Line:
    WarnAttributeCase(parsed, {&XSI_TYPE_S, &LINE_TYPE_S, &THICKNESS_S}, "", warnings);
    WarnColor(element, warnings);
    WarnLineType(parsed, warnings);
    WarnThickness(parsed, warnings);
    break;
  case VEKAttributeKind::Point:
    WarnAttributeCase(parsed, {&XSI_TYPE_S, &SYMBOL_TYPE_S}, "", warnings);
    WarnColor(element, warnings);
    WarnSymbol(parsed, warnings);
    break;
  }
  return warnings;
}

std::string VEKExplainRefusal(const VEKSceneElement& element, HRESULT result) {
  if (result == E_NOTIMPL) {
    const VEKLightXmlParsedElement* material = nullptr;
    // Called for its second result only: a material that precedes any colour is what explains
    // E_NOTIMPL. When there is none, the general sentence at the end is used.
    ColorChild(element, &material);
    if (material != nullptr) {
      return std::string("a ") + material->GetTagName().ToUtf8() +
             " child comes before any colour child; materials are not converted";
    }
  }
  if (result == E_FAIL) {
    if (const VEKLightXmlParsedElement* color = ColorChild(element)) {
      std::string bad;
      // All the components are tested rather than stopping at the first bad one, so values of
      // "300" and "1x" in one child are both named. Empty ones pass, as IsComponentText accepts
      // them.
      for (const VEKUnicodeString* name : {&RED_S, &GREEN_S, &BLUE_S, &ALPHA_S}) {
        const VEKUnicodeString& text = color->GetAttribute(*name);
        // The point reader does not read the alpha.
        if ((element.kind != VEKAttributeKind::Point || name != &ALPHA_S) &&
            !IsComponentText(text)) {
          bad += (bad.empty() ? "" : ", ") + std::string(name->ToUtf8()) + "=" + Quoted(text);
        }
      }
      // E_FAIL with nothing wrong in the colour has some other cause, so no claim about the colour
      // is made and the result's name is given instead.
      if (!bad.empty()) {
        return "colour child: " + bad + " is not a decimal integer 0..255";
      }
    }
  }
  return "the reader gave " + VEKResultName(result);
}

// Meant for elements that VEKAttributeKindOf has turned down: the type is not checked again for
// being valid, so a correct one would be reported as no attribute type. `why` is written only when
// the result is true.
bool VEKSkippedForType(const VEKLightXmlParsedElement& element, std::string& why) {
  const std::initializer_list<const VEKUnicodeString*> types = {
      &GENERAL_ATTRIBUTES_TYPE_S, &SURFACE_ATTRIBUTES_TYPE_S, &LINE_ATTRIBUTES_TYPE_S};
  // A type that is present decides the matter even when empty; the tag name is looked at only for
  // elements without one.
  if (HasAttribute(element, XSI_TYPE_S)) {
    const VEKUnicodeString& type = element.GetAttribute(XSI_TYPE_S);
    why = std::string(XSI_TYPE_S.ToUtf8()) + " " + Quoted(type) + " is no attribute type" +
          DidYouMean(NearMiss(type, types));
    return true;
  }
  const VEKUnicodeString& tag = element.GetTagName();
  // Equal length and equal letters but not equal text leaves just the point tag in another letter
  // case, such as "pointattributes". Other tags without a type are ordinary scene elements and are
  // not listed as skipped.
  if (tag.GetSizeInBytes() == std::strlen(POINT_ATTRIBUTES_TAG_S) &&
      strncasecmp(tag.ToUtf8(), POINT_ATTRIBUTES_TAG_S, tag.GetSizeInBytes()) == 0 &&
      tag != VEKUnicodeString(POINT_ATTRIBUTES_TAG_S)) {
    why = "<" + std::string(tag.ToUtf8()) + "> is no attribute element; did you mean <" +
          POINT_ATTRIBUTES_TAG_S + ">?";
    return true;
  }
  return false;
}
