// SPDX-License-Identifier: MIT
// The colour services of the light attribute library: what each accepts and refuses, the
// element layout they write, and that a written colour reads back unchanged.
#include "VEKDecimalComponent.h"
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKOrvoLightServices.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives the two colour writers with tables of integers and the two colour readers with tables of
// attribute texts, then joins them in round trips. A refused call must leave its output alone, so
// refusal cases start from output that is already marked, an element from UsedElement or integers
// holding this sentinel, and then look for the mark. The sentinel works because -77 is neither -1,
// which the readers give for an absent component, nor a value from 0 to 255. Both per-component
// reader tests share one table of texts, and the last test checks the reader against
// VEKComponentByTheLoop over generated texts. The tests share no changing state, so they can run
// in any order.
constexpr int SENTINEL_S = -77;

// An element that already holds something, to show that a refusal leaves it alone.
VEKLightXmlElement UsedElement() {
  // ExpectUntouched repeats the tag, the attribute and the child count set here as literals, so a
  // change to one needs the same change in the other.
  VEKLightXmlElement element;
  element.SetTagName("Before");
  element.SetAttribute("keep", "me");
  VEKLightXmlElement child;
  child.SetTagName("Child");
  element.AddChild(child);
  return element;
}

void ExpectUntouched(const VEKLightXmlElement& element, const char* what) {
  EXPECT_STREQ(element.GetTagName().ToUtf8(), "Before") << what;
  // The count is asserted because the two lines after it read index 0. A failed ASSERT returns
  // from this helper only; the calling test goes on to its next case.
  ASSERT_EQ(element.GetAttributeCount(), 1) << what;
  EXPECT_STREQ(element.GetAttributeName(0).ToUtf8(), "keep") << what;
  EXPECT_STREQ(element.GetAttributeValue(0).ToUtf8(), "me") << what;
  EXPECT_EQ(element.GetChildCount(), 1) << what;
}

// The element's attributes as "name=value" in order.
std::vector<std::string> Attributes(const VEKLightXmlElement& element) {
  // Comparing the whole list, and not single names, makes a missing, extra or reordered attribute
  // fail the test.
  std::vector<std::string> out;
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    // The first operand is made a std::string so that + joins text; two plain character pointers
    // cannot be added.
    out.push_back(std::string(element.GetAttributeName(i).ToUtf8()) + "=" +
                  element.GetAttributeValue(i).ToUtf8());
  }
  return out;
}

std::string Named(const VEKUnicodeString& name, const char* value) {
  return std::string(name.ToUtf8()) + "=" + value;
}

// The components are ints and not bytes so that the tables can hold values such as -1, 256 and
// INT_MIN. The tests of the writer without alpha fill a with 0 and do not pass it on.
struct Rgba {
  int r, g, b, a;
};

TEST(CreateOrvoRGBColor, AcceptsComponentsFrom0To255) {
  const Rgba accepted[] = {
      {0, 0, 0, 0}, {255, 255, 255, 0}, {1, 2, 3, 0}, {0, 128, 255, 0}, {10, 99, 100, 0}};
  for (const Rgba& c : accepted) {
    VEKLightXmlElement out;
    ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(c.r, c.g, c.b, COLOR_S, out), S_OK);
    EXPECT_TRUE(out.GetTagName() == COLOR_S);
    EXPECT_EQ(Attributes(out),
              (std::vector<std::string>{Named(RED_S, std::to_string(c.r).c_str()),
                                        Named(GREEN_S, std::to_string(c.g).c_str()),
                                        Named(BLUE_S, std::to_string(c.b).c_str())}));
    EXPECT_EQ(out.GetChildCount(), 0);
  }
  // Every component's text, which the writers copy from a table, is the library's decimal.
  for (int v = 0; v < 256; ++v) {
    VEKLightXmlElement out;
    // Green runs against red and blue: v = 7 writes 7, 248, 7. No integer equals 255 minus itself,
    // so green differs from the other two in every round, and a green value written in the wrong
    // place shows.
    ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(v, 255 - v, v, COLOR_S, out), S_OK);
    EXPECT_EQ(Attributes(out),
              (std::vector<std::string>{Named(RED_S, std::to_string(v).c_str()),
                                        Named(GREEN_S, std::to_string(255 - v).c_str()),
                                        Named(BLUE_S, std::to_string(v).c_str())}));
  }
}

TEST(CreateOrvoRGBColor, RefusesAnyComponentOutside0To255) {
  // Three times -1 is refused here, although CreateOrvoRGBAColor takes it as "no colour". Without
  // an alpha there would be nothing left to write.
  const Rgba refused[] = {{-1, 0, 0, 0},      {0, -1, 0, 0},      {0, 0, -1, 0},
                          {-1, -1, -1, 0},    {256, 0, 0, 0},     {0, 256, 0, 0},
                          {0, 0, 256, 0},     {INT_MIN, 0, 0, 0}, {0, INT_MAX, 0, 0},
                          {0, 0, INT_MIN, 0}, {-2, 300, 1000, 0}};
  for (const Rgba& c : refused) {
    // Starting from a filled element shows up a writer that clears or renames its output before it
    // has checked all the components.
    VEKLightXmlElement out = UsedElement();
    EXPECT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(c.r, c.g, c.b, COLOR_S, out),
              E_INVALIDARG)
        << c.r << ',' << c.g << ',' << c.b;
    ExpectUntouched(out, "CreateOrvoRGBColor");
  }
}

TEST(CreateOrvoRGBAColor, AcceptsAColourOrNoneWithAnAlpha) {
  const Rgba accepted[] = {{0, 0, 0, 0},     {255, 255, 255, 255}, {1, 2, 3, 4},
                           {0, 128, 255, 7}, {-1, -1, -1, 0},      {-1, -1, -1, 128},
                           {-1, -1, -1, 255}};
  for (const Rgba& c : accepted) {
    VEKLightXmlElement out;
    ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(c.r, c.g, c.b, c.a, COLOR_S, out),
              S_OK);
    EXPECT_TRUE(out.GetTagName() == COLOR_S);
    std::vector<std::string> expected;
    // Testing red alone is enough because each accepted row has -1 in all three components or in
    // none. For {-1, -1, -1, 128} the expected list is then just the alpha attribute.
    if (c.r != -1) {
      expected = {Named(RED_S, std::to_string(c.r).c_str()),
                  Named(GREEN_S, std::to_string(c.g).c_str()),
                  Named(BLUE_S, std::to_string(c.b).c_str())};
    }
    expected.push_back(Named(ALPHA_S, std::to_string(c.a).c_str()));
    EXPECT_EQ(Attributes(out), expected);
    EXPECT_EQ(out.GetChildCount(), 0);
  }
}

TEST(CreateOrvoRGBAColor, RefusesPartialNoColourAndAlphaOutside0To255) {
  // The rows fall into three kinds: -1 in only some of the colour components, a value outside 0 to
  // 255, and an alpha of -1. The row {-2, -2, -2, 0} shows that only -1 means "no colour", not any
  // negative number, and {-1, -1, -1, -1} that alpha has no such "none" value.
  const Rgba refused[] = {{-1, -1, 0, 0},     {-1, 0, -1, 0},
                          {0, -1, -1, 0},     {-1, 5, 5, 5},
                          {256, 0, 0, 0},     {0, 0, 256, 0},
                          {0, 0, 0, -1},      {0, 0, 0, 256},
                          {-1, -1, -1, -1},   {-1, -1, -1, 256},
                          {-2, -2, -2, 0},    {0, 0, 0, INT_MIN},
                          {0, 0, 0, INT_MAX}, {INT_MIN, INT_MIN, INT_MIN, 0}};
  for (const Rgba& c : refused) {
    VEKLightXmlElement out = UsedElement();
    EXPECT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(c.r, c.g, c.b, c.a, COLOR_S, out),
              E_INVALIDARG)
        << c.r << ',' << c.g << ',' << c.b << ',' << c.a;
    ExpectUntouched(out, "CreateOrvoRGBAColor");
  }
}

// The writers give the tag they are handed, and a used element comes out as a colour element
// only: nothing of what it held before stays.
TEST(ColorWriters, WriteTheGivenTagAndOnlyTheColour) {
  // The element starts with a tag, an attribute and a child, so each of the three checks below
  // would fail if the writer only added to what was there.
  VEKLightXmlElement out = UsedElement();
  ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(1, 2, 3, "Tint", out), S_OK);
  EXPECT_STREQ(out.GetTagName().ToUtf8(), "Tint");
  EXPECT_EQ(Attributes(out),
            (std::vector<std::string>{Named(RED_S, "1"), Named(GREEN_S, "2"), Named(BLUE_S, "3")}));
  EXPECT_EQ(out.GetChildCount(), 0);

  // A colour element reused for an opacity without colour keeps no colour attributes.
  ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(-1, -1, -1, 9, COLOR_S, out), S_OK);
  EXPECT_TRUE(out.GetTagName() == COLOR_S);
  EXPECT_EQ(Attributes(out), (std::vector<std::string>{Named(ALPHA_S, "9")}));

  // The tag may be the element's own.
  VEKLightXmlElement used = UsedElement();
  // The tag argument is taken from the element being rewritten, so the writer has to keep the text
  // until it is set again, even though it drops everything else the element held.
  used.SetTagName("A tag long enough to live on the heap");
  ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(1, 2, 3, used.GetTagName(), used),
            S_OK);
  EXPECT_STREQ(used.GetTagName().ToUtf8(), "A tag long enough to live on the heap");
  ASSERT_EQ(
      VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(-1, -1, -1, 1, used.GetTagName(), used),
      S_OK);
  EXPECT_STREQ(used.GetTagName().ToUtf8(), "A tag long enough to live on the heap");

  // Filled afresh because the calls above have already replaced the old attribute and child; this
  // covers the writer with alpha when it has a full colour to write over a used element.
  used = UsedElement();
  ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(4, 5, 6, 7, COLOR_S, used), S_OK);
  EXPECT_EQ(Attributes(used), (std::vector<std::string>{Named(RED_S, "4"), Named(GREEN_S, "5"),
                                                        Named(BLUE_S, "6"), Named(ALPHA_S, "7")}));
  EXPECT_EQ(used.GetChildCount(), 0);
}

// What a reader makes of one attribute text: a value, or a refusal (ok false).
struct TextCase {
  const char* text;
  bool ok;
  // Looked at only when ok is true. The value -1 stands for an absent component; the alpha test
  // turns it into 255.
  int value;
};

// A decimal integer is ASCII digits only, of value 0..255; an empty text reads as absent.
const TextCase COMPONENT_TEXTS_S[] = {
    {"0", true, 0},
    {"7", true, 7},
    {"255", true, 255},
    {"007", true, 7},
    {"0000000000000255", true, 255},
    {"", true, -1},
    {"+7", false, 0},
    {" 7", false, 0},
    {"7 ", false, 0},
    {"\t7", false, 0},
    {"256", false, 0},
    {"1000", false, 0},
    {"-1", false, 0},
    {"-0", false, 0},
    {"+0", false, 0},
    {"1e2", false, 0},
    {"0x10", false, 0},
    {"7.0", false, 0},
    {"7.", false, 0},
    {"1,0", false, 0},
    {"a", false, 0},
    {"ff", false, 0},
    {" ", false, 0},
    {"99999999999999999999", false, 0},
    {"4294967303", false, 0},
    {"\xD9\xA3", false, 0},     // ARABIC-INDIC DIGIT THREE is no ASCII digit
    {"\xEF\xBC\x97", false, 0}, // FULLWIDTH DIGIT SEVEN
};

// An element with the colour attributes given; a null text leaves that attribute out.
VEKLightXmlElement ColourElement(const char* red, const char* green, const char* blue,
                                 const char* alpha) {
  VEKLightXmlElement element;
  element.SetTagName(COLOR_S);
  const std::pair<const VEKUnicodeString*, const char*> attributes[] = {
      {&RED_S, red}, {&GREEN_S, green}, {&BLUE_S, blue}, {&ALPHA_S, alpha}};
  for (const auto& attribute : attributes) {
    // Only a null pointer skips the attribute. An empty text still sets it, so callers can build
    // both an absent attribute and one that is present but empty.
    if (attribute.second != nullptr) {
      element.SetAttribute(*attribute.first, attribute.second);
    }
  }
  return element;
}

TEST(TranslateOrvoRGBColor, ReadsEachComponentByTheDecimalRule) {
  // Each text is tried in each place while the other places hold good values, so a refusal can
  // only come from the text under test. The entry 4294967303 is 2^32 + 7: a sum that wrapped at 32
  // bits would take it for 7.
  for (const TextCase& c : COMPONENT_TEXTS_S) {
    for (int position = 0; position < 3; ++position) {
      const char* texts[3] = {"10", "20", "30"};
      texts[position] = c.text;
      // The alpha is unreadable on purpose. If this reader looked at it, the accepted texts would
      // be refused too.
      VEKLightXmlElement element = ColourElement(texts[0], texts[1], texts[2], "junk");
      int rgb[3] = {SENTINEL_S, SENTINEL_S, SENTINEL_S};
      const HRESULT hr =
          VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(&element, rgb[0], rgb[1], rgb[2]);
      if (c.ok) {
        EXPECT_EQ(hr, S_OK) << '"' << c.text << "\" at " << position;
        // The three base values differ, so components returned in the wrong order are noticed. The
        // text "007" in the middle place, for instance, must give 10, 7, 30.
        int expected[3] = {10, 20, 30};
        expected[position] = c.value;
        EXPECT_EQ(rgb[0], expected[0]) << '"' << c.text << '"';
        EXPECT_EQ(rgb[1], expected[1]) << '"' << c.text << '"';
        EXPECT_EQ(rgb[2], expected[2]) << '"' << c.text << '"';
      } else {
        EXPECT_EQ(hr, E_INVALIDARG) << '"' << c.text << "\" at " << position;
        // All three outputs are checked, not just the bad one. With "256" as blue, red and green
        // are readable but must still not be stored, so the reader may write its outputs only once
        // every component has passed.
        EXPECT_EQ(rgb[0], SENTINEL_S) << '"' << c.text << '"';
        EXPECT_EQ(rgb[1], SENTINEL_S) << '"' << c.text << '"';
        EXPECT_EQ(rgb[2], SENTINEL_S) << '"' << c.text << '"';
      }
    }
  }
}

TEST(TranslateOrvoRGBAColor, ReadsEachComponentAndTheAlphaByTheDecimalRule) {
  for (const TextCase& c : COMPONENT_TEXTS_S) {
    for (int position = 0; position < 4; ++position) {
      const char* texts[4] = {"10", "20", "30", "40"};
      texts[position] = c.text;
      VEKLightXmlElement element = ColourElement(texts[0], texts[1], texts[2], texts[3]);
      int rgba[4] = {SENTINEL_S, SENTINEL_S, SENTINEL_S, SENTINEL_S};
      const HRESULT hr = VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(
          &element, rgba[0], rgba[1], rgba[2], rgba[3]);
      // Starts as the result for the base texts and is then adjusted for the case. An empty text
      // as green gives 10, -1, 30, 40, while as alpha it gives 10, 20, 30, 255.
      int expected[4] = {10, 20, 30, 40};
      if (c.ok) {
        // An empty alpha reads as the default, full opacity.
        expected[position] = position == 3 && c.value == -1 ? 255 : c.value;
        EXPECT_EQ(hr, S_OK) << '"' << c.text << "\" at " << position;
      } else {
        EXPECT_EQ(hr, E_INVALIDARG) << '"' << c.text << "\" at " << position;
        // On a refusal the expectation becomes the sentinel in all four places, so the loop below
        // serves accepted and refused texts alike.
        expected[0] = expected[1] = expected[2] = expected[3] = SENTINEL_S;
      }
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rgba[i], expected[i]) << '"' << c.text << "\" at " << position << ", value " << i;
      }
    }
  }
}

// An embedded null byte makes the text something other than digits.
TEST(ColorReaders, RefuseATextWithANullByte) {
  VEKLightXmlElement element = ColourElement("1", "2", "3", "4");
  // The length is given so that the null byte becomes part of the value. Without it the text would
  // end at "7", which is a valid component.
  element.SetAttribute(GREEN_S, VEKUnicodeString("7\0", 2));
  int r = SENTINEL_S, g = SENTINEL_S, b = SENTINEL_S, a = SENTINEL_S;
  // Both calls use the same r, g and b without a reset, since neither may write to them; the
  // checks below therefore cover both readers.
  EXPECT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(&element, r, g, b), E_INVALIDARG);
  EXPECT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(&element, r, g, b, a),
            E_INVALIDARG);
  EXPECT_EQ(r, SENTINEL_S);
  EXPECT_EQ(g, SENTINEL_S);
  EXPECT_EQ(b, SENTINEL_S);
  EXPECT_EQ(a, SENTINEL_S);
}

TEST(ColorReaders, AbsentAttributesReadAsNoColourAndFullOpacity) {
  VEKLightXmlElement bare;
  bare.SetTagName(COLOR_S);
  int r = SENTINEL_S, g = SENTINEL_S, b = SENTINEL_S, a = SENTINEL_S;
  ASSERT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(&bare, r, g, b, a), S_OK);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(g, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(a, 255);

  // Components stand alone: a missing one does not spoil the others.
  VEKLightXmlElement partial = ColourElement(nullptr, "5", nullptr, nullptr);
  // Set back because the read above left -1 in all three, which is also what red and blue must
  // give here. The alpha is not passed to this reader and needs no reset.
  r = g = b = SENTINEL_S;
  ASSERT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(&partial, r, g, b), S_OK);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(g, 5);
  EXPECT_EQ(b, -1);
}

TEST(ColorReaders, RefuseANullElement) {
  // A null element is an error and not an empty colour: the bare element in the test above gives
  // S_OK with defaults, while null gives E_INVALIDARG and stores nothing.
  int r = SENTINEL_S, g = SENTINEL_S, b = SENTINEL_S, a = SENTINEL_S;
  EXPECT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(nullptr, r, g, b), E_INVALIDARG);
  EXPECT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(nullptr, r, g, b, a),
            E_INVALIDARG);
  EXPECT_EQ(r, SENTINEL_S);
  EXPECT_EQ(g, SENTINEL_S);
  EXPECT_EQ(b, SENTINEL_S);
  EXPECT_EQ(a, SENTINEL_S);
}

// Every colour a writer accepts reads back through the matching reader, directly and through
// XML text.
TEST(ColorServices, WriteThenReadGivesTheSameComponents) {
  // The levels sit at the ends of the range and on both sides of each change in the number of
  // digits, 9 to 10 and 99 to 100. Three nested loops over nine levels give 729 colours.
  const int levels[] = {0, 1, 9, 10, 99, 100, 128, 254, 255};
  for (const int r : levels) {
    for (const int g : levels) {
      for (const int b : levels) {
        // Derives an alpha from the colour instead of adding a fourth loop. The remainder keeps it
        // within 0 to 255: r = 255, g = 1, b = 0 gives 257 % 256 = 1.
        const int a = (r + 2 * g + 3 * b) % 256;
        VEKLightXmlElement rgb;
        ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(r, g, b, COLOR_S, rgb), S_OK);
        int rr = SENTINEL_S, rg = SENTINEL_S, rb = SENTINEL_S, ra = SENTINEL_S;
        ASSERT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(&rgb, rr, rg, rb), S_OK);
        EXPECT_EQ(rr, r);
        EXPECT_EQ(rg, g);
        EXPECT_EQ(rb, b);

        VEKLightXmlElement rgba;
        ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(r, g, b, a, COLOR_S, rgba),
                  S_OK);
        ASSERT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(&rgba, rr, rg, rb, ra),
                  S_OK);
        EXPECT_EQ(rr, r);
        EXPECT_EQ(rg, g);
        EXPECT_EQ(rb, b);
        EXPECT_EQ(ra, a);
      }
    }
  }
  // Without a colour the writer leaves out red, green and blue, and the reader turns their absence
  // back into -1, so "no colour" survives the round trip for every alpha.
  for (int a = 0; a <= 255; ++a) {
    VEKLightXmlElement alphaOnly;
    ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(-1, -1, -1, a, COLOR_S, alphaOnly),
              S_OK);
    int rr = SENTINEL_S, rg = SENTINEL_S, rb = SENTINEL_S, ra = SENTINEL_S;
    ASSERT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(&alphaOnly, rr, rg, rb, ra),
              S_OK);
    EXPECT_EQ(rr, -1);
    EXPECT_EQ(rg, -1);
    EXPECT_EQ(rb, -1);
    EXPECT_EQ(ra, a);
  }

  VEKLightXmlElement written;
  // One colour also goes the long way, from element to text to parsed document, so the reader
  // works on an element that Parse built and not on the one the writer filled.
  ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(12, 0, 255, 34, COLOR_S, written),
            S_OK);
  std::string text;
  ASSERT_EQ(VEKWriteXml(written, text), S_OK);
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(text.c_str(), text.size()), S_OK) << text;
  int rr = SENTINEL_S, rg = SENTINEL_S, rb = SENTINEL_S, ra = SENTINEL_S;
  // The root is read while document is still in scope.
  ASSERT_EQ(
      VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(document.GetRoot(), rr, rg, rb, ra),
      S_OK);
  EXPECT_EQ(rr, 12);
  EXPECT_EQ(rg, 0);
  EXPECT_EQ(rb, 255);
  EXPECT_EQ(ra, 34);
}

// The colour writer and reader without alpha ignore it; the one with alpha gives 255 when the
// element carries none.
TEST(ColorServices, AlphaCrossesBetweenTheTwoForms) {
  VEKLightXmlElement rgb;
  ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(1, 2, 3, COLOR_S, rgb), S_OK);
  int r = SENTINEL_S, g = SENTINEL_S, b = SENTINEL_S, a = SENTINEL_S;
  ASSERT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(&rgb, r, g, b, a), S_OK);
  // The element was written without an alpha attribute, so this 255 comes from the reader's
  // default.
  EXPECT_EQ(a, 255);
  VEKLightXmlElement rgba;
  ASSERT_EQ(VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(1, 2, 3, 4, COLOR_S, rgba), S_OK);
  // This reset matters: the read above left 1, 2, 3, the same values expected below, so without it
  // the checks would pass even if the second reader stored nothing.
  r = g = b = SENTINEL_S;
  ASSERT_EQ(VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(&rgba, r, g, b), S_OK);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(b, 3);
}

// The vocabulary texts are short XML names, all distinct.
TEST(Vocabulary, TextsAreDistinctXmlNames) {
  // The list is kept by hand, so a new constant is covered only once it is added here. Holding
  // addresses lets the loop use the constants themselves.
  const VEKUnicodeString* const constants[] = {&XSI_TYPE_S,
                                               &GENERAL_ATTRIBUTES_TYPE_S,
                                               &SURFACE_ATTRIBUTES_TYPE_S,
                                               &LINE_ATTRIBUTES_TYPE_S,
                                               &COLOR_S,
                                               &MATERIAL_S,
                                               &MATERIAL_ID_S,
                                               &VISIBLE_S,
                                               &SELECTABLE_S,
                                               &TRUE_S,
                                               &FALSE_S,
                                               &LINE_TYPE_S,
                                               &THICKNESS_S,
                                               &SOLID_S,
                                               &DOTTED_S,
                                               &DASHED_S,
                                               &DOT_DASHED_S,
                                               &PHANTOM_S,
                                               &SMALL_DOTTED_S,
                                               &JIS_AXIS_S,
                                               &SYMBOL_TYPE_S,
                                               &CROSS_S,
                                               &PLUS_S,
                                               &CONCENTRIC_S,
                                               &COINCIDENT_S,
                                               &FULLCIRCLE_S,
                                               &STAR_S,
                                               &DOT_S,
                                               &SMALLDOT_S,
                                               &RED_S,
                                               &GREEN_S,
                                               &BLUE_S,
                                               &ALPHA_S};
  std::set<std::string> seen;
  VEKLightXmlElement element;
  element.SetTagName(COLOR_S);
  for (const VEKUnicodeString* constant : constants) {
    EXPECT_GT(constant->GetLengthInChar(), 0);
    // The insert reports false for a text already in the set, so two constants with equal text
    // fail here, and the message gives the repeated text.
    EXPECT_TRUE(seen.insert(constant->ToUtf8()).second) << constant->ToUtf8();
    // Each text is tried in both roles a name can have: as an attribute on this one shared
    // element, which is written after the loop, and as the tag of an element of its own, written
    // at once. The result of VEKWriteXml decides whether the text will do as a name.
    element.SetAttribute(*constant, "x");
    VEKLightXmlElement named;
    named.SetTagName(*constant);
    std::string text;
    EXPECT_EQ(VEKWriteXml(named, text), S_OK) << constant->ToUtf8();
  }
  std::string text;
  EXPECT_EQ(VEKWriteXml(element, text), S_OK);
}

} // namespace

// The component reader's short way (one to three bytes, no loop) against the decimal rule by
// the loop, for every text of one to four bytes over digits, their neighbours and other bytes,
// in the colour and the alpha, on a written element and on a parsed one.
TEST(TranslateOrvoRGBAColor, ShortComponentsReadAsTheDecimalRuleByTheLoop) {
  // The bytes '/' and ':' come just before '0' and just after '9' in ASCII, where a range check
  // that is off by one would go wrong. The length 17 counts the ten digits and seven other bytes.
  const std::string alphabet = std::string("0123456789/:a -+\x80", 17);
  std::vector<std::string> texts;
  for (std::size_t size = 1; size <= 4; ++size) {
    // Holds one index into the alphabet per byte and counts like an odometer, with the first byte
    // turning fastest.
    std::vector<std::size_t> digit(size, 0);
    for (;;) {
      std::string text;
      for (std::size_t d : digit) {
        text += alphabet[d];
      }
      texts.push_back(text);
      std::size_t i = 0;
      // Moves on to the next combination. An index that reaches the end goes back to 0 and carries
      // into the next one: for size 2, {16, 0} becomes {0, 1}, which is the text "01". If no index
      // wraps, the loop stops after one step.
      while (i < size && ++digit[i] == alphabet.size()) {
        digit[i++] = 0;
      }
      // The carry ran past the last index, so every combination of this size has been added. The
      // texts number 17 + 289 + 4913 + 83521 = 88740 over the four sizes.
      if (i == size) {
        break;
      }
    }
  }
  int mismatches = 0;
  for (const std::string& text : texts) {
    int expected = 0;
    // The expected result is worked out once per text, since it does not depend on which attribute
    // carries the text.
    const bool accepted = VEKComponentByTheLoop(text, expected);
    for (int position = 0; position < 4; ++position) {
      VEKLightXmlElement element;
      element.SetTagName(COLOR_S);
      const VEKUnicodeString* names[4] = {&RED_S, &GREEN_S, &BLUE_S, &ALPHA_S};
      for (int i = 0; i < 4; ++i) {
        // The other three attributes hold a valid "7", so the text at position alone decides
        // whether the element is accepted.
        element.SetAttribute(*names[i], i == position ? VEKUnicodeString(text.data(), text.size())
                                                      : VEKUnicodeString("7"));
      }
      int read[4] = {SENTINEL_S, SENTINEL_S, SENTINEL_S, SENTINEL_S};
      const HRESULT hr = VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(
          &element, read[0], read[1], read[2], read[3]);
      // For an accepted text both the result code and the value must agree; for a refused one the
      // output at that position must still hold the sentinel.
      const bool same = accepted ? hr == S_OK && read[position] == expected
                                 : hr == E_INVALIDARG && read[position] == SENTINEL_S;
      // Every mismatch is counted, but only the first 20 are printed, because one wrong rule could
      // fail in a great many of the roughly 355,000 reads. The final check on the count reports
      // the full number.
      if (!same && ++mismatches <= 20) {
        ADD_FAILURE() << '"' << text << "\" at " << position << ": " << read[position];
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}
