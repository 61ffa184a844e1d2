// SPDX-License-Identifier: MIT
// The point attributes writer and reader: kind table, colour child, symbol names both ways,
// failures of the colour services, and the round trip through a real record and XML text.
#include "VEKDescribe.h"
#include "VEKElementDouble.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordDouble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;
using Calls = std::vector<std::string>;

// Returns a copy as std::string, so the text stays valid after a temporary VEKUnicodeString is
// gone and can be joined with +.
std::string Text(const VEKUnicodeString& text) {
  return text.ToUtf8();
}

// Gives the log line the element double records for the symbol attribute. It is built from the
// name constants, so the expectation follows them if their text changes.
std::string SymbolCall(const VEKUnicodeString& name) {
  return "SetAttribute(" + Text(SYMBOL_TYPE_S) + "=" + Text(name) + ")";
}

// The double logs a child as one line with its tag and attributes in order. No alpha is listed
// here, so a colour child written with one fails the comparison.
std::string ColorChildCall(int red, int green, int blue) {
  return "AddChild(" + Text(COLOR_S) + " " + Text(RED_S) + "=" + std::to_string(red) + " " +
         Text(GREEN_S) + "=" + std::to_string(green) + " " + Text(BLUE_S) + "=" +
         std::to_string(blue) + ")";
}

// Components are texts, not numbers, so that the reader tests can also pass values such as "abc",
// "" or " 10".
Attributes Rgb(const char* red, const char* green, const char* blue) {
  return {{Text(RED_S), red}, {Text(GREEN_S), green}, {Text(BLUE_S), blue}};
}

// The tag is fixed to "Point"; the record, the kind and the receiving element vary from test to
// test.
HRESULT Write(VEKVisPropertiesValues& values, int kind, VEKLightXmlElement& element) {
  return VEKOrvoGeneratorServices::CreateOrvoPointAttributes(values, kind, "Point", element);
}

// Takes the interface pointer, which lets fakes, written elements and parsed ones all go through
// the same reader.
HRESULT Read(VEKLightXmlElementItf* element, VEKVisPropertiesValues& values) {
  return VEKOrvoTranslatorServices::TranslateOrvoPointAttributes(element, values);
}

// Symbol codes and the name each is written with (null: no attribute).
struct SymbolRow {
  int code;
  // A pointer, so that filling the table takes only the address of each name constant and does not
  // read its text during static initialisation.
  const VEKUnicodeString* name;
};
// Shared by the writer test and the round trip. The codes without a name are the gap at 6, those
// on either side of 1 to 9, and the two ends of the int range.
const SymbolRow SYMBOL_ROWS_S[] = {
    {INT_MIN, nullptr}, {-1, nullptr},      {0, nullptr},       {1, &CROSS_S},      {2, &PLUS_S},
    {3, &CONCENTRIC_S}, {4, &COINCIDENT_S}, {5, &FULLCIRCLE_S}, {6, nullptr},       {7, &STAR_S},
    {8, &DOT_S},        {9, &SMALLDOT_S},   {10, nullptr},      {INT_MAX, nullptr},
};

} // namespace

TEST(PointWriter, KindFourWritesColourWithoutAlphaThenSymbolAndNoType) {
  VEKRecordDouble record = VEKFullRecordDouble(); // opacity 128 is held but plays no part
  VEKElementDouble element;
  EXPECT_EQ(Write(record, 4, element), S_OK);
  // The list must match completely and in order, so an xsi:type attribute or an additional child
  // would fail here.
  EXPECT_THAT(element.calls,
              ElementsAre("SetTagName(Point)", ColorChildCall(10, 20, 30), SymbolCall(STAR_S)));
  // The log shows the values passed in: the colour variables are preset to 0 before the call.
  // Neither the opacity nor an inheritance flag is asked for with this kind.
  EXPECT_THAT(record.calls, ElementsAre("GetColor(0,0,0)", "GetSymbolType"));
  EXPECT_EQ(element.GetAttribute(XSI_TYPE_S), VEKUnicodeString());
  // The description puts attributes before children, although the symbol attribute was set after
  // the colour child was added.
  EXPECT_EQ(VEKDescribe(element), "Point " + Text(SYMBOL_TYPE_S) + "=" + Text(STAR_S) + " {" +
                                      Text(COLOR_S) + " " + Text(RED_S) + "=10 " + Text(GREEN_S) +
                                      "=20 " + Text(BLUE_S) + "=30}");
}

TEST(PointWriter, EachSymbolCodeIsWrittenByItsNameOrNotAtAll) {
  for (const SymbolRow& row : SYMBOL_ROWS_S) {
    SCOPED_TRACE(row.code);
    VEKRecordDouble record;
    record.GiveSymbol(row.code);
    VEKElementDouble element;
    EXPECT_EQ(Write(record, 4, element), S_OK);
    // The record holds no colour, so the tag name is the only call left when the code has no name.
    // That still counts as success.
    Calls expected = {"SetTagName(Point)"};
    if (row.name != nullptr) {
      expected.push_back(SymbolCall(*row.name));
    }
    EXPECT_THAT(element.calls, ElementsAreArray(expected));
    EXPECT_THAT(record.calls, ElementsAre("GetColor(0,0,0)", "GetSymbolType"));
  }
}

TEST(PointWriter, AGetterThatDoesNotAnswerZeroOnlyLeavesItsItemOut) {
  // A non-zero answer counts as "not held" even when the getter filled its out-values.
  const VEKRecordDouble::Answer color = {S_OK, false, {10, 20, 30}};
  // S_FALSE is non-zero but passes the SUCCEEDED test, as does the 2 used for the symbol below.
  // With these answers the writer has to compare with zero; testing for success would let the
  // values through.
  const VEKRecordDouble::Answer colorRefused = {S_FALSE, true, {10, 20, 30}};
  const VEKRecordDouble::Answer colorFailed = {E_FAIL, true, {10, 20, 30}};
  const VEKRecordDouble::Answer cross = {S_OK, false, {1, 0, 0}};
  const VEKRecordDouble::Answer crossRefused = {S_FALSE, true, {1, 0, 0}};
  const VEKRecordDouble::Answer crossOddResult = {2, true, {1, 0, 0}};
  const struct {
    VEKRecordDouble::Answer color, symbol;
    Calls element;
  } cases[] = {
      {colorRefused, cross, {"SetTagName(Point)", SymbolCall(CROSS_S)}},
      {colorFailed, cross, {"SetTagName(Point)", SymbolCall(CROSS_S)}},
      {color, crossRefused, {"SetTagName(Point)", ColorChildCall(10, 20, 30)}},
      {color, crossOddResult, {"SetTagName(Point)", ColorChildCall(10, 20, 30)}},
      {colorRefused, crossRefused, {"SetTagName(Point)"}},
  };
  for (const auto& c : cases) {
    // The cases carry no label, so the expected calls are printed to tell which one failed.
    SCOPED_TRACE(::testing::PrintToString(c.element));
    VEKRecordDouble record;
    record.color = c.color;
    record.symbol = c.symbol;
    VEKElementDouble element;
    EXPECT_EQ(Write(record, 4, element), S_OK);
    EXPECT_THAT(element.calls, ElementsAreArray(c.element));
    // A colour that is not held does not end the work: the symbol is still asked for in every
    // case.
    EXPECT_THAT(record.calls, ElementsAre("GetColor(0,0,0)", "GetSymbolType"));
  }
}

TEST(PointWriter, ARefusedColourFailsBeforeTheSymbolIsAskedFor) {
  // The colour writer without alpha takes 0..255 only; 4294967295 arrives there as INT_MAX.
  const unsigned int bad[][3] = {
      {300, 20, 30}, {10, 256, 30}, {10, 20, 4294967295u}, {4294967295u, 4294967295u, 4294967295u}};
  for (const auto& rgb : bad) {
    SCOPED_TRACE(std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," +
                 std::to_string(rgb[2]));
    VEKRecordDouble record;
    record.GiveColor(rgb[0], rgb[1], rgb[2]);
    // A valid symbol is provided, so its absence from the element can only come from stopping
    // early.
    record.GiveSymbol(1);
    VEKElementDouble element;
    EXPECT_EQ(Write(record, 4, element), E_FAIL);
    // The tag name is set before the colour is checked and is not taken back, so on E_FAIL the
    // caller holds a partly filled element.
    EXPECT_THAT(element.calls, ElementsAre("SetTagName(Point)"));
    EXPECT_THAT(record.calls, ElementsAre("GetColor(0,0,0)"));
  }
}

TEST(PointReader, AnEmptyElementSetsTheDotSymbolOnlyAndReadsNothingElse) {
  VEKFakeElement element("Point");
  VEKRecordDouble record;
  EXPECT_EQ(Read(&element, record), S_OK);
  EXPECT_THAT(record.calls, ElementsAre("SetSymbol(8)"));
  // The symbol attribute is the only one read from the element. The reader does not look at
  // xsi:type and so does not notice whether it is missing.
  EXPECT_THAT(element.attributeReads, ElementsAre(Text(SYMBOL_TYPE_S)));
}

TEST(PointReader, TheColourChildIsReadWithoutAlpha) {
  const std::string star = "SetSymbol(7)";
  Attributes withBadAlpha = Rgb("10", "20", "30");
  // As a component "abc" makes the read fail, so success in this case shows that the alpha text
  // was not looked at.
  withBadAlpha.emplace_back(Text(ALPHA_S), "abc");
  Attributes withAlpha = Rgb("10", "20", "30");
  withAlpha.emplace_back(Text(ALPHA_S), "128");
  // Three outcomes are told apart. A complete colour is set with 0 as last argument. A missing or
  // empty component drops the whole colour, yet the symbol is still set and the result is S_OK. A
  // malformed or out-of-range component gives E_FAIL with no call on the record, so the colour is
  // checked before the symbol is stored.
  const struct {
    const char* label;
    Attributes color;
    HRESULT result;
    Calls record;
  } cases[] = {
      {"full colour", Rgb("10", "20", "30"), S_OK, {"SetColor(10,20,30,0)", star}},
      {"bounds", Rgb("0", "0", "255"), S_OK, {"SetColor(0,0,255,0)", star}},
      {"alpha is not read", withBadAlpha, S_OK, {"SetColor(10,20,30,0)", star}},
      {"alpha sets no opacity", withAlpha, S_OK, {"SetColor(10,20,30,0)", star}},
      {"red absent", {{Text(GREEN_S), "20"}, {Text(BLUE_S), "30"}}, S_OK, {star}},
      {"green empty", Rgb("10", "", "30"), S_OK, {star}},
      {"blue absent", {{Text(RED_S), "10"}, {Text(GREEN_S), "20"}}, S_OK, {star}},
      {"no component", {}, S_OK, {star}},
      {"red not a number", Rgb("abc", "20", "30"), E_FAIL, {}},
      {"green too large", Rgb("10", "256", "30"), E_FAIL, {}},
      {"blue negative", Rgb("10", "20", "-1"), E_FAIL, {}},
      {"red with a blank", Rgb(" 10", "20", "30"), E_FAIL, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    VEKFakeElement color(Text(COLOR_S).c_str(), c.color);
    VEKFakeElement element("Point", {{Text(SYMBOL_TYPE_S), Text(STAR_S)}});
    // The fake keeps plain pointers to its children; color is declared first and so outlives the
    // element that refers to it.
    element.children = {&color};
    VEKRecordDouble record;
    EXPECT_EQ(Read(&element, record), c.result);
    EXPECT_THAT(record.calls, ElementsAreArray(c.record));
  }
}

TEST(PointReader, OnlyTheFirstColourChildIsRead) {
  VEKFakeElement other("Other", Rgb("1", "1", "1"));
  // The tag is the colour tag with an "x" in front. A comparison of the tag's end alone would take
  // it and set 2,2,2.
  VEKFakeElement wrongCase(("x" + Text(COLOR_S)).c_str(), Rgb("2", "2", "2"));
  // A material child is simply passed over by this reader, even when it comes before the colour.
  VEKFakeElement material(Text(MATERIAL_S).c_str());
  VEKFakeElement full(Text(COLOR_S).c_str(), Rgb("10", "20", "30"));
  VEKFakeElement second(Text(COLOR_S).c_str(), Rgb("40", "50", "60"));
  // A colour child without components still ends the search: the complete colour after it is not
  // used as a substitute.
  VEKFakeElement noColor(Text(COLOR_S).c_str());
  // Reading this child would give E_FAIL, so the S_OK expected below proves that the scan stopped
  // at the first one.
  VEKFakeElement malformed(Text(COLOR_S).c_str(), Rgb("x", "", ""));
  const struct {
    const char* label;
    std::vector<VEKLightXmlElementItf*> children;
    Calls record;
  } cases[] = {
      {"second colour child ignored", {&full, &second}, {"SetColor(10,20,30,0)", "SetSymbol(8)"}},
      {"first gives no colour", {&noColor, &full}, {"SetSymbol(8)"}},
      {"malformed second not read", {&full, &malformed}, {"SetColor(10,20,30,0)", "SetSymbol(8)"}},
      {"others, nulls and a material first",
       {nullptr, &other, &wrongCase, &material, nullptr, &full},
       {"SetColor(10,20,30,0)", "SetSymbol(8)"}},
      {"no colour child", {&other, nullptr, &material}, {"SetSymbol(8)"}},
      {"only null children", {nullptr, nullptr}, {"SetSymbol(8)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    VEKFakeElement element("Point");
    element.children = c.children;
    VEKRecordDouble record;
    EXPECT_EQ(Read(&element, record), S_OK);
    EXPECT_THAT(record.calls, ElementsAreArray(c.record));
  }
}

TEST(PointReader, SymbolTextsMatchOnlyExactly) {
  std::string upperStar = Text(STAR_S);
  for (char& ch : upperStar) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  std::string lowerSmallDot = Text(SMALLDOT_S);
  for (char& ch : lowerSmallDot) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  // If changing the case left a text as it was, its row expecting 8 would contradict the row for
  // the exact name. These checks stop the test before that happens.
  ASSERT_NE(upperStar, Text(STAR_S));
  ASSERT_NE(lowerSmallDot, Text(SMALLDOT_S));
  // Anything that is not an exact name falls back to 8, the dot: blanks are not trimmed, and
  // digits such as "1" are not taken as codes. The row for the dot's own name gives 8 as well, so
  // it cannot tell a match from the fallback.
  const struct {
    std::string text;
    unsigned int code;
  } cases[] = {
      {Text(CROSS_S), 1},
      {Text(PLUS_S), 2},
      {Text(CONCENTRIC_S), 3},
      {Text(COINCIDENT_S), 4},
      {Text(FULLCIRCLE_S), 5},
      {Text(STAR_S), 7},
      {Text(DOT_S), 8},
      {Text(SMALLDOT_S), 9},
      {"", 8},
      {upperStar, 8},
      {lowerSmallDot, 8},
      {" " + Text(CROSS_S), 8},
      {Text(CROSS_S) + " ", 8},
      {Text(SMALLDOT_S) + "\t", 8},
      {Text(CROSS_S) + Text(PLUS_S), 8},
      {"6", 8},
      {"1", 8},
      {"triangle", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    VEKFakeElement element("Point", {{Text(SYMBOL_TYPE_S), c.text}});
    VEKRecordDouble record;
    // An unknown symbol text is not an error; the caller gets S_OK and a dot.
    EXPECT_EQ(Read(&element, record), S_OK);
    EXPECT_THAT(record.calls, ElementsAre("SetSymbol(" + std::to_string(c.code) + ")"));
  }
}

TEST(PointRoundTrip, SymbolCodesComeBackOrAsDot) {
  for (const SymbolRow& row : SYMBOL_ROWS_S) {
    SCOPED_TRACE(row.code);
    VEKVisPropertiesValues written;
    written.SetColor(1, 2, 3, 0);
    // The conversion turns -1 into 4294967295, so the negative rows reach the record as very large
    // codes.
    written.SetSymbol(static_cast<unsigned int>(row.code));
    VEKLightXmlElement element;
    ASSERT_EQ(Write(written, 4, element), S_OK);
    // A code without a name is written without the attribute, and the reader answers a missing
    // attribute with the dot. Code 6 therefore comes back as 8, while 7 stays 7.
    const int expected = row.name != nullptr ? row.code : 8;

    // Straight from the written element, and through XML text and the parser.
    std::string xml;
    ASSERT_EQ(VEKWriteXml(element, xml), S_OK);
    VEKLightXmlDocument document;
    ASSERT_EQ(document.Parse(xml.c_str(), xml.size()), S_OK) << xml;
    // The first source shows what the writer built, the second what is left after text and parser.
    // Both must give the same record.
    VEKLightXmlElementItf* const sources[] = {&element, document.GetRoot()};
    for (VEKLightXmlElementItf* source : sources) {
      // A new record for each source, so values set by the first read cannot stand in for ones the
      // second failed to set.
      VEKVisPropertiesValues read;
      ASSERT_EQ(Read(source, read), S_OK) << xml;
      VEKSymbolType symbol = VEK_SYMBOL_CROSS;
      ASSERT_EQ(read.GetSymbolType(symbol), S_OK);
      EXPECT_EQ(static_cast<int>(symbol), expected) << xml;
      unsigned int red = 0;
      unsigned int green = 0;
      unsigned int blue = 0;
      ASSERT_EQ(read.GetColor(red, green, blue), S_OK);
      EXPECT_EQ(red, 1u);
      EXPECT_EQ(green, 2u);
      EXPECT_EQ(blue, 3u);
      unsigned int alpha = 0;
      // A point carries no alpha, so the record read back must still report that it holds no
      // opacity.
      EXPECT_NE(read.GetOpacity(alpha), S_OK);
    }
  }
}

TEST(PointRoundTrip, AReadKeepsTheColourWhenTheElementGivesNone) {
  VEKVisPropertiesValues written; // no colour, no symbol
  VEKLightXmlElement element;
  ASSERT_EQ(Write(written, 4, element), S_OK);
  VEKVisPropertiesValues read;
  // The colour is set before the read. As the element has no colour child, the reader makes no
  // call for it and 7,8,9 remain.
  read.SetColor(7, 8, 9, 0);
  ASSERT_EQ(Read(&element, read), S_OK);
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  ASSERT_EQ(read.GetColor(red, green, blue), S_OK);
  EXPECT_EQ(red, 7u);
  EXPECT_EQ(green, 8u);
  EXPECT_EQ(blue, 9u);
  VEKSymbolType symbol = VEK_SYMBOL_CROSS;
  ASSERT_EQ(read.GetSymbolType(symbol), S_OK);
  // A missing symbol is treated differently from a missing colour: the reader stores the dot
  // instead of leaving the symbol unset.
  EXPECT_EQ(symbol, VEK_SYMBOL_DOT);
}
