// SPDX-License-Identifier: MIT
// Bytes -> a record (any property held or not, any value, any inheritance flags) and a kind ->
// each writer -> XML text -> parse -> the matching reader into a fresh record. Checks that each
// writer's result agrees with what its element holds, and that reading back gives what the
// round-trip rules of the converters promise.
#include "VEKFuzzSupport.h"

#include "VEKElementDouble.h"
#include "VEKElementTree.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordSnapshot.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The record's properties and flags as the input gives them.
using Properties = VEKRecordSnapshot;

// Mostly a value near the interesting range, sometimes any value at all.
unsigned int Near(FuzzedDataProvider& in, unsigned int top) {
  // A top one past the last valid value makes the boundary common: with 256, the bounded draw can
  // give both 255, still a colour component, and 256, the first value that is refused.
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<unsigned int>(0, top)
                          : in.ConsumeIntegral<unsigned int>();
}

int NearInt(FuzzedDataProvider& in, int low, int high) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(low, high) : in.ConsumeIntegral<int>();
}

// Each property draws its held bit first and its value only when that bit is set, so the order of
// the draws fixes what every input byte means; moving one changes the record that an existing
// input decodes to. Once the bytes run out ConsumeBool gives false, so a short input leaves the
// remaining properties not held.
Properties Decode(FuzzedDataProvider& in) {
  Properties p;
  if ((p.hasColor = in.ConsumeBool())) {
    for (unsigned int& component : p.color) {
      component = Near(in, 256);
    }
  }
  if ((p.hasOpacity = in.ConsumeBool())) {
    p.opacity = Near(in, 256);
  }
  if ((p.hasLineType = in.ConsumeBool())) {
    // Line types 1 to 7 survive the round trip, so 0, 8 and 9 exercise the fallback to 1 that Line
    // expects.
    p.lineType = Near(in, 9);
  }
  if ((p.hasWidth = in.ConsumeBool())) {
    p.width = Near(in, 65);
  }
  if ((p.hasSymbol = in.ConsumeBool())) {
    p.symbol = NearInt(in, -1, 10);
  }
  if ((p.hasShow = in.ConsumeBool())) {
    p.show = NearInt(in, -1, 2);
  }
  if ((p.hasPick = in.ConsumeBool())) {
    p.pick = NearInt(in, -1, 2);
  }
  for (int type = 0; type < VEK_PROPERTY_TYPE_COUNT; ++type) {
    // Flags are drawn apart from the properties, so a flag without its value and a value without
    // its flag both occur; kind 5 must write neither.
    if ((p.hasFlag[type] = in.ConsumeBool())) {
      // The value 2 matters: under kind 5 Surface takes any flag but 0 as a reason to write, while
      // Line takes only 1.
      p.flag[type] = Near(in, 2);
    }
  }
  return p;
}

// The names must match in order as well as in number, so callers list them in the order in which
// the writer sets the attributes.
bool HasAttributes(const VEKLightXmlElement& element,
                   const std::vector<const VEKUnicodeString*>& names) {
  // Equal counts are settled first, which keeps the index into `names` within bounds in the loop
  // below.
  if (element.GetAttributeCount() != static_cast<int>(names.size())) {
    return false;
  }
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    if (element.GetAttributeName(i) != *names[static_cast<std::size_t>(i)]) {
      return false;
    }
  }
  return true;
}

bool HasColorChildOnly(const VEKLightXmlElement& element) {
  // GetChild(0) is reached only once the count is known to be 1.
  return element.GetChildCount() == 1 && element.GetChild(0)->GetTagName() == COLOR_S;
}

bool IsComponent(unsigned int value) {
  return value <= 255;
}

bool IsNamedSymbol(int code) {
  // Codes 0 and 6 and anything above 9 have no name; the writer leaves them out and the reader
  // falls back to 8.
  return (code >= 1 && code <= 5) || (code >= 7 && code <= 9);
}

// The index whose thickness lies nearest to the number in `text` (the lowest of ties), or 0
// when none lies within 1000 mm.
unsigned int NearestWidth(const VEKUnicodeString& text) {
  const float target = static_cast<float>(std::strtod(text.ToUtf8(), nullptr));
  float best = 1000.0f;
  unsigned int nearest = 0;
  for (int index = 1; index <= 63; ++index) {
    const float distance = std::fabs(target - VEKGetMMThickness(index, 1));
    // The strict comparison keeps the first index on a tie, and a distance of exactly 1000 never
    // replaces the starting 0.
    if (distance < best) {
      best = distance;
      nearest = static_cast<unsigned int>(index);
    }
  }
  return nearest;
}

using Reader = HRESULT (*)(VEKLightXmlElementItf*, VEKVisPropertiesValues&);

// Reads `element` into a fresh record, directly and through XML text (when the tag name can be
// written), and checks both against `expected`.
void CheckReadBack(const VEKLightXmlElement& element, Reader read, HRESULT expectedResult,
                   const VEKRecordSnapshot& expected, bool nameIsValid, unsigned flags) {
  VEKVisPropertiesValues direct;
  // The cast is there because a Reader takes a non-const pointer; the same element is written as
  // XML below, so the tree must still be as the writer left it.
  VEK_FUZZ_CHECK(read(const_cast<VEKLightXmlElement*>(&element), direct) == expectedResult);
  VEK_FUZZ_CHECK(VEKRecordSnapshot::Of(direct) == expected);

  std::string text;
  const HRESULT written = VEKWriteXml(element, text, flags);
  // A refusal to write is accepted only for a name not known to be valid. When such a name does
  // write, the check goes on and demands the full round trip.
  VEK_FUZZ_CHECK(written == S_OK || (written == E_INVALIDARG && !nameIsValid));
  if (written != S_OK) {
    return;
  }
  VEKLightXmlDocument document;
  VEK_FUZZ_CHECK(document.Parse(text.data(), text.size()) == S_OK);
  VEK_FUZZ_CHECK(VEKSameTree(element, *document.GetRoot()));
  VEKVisPropertiesValues parsed;
  VEK_FUZZ_CHECK(read(document.GetRoot(), parsed) == expectedResult);
  VEK_FUZZ_CHECK(VEKRecordSnapshot::Of(parsed) == expected);
}

struct Case {
  Properties p;
  int kind;
  VEKUnicodeString name;
  bool nameIsValid; // an XML name, so that the element must write as XML text
  unsigned flags;
};

void General(const Case& c) {
  const Properties& p = c.p;
  VEKVisPropertiesValues record;
  p.Fill(record);
  VEKElementDouble element; // logs its calls, to tell an untouched element
  const HRESULT hr =
      VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(record, c.kind, c.name, element);
  VEK_FUZZ_CHECK(element.GetTagName() == c.name && element.GetChildCount() == 0);
  VEK_FUZZ_CHECK(element.GetAttribute(XSI_TYPE_S) == GENERAL_ATTRIBUTES_TYPE_S);
  // Only kind 0 writes the two states. Any other kind still names the element, sets its type and
  // returns S_OK.
  const bool states = c.kind == 0;
  std::vector<const VEKUnicodeString*> names{&XSI_TYPE_S};
  if (states && p.hasShow) {
    names.push_back(&VISIBLE_S);
    // Show 0 means visible, and every other value, such as -1 or 2, is written as false.
    VEK_FUZZ_CHECK(element.GetAttribute(VISIBLE_S) == (p.show == 0 ? TRUE_S : FALSE_S));
  }
  if (states && p.hasPick) {
    names.push_back(&SELECTABLE_S);
    VEK_FUZZ_CHECK(element.GetAttribute(SELECTABLE_S) == (p.pick == 1 ? TRUE_S : FALSE_S));
  }
  VEK_FUZZ_CHECK(HasAttributes(element, names));
  if (!states) {
    VEK_FUZZ_CHECK(hr == S_OK);
  } else if (p.hasShow && p.hasPick) {
    // S_FALSE marks the case where both states hold their defaults, show 0 and pick 1, although
    // both attributes are still written.
    VEK_FUZZ_CHECK(hr == ((p.show == 0 && p.pick == 1) ? S_FALSE : S_OK));
  } else {
    VEK_FUZZ_CHECK(hr == S_OK || hr == S_FALSE);
  }

  // The reader sets both states even when the attributes are absent, giving show 0 and pick 1.
  // Other values collapse on the way: show 2 is written as false and comes back as 1, and pick 2
  // comes back as 0.
  VEKRecordSnapshot expected;
  expected.hasShow = true;
  expected.show = (states && p.hasShow && p.show != 0) ? 1 : 0;
  expected.hasPick = true;
  expected.pick = (states && p.hasPick && p.pick != 1) ? 0 : 1;
  CheckReadBack(element, VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes, S_OK, expected,
                c.nameIsValid, c.flags);
}

void Surface(const Case& c) {
  const Properties& p = c.p;
  VEKVisPropertiesValues record;
  p.Fill(record);
  VEKElementDouble element; // logs its calls, to tell an untouched element
  const HRESULT hr =
      VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(record, c.kind, c.name, element);

  bool colorWritten = false;
  bool alphaWritten = false;
  unsigned int alpha = 255;
  // Under kind 1 the colour decides alone: it brings an alpha with it, 255 when no opacity is
  // held, and an opacity without a colour writes nothing. Under kind 5 each property depends on
  // its own flag, so either may be written without the other.
  if (c.kind == 1) {
    colorWritten = p.hasColor;
    alphaWritten = p.hasColor;
    alpha = p.hasOpacity ? p.opacity : 255;
  } else if (c.kind == 5) {
    colorWritten = p.hasColor && p.hasFlag[VEK_PROPERTY_COLOR] && p.flag[VEK_PROPERTY_COLOR] != 0;
    alphaWritten =
        p.hasOpacity && p.hasFlag[VEK_PROPERTY_OPACITY] && p.flag[VEK_PROPERTY_OPACITY] != 0;
    alpha = p.opacity;
  }
  if (!colorWritten && !alphaWritten) {
    // With nothing to write the element must not be touched at all, not even to set its tag name,
    // hence the look at the call log.
    VEK_FUZZ_CHECK(hr == S_FALSE && element.calls.empty());
    return;
  }
  // One bad value refuses the whole colour: (10, 20, 30) with opacity 256 writes no child. A bad
  // value that was not going to be written does not count.
  const bool refused = (colorWritten && !(IsComponent(p.color[0]) && IsComponent(p.color[1]) &&
                                          IsComponent(p.color[2]))) ||
                       (alphaWritten && !IsComponent(alpha));
  VEK_FUZZ_CHECK(hr == (refused ? E_FAIL : S_OK));
  VEK_FUZZ_CHECK(element.GetTagName() == c.name);
  VEK_FUZZ_CHECK(HasAttributes(element, {&XSI_TYPE_S}));
  VEK_FUZZ_CHECK(element.GetAttribute(XSI_TYPE_S) == SURFACE_ATTRIBUTES_TYPE_S);
  VEK_FUZZ_CHECK(refused ? element.GetChildCount() == 0 : HasColorChildOnly(element));

  // After a refusal the element still has its name and type, so reading it succeeds and leaves the
  // record empty.
  VEKRecordSnapshot expected;
  if (!refused) {
    if (colorWritten) {
      expected.hasColor = true;
      for (int i = 0; i < 3; ++i) {
        expected.color[i] = p.color[i];
      }
    }
    // An alpha of 255 reads back as no opacity at all, while 254 comes back as a held 254.
    if (alphaWritten && alpha != 255) {
      expected.hasOpacity = true;
      expected.opacity = alpha;
    }
  }
  CheckReadBack(element, VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes, S_OK, expected,
                c.nameIsValid, c.flags);
}

void Line(const Case& c) {
  const Properties& p = c.p;
  VEKVisPropertiesValues record;
  p.Fill(record);
  VEKElementDouble element; // logs its calls, to tell an untouched element
  const HRESULT hr =
      VEKOrvoGeneratorServices::CreateOrvoLineAttributes(record, c.kind, c.name, element);

  const bool colorKind = c.kind == 2 || c.kind == 3;
  bool lineTypeWritten = false;
  bool widthWritten = false;
  bool refused = false;
  if (colorKind) {
    // Kinds 2 and 3 ignore the flags, and here a bad opacity refuses even without a colour. A
    // refusal also holds back the line type and the width.
    refused = (p.hasColor &&
               !(IsComponent(p.color[0]) && IsComponent(p.color[1]) && IsComponent(p.color[2]))) ||
              (p.hasOpacity && !IsComponent(p.opacity));
    lineTypeWritten = !refused && p.hasLineType;
    widthWritten = !refused && p.hasWidth;
  } else if (c.kind == 5) {
    lineTypeWritten =
        p.hasLineType && p.hasFlag[VEK_PROPERTY_LINE_TYPE] && p.flag[VEK_PROPERTY_LINE_TYPE] == 1;
    widthWritten = p.hasWidth && p.hasFlag[VEK_PROPERTY_WIDTH] && p.flag[VEK_PROPERTY_WIDTH] == 1;
    if (!lineTypeWritten && !widthWritten) {
      VEK_FUZZ_CHECK(hr == S_FALSE && element.calls.empty());
      return;
    }
  } else {
    VEK_FUZZ_CHECK(hr == S_FALSE && element.calls.empty());
    return;
  }
  VEK_FUZZ_CHECK(hr == (refused ? E_FAIL : S_OK));
  VEK_FUZZ_CHECK(element.GetTagName() == c.name);
  VEK_FUZZ_CHECK(element.GetAttribute(XSI_TYPE_S) == LINE_ATTRIBUTES_TYPE_S);
  std::vector<const VEKUnicodeString*> names{&XSI_TYPE_S};
  if (lineTypeWritten) {
    names.push_back(&LINE_TYPE_S);
  }
  if (widthWritten) {
    names.push_back(&THICKNESS_S);
    // Six significant digits of the table's thickness.
    const double millimetres = static_cast<double>(VEKGetMMThickness(static_cast<int>(p.width), 1));
    const double printed = std::strtod(element.GetAttribute(THICKNESS_S).ToUtf8(), nullptr);
    // Rounding to six significant digits moves a number by at most half a unit in the sixth, a
    // relative error of 5e-6 at worst, as near 1.00000. A thickness of 0 has no tolerance and must
    // print as 0.
    VEK_FUZZ_CHECK(std::fabs(printed - millimetres) <= 5e-6 * std::fabs(millimetres));
  }
  VEK_FUZZ_CHECK(HasAttributes(element, names));
  // An opacity alone is enough for a colour child here, unlike in Surface under kind 1.
  const bool colorChild = colorKind && !refused && (p.hasColor || p.hasOpacity);
  VEK_FUZZ_CHECK(colorChild ? HasColorChildOnly(element) : element.GetChildCount() == 0);

  VEKRecordSnapshot expected;
  if (colorChild && p.hasColor) {
    expected.hasColor = true;
    for (int i = 0; i < 3; ++i) {
      expected.color[i] = p.color[i];
    }
    if (p.hasOpacity && p.opacity != 255) {
      expected.hasOpacity = true;
      expected.opacity = p.opacity;
    }
  } // an opacity without a colour resets the colour, which a fresh record does not hold
  expected.hasLineType = true;
  // The reader always sets a line type: a missing one gives 1, and so does a written one outside 1
  // to 7, such as 9.
  expected.lineType = (lineTypeWritten && p.lineType >= 1 && p.lineType <= 7) ? p.lineType : 1;
  if (widthWritten) {
    expected.hasWidth = true;
    expected.width = NearestWidth(element.GetAttribute(THICKNESS_S));
    // The table rises strictly and prints distinct texts, so every index comes back; one
    // outside the table has thickness 0, nearest to index 1.
    VEK_FUZZ_CHECK(expected.width == ((p.width >= 1 && p.width <= 63) ? p.width : 1));
  }
  CheckReadBack(element, VEKOrvoTranslatorServices::TranslateOrvoLineAttributes, S_OK, expected,
                c.nameIsValid, c.flags);
}

// Unlike the other three writers, this one sets no type attribute, and for kinds other than 4 it
// returns S_OK with only the tag name set. Opacity and flags play no part, so an opacity of 300
// refuses nothing.
void Point(const Case& c) {
  const Properties& p = c.p;
  VEKVisPropertiesValues record;
  p.Fill(record);
  VEKElementDouble element; // logs its calls, to tell an untouched element
  const HRESULT hr =
      VEKOrvoGeneratorServices::CreateOrvoPointAttributes(record, c.kind, c.name, element);
  VEK_FUZZ_CHECK(element.GetTagName() == c.name);
  const bool acts = c.kind == 4;
  const bool refused =
      acts && p.hasColor &&
      !(IsComponent(p.color[0]) && IsComponent(p.color[1]) && IsComponent(p.color[2]));
  const bool colorChild = acts && !refused && p.hasColor;
  // A symbol without a name, such as 6, is left out without failing the call, whereas a bad colour
  // fails it and drops the symbol too.
  const bool symbolWritten = acts && !refused && p.hasSymbol && IsNamedSymbol(p.symbol);
  VEK_FUZZ_CHECK(hr == (refused ? E_FAIL : S_OK));
  VEK_FUZZ_CHECK(colorChild ? HasColorChildOnly(element) : element.GetChildCount() == 0);
  if (symbolWritten) {
    VEK_FUZZ_CHECK(HasAttributes(element, {&SYMBOL_TYPE_S}));
  } else {
    VEK_FUZZ_CHECK(HasAttributes(element, {}));
  }

  VEKRecordSnapshot expected;
  if (colorChild) {
    expected.hasColor = true;
    for (int i = 0; i < 3; ++i) {
      expected.color[i] = p.color[i];
    }
  }
  expected.hasSymbol = true;
  // The reader always sets a symbol, 8 when the attribute is absent, so a held 6 comes back as 8.
  expected.symbol = symbolWritten ? p.symbol : 8;
  CheckReadBack(element, VEKOrvoTranslatorServices::TranslateOrvoPointAttributes, S_OK, expected,
                c.nameIsValid, c.flags);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Case c;
  c.p = Decode(in);
  // Kinds 0 to 5 each have a branch in some writer's check; -1, 6 and 7 lie just outside them.
  c.kind = NearInt(in, -1, 7);
  c.flags = in.ConsumeIntegralInRange<unsigned>(0, 3);
  // The literals are split because a hex escape takes in every hex digit that follows: without the
  // breaks, the b after \x9C and the e after \x9F would become part of the escapes.
  static const char* const NAMES_S[] = {"Attributes", "Line", "GraphicAttributesOfTheObject",
                                        "\xC3\x9C"
                                        "bergr\xC3\xB6\xC3\x9F"
                                        "e",
                                        "a:b"};
  const unsigned choice = in.ConsumeIntegralInRange<unsigned>(0, 5);
  if (choice < 5) {
    c.name = NAMES_S[choice];
    c.nameIsValid = true;
  } else {
    const std::string name = in.ConsumeRandomLengthString(40);
    c.name = VEKUnicodeString(name.data(), name.size());
    c.nameIsValid = false; // may or may not be an XML name
  }
  // The four checks share the case but only read it; each fills its own record and element, so
  // none depends on another having run.
  General(c);
  Surface(c);
  Line(c);
  Point(c);
  return 0;
}
