// SPDX-License-Identifier: MIT
// Line attributes: the writer's calls on the record and the element for every kind, the reader's
// setters for every colour child, line type name and thickness text, the calls both make on the
// thickness table (through a stand-in for the platform's), and round trips through the real
// record and through XML text.
#include "VEKDescribe.h"
#include "VEKElementDouble.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordDouble.h"
#include "VEKThicknessStandIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Calls = std::vector<std::string>;
using Attributes = std::vector<std::pair<std::string, std::string>>;
using Answer = VEKRecordDouble::Answer;

// The bare tag, used both as the name given to the writer and as the tag of the elements given to
// the reader. The two constants after it are whole entries of the element's call log.
const char* const TAG_S = "Line";
const char* const TAG_CALL_S = "SetTagName(Line)";
const char* const TYPE_CALL_S = "SetAttribute(xsi:type=LineAttributes)";

// A getter answer that is not S_OK but writes its values all the same: only the result counts.
Answer Refused(unsigned a, unsigned b = 0, unsigned c = 0) {
  // The values are written on purpose: a converter that looked at the out-values instead of the
  // result would pick them up, and the expected calls would no longer match.
  return Answer{S_FALSE, true, {a, b, c}};
}

// A getter with a single out-value takes the first slot, so Given(40) serves for a width and
// Given(10, 20, 30) for a colour.
Answer Given(unsigned a, unsigned b = 0, unsigned c = 0) {
  return Answer{S_OK, false, {a, b, c}};
}

// "SetWidth(i,0)" for every i from `first` to `last`.
Calls Widths(unsigned first, unsigned last) {
  // Both ends are included: Widths(1, 7) holds seven calls and Widths(63, 63) one.
  Calls calls;
  for (unsigned i = first; i <= last; ++i) {
    calls.push_back("SetWidth(" + std::to_string(i) + ",0)");
  }
  return calls;
}

// The head is taken by value, so the caller's list stays as it was and a braced list can be passed
// in its place.
Calls Join(Calls head, const Calls& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The parameters have the types of the real record and element, so the same helper drives the
// recording doubles and, in the round trips, the real objects.
HRESULT Write(VEKVisPropertiesValues& values, int kind, VEKLightXmlElement& element) {
  return VEKOrvoGeneratorServices::CreateOrvoLineAttributes(values, kind, TAG_S, element);
}

HRESULT Read(VEKLightXmlElementItf* element, VEKVisPropertiesValues& values) {
  return VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(element, values);
}

// The reader's calls for a line attributes element that holds only this thickness text.
Calls ReadThickness(const char* text) {
  // With no colour child and no lineType attribute, the returned calls start with
  // SetLineType(1,0), and any SetWidth calls follow it. The text must not be null, as it is stored
  // as a std::string.
  VEKFakeElement element(TAG_S, {{"thickness", text}});
  VEKRecordDouble record;
  EXPECT_EQ(Read(&element, record), S_OK) << text;
  return record.calls;
}

} // namespace

// ---- Writer ----

TEST(LineWriter, KindsTwoAndThreeChooseTheColourChild) {
  struct Row {
    const char* what;
    Answer color;
    Answer opacity;
    const char* child; // the AddChild call, or null for none
  };
  // Colour and alpha are decided separately: a refused colour drops red, green and blue but keeps
  // the alpha, and the other way round. The child is left out only when both are refused. Alpha
  // 255 is written like any other value, although the reader sets no opacity for it.
  const Row rows[] = {
      {"colour and alpha", Given(10, 20, 30), Given(128),
       "AddChild(Color red=10 green=20 blue=30 alpha=128)"},
      {"colour and alpha 255", Given(10, 20, 30), Given(255),
       "AddChild(Color red=10 green=20 blue=30 alpha=255)"},
      {"colour without alpha", Given(10, 20, 30), Answer{},
       "AddChild(Color red=10 green=20 blue=30)"},
      {"colour refused though written", Given(10, 20, 30), Refused(128),
       "AddChild(Color red=10 green=20 blue=30)"},
      {"alpha without colour", Answer{}, Given(128), "AddChild(Color alpha=128)"},
      {"alpha, colour refused though written", Refused(10, 20, 30), Given(0),
       "AddChild(Color alpha=0)"},
      {"neither", Answer{}, Answer{}, nullptr},
      {"neither, both refused though written", Refused(10, 20, 30), Refused(128), nullptr},
  };
  for (int kind : {2, 3}) {
    for (const Row& row : rows) {
      VEKRecordDouble record;
      record.color = row.color;
      record.opacity = row.opacity;
      // Line type 3 and width index 10 are given in every row, so the attributes dashed and 0.5
      // must follow whatever happens to the colour. They also fix the order: the child is added
      // before either attribute.
      record.GiveLineType(3);
      record.GiveWidth(10);
      VEKElementDouble element;
      EXPECT_EQ(Write(record, kind, element), S_OK) << row.what << ", kind " << kind;
      Calls expected = {TAG_CALL_S, TYPE_CALL_S};
      if (row.child != nullptr) {
        expected.push_back(row.child);
      }
      expected.push_back("SetAttribute(lineType=dashed)");
      expected.push_back("SetAttribute(thickness=0.5)");
      EXPECT_EQ(element.calls, expected) << row.what << ", kind " << kind;
      // The numbers in the log are what the writer passes in, 0,0,0 for the colour and 255 for the
      // opacity, and not what the record answers.
      EXPECT_THAT(record.calls,
                  ElementsAre("GetColor(0,0,0)", "GetOpacity(255)", "GetLineType", "GetWidth"))
          << row.what << ", kind " << kind;
    }
  }
}

TEST(LineWriter, KindsTwoAndThreeWithNothingGivenWriteTagAndType) {
  for (int kind : {2, 3}) {
    for (bool writesAnyway : {false, true}) {
      VEKRecordDouble record;
      // The first pass leaves the record's answers at their defaults; the second refuses each
      // query but writes values that would show up in the element if used. Both must end with the
      // same two calls and S_OK, whereas kind 5 with nothing to write returns S_FALSE and makes no
      // call.
      if (writesAnyway) {
        record.color = Refused(10, 20, 30);
        record.opacity = Refused(128);
        record.lineType = Refused(3);
        record.width = Refused(10);
      }
      VEKElementDouble element;
      EXPECT_EQ(Write(record, kind, element), S_OK);
      EXPECT_THAT(element.calls, ElementsAre(TAG_CALL_S, TYPE_CALL_S));
      EXPECT_THAT(record.calls,
                  ElementsAre("GetColor(0,0,0)", "GetOpacity(255)", "GetLineType", "GetWidth"));
    }
  }
}

TEST(LineWriter, KindFiveFollowsTheInheritanceFlags) {
  // One row for each line of the results table; a flag "other than 1" is tried as 0 and as 2.
  struct Row {
    bool lineTypeFlagOne;
    bool lineTypeGiven;
    bool widthFlagOne;
    bool widthGiven;
    Calls attributes; // after the type attribute
    HRESULT result;
  };
  const char* const lineType = "SetAttribute(lineType=dotDashed)";
  const char* const thickness = "SetAttribute(thickness=2)";
  const Row rows[] = {
      {true, true, true, true, {lineType, thickness}, S_OK},
      {true, true, true, false, {lineType}, S_OK},
      {true, true, false, false, {lineType}, S_OK},
      {true, false, true, true, {thickness}, S_OK},
      {false, false, true, true, {thickness}, S_OK},
      {true, false, true, false, {}, S_FALSE},
      {true, false, false, false, {}, S_FALSE},
      {false, false, true, false, {}, S_FALSE},
      {false, false, false, false, {}, S_FALSE},
  };
  for (const Row& row : rows) {
    for (unsigned other : {0u, 2u}) {
      VEKRecordDouble record;
      // Colour and opacity are given, and flags 0 and 1 are set, as bait: the expected record
      // calls hold neither colour getter and no flag but 3 and 4.
      record.GiveColor(10, 20, 30);
      record.GiveOpacity(128);
      record.GiveInheritance(0, 1);
      record.GiveInheritance(1, 1);
      record.GiveInheritance(3, row.lineTypeFlagOne ? 1 : other);
      record.GiveInheritance(4, row.widthFlagOne ? 1 : other);
      // A value that is not given is still written by the getter, so a row marked false fails if
      // the writer ignores the result.
      record.lineType = row.lineTypeGiven ? Given(4) : Refused(4);
      record.width = row.widthGiven ? Given(40) : Refused(40);
      VEKElementDouble element;
      const std::string what =
          "row " + std::to_string(&row - rows) + ", other flag " + std::to_string(other);
      EXPECT_EQ(Write(record, 5, element), row.result) << what;
      // With S_FALSE not even the tag name may be set. The writer therefore has to know that at
      // least one attribute is coming before it makes its first call on the element.
      Calls expectedElement;
      if (row.result == S_OK) {
        expectedElement = Join({TAG_CALL_S, TYPE_CALL_S}, row.attributes);
      }
      EXPECT_EQ(element.calls, expectedElement) << what;
      // Both flags are read before either value, and a value is asked for only when its flag is
      // exactly 1. With line type flag 2 and width flag 1 the log is the two flag calls and then
      // GetWidth.
      Calls expectedRecord = {"GetInheritance(3,0)", "GetInheritance(4,0)"};
      if (row.lineTypeFlagOne) {
        expectedRecord.push_back("GetLineType");
      }
      if (row.widthFlagOne) {
        expectedRecord.push_back("GetWidth");
      }
      EXPECT_EQ(record.calls, expectedRecord) << what;
    }
  }
}

TEST(LineWriter, KindFiveTakesTheFlagWhateverGetInheritanceReturns) {
  // A flag written with a non-zero result still counts.
  VEKRecordDouble record;
  // The flags differ here from the values: a refused line type or width is dropped, but a refused
  // flag counts by what was written. Checking the result of GetInheritance would turn this S_OK
  // into S_FALSE.
  record.inheritance[3] = Refused(1);
  record.inheritance[4] = Refused(1);
  record.GiveLineType(2);
  record.GiveWidth(10);
  VEKElementDouble element;
  EXPECT_EQ(Write(record, 5, element), S_OK);
  EXPECT_THAT(element.calls, ElementsAre(TAG_CALL_S, TYPE_CALL_S, "SetAttribute(lineType=dotted)",
                                         "SetAttribute(thickness=0.5)"));

  // A flag left unwritten keeps its preset 0.
  VEKRecordDouble silent;
  silent.GiveLineType(2);
  silent.GiveWidth(10);
  VEKElementDouble untouched;
  EXPECT_EQ(Write(silent, 5, untouched), S_FALSE);
  EXPECT_THAT(untouched.calls, IsEmpty());
  EXPECT_THAT(silent.calls, ElementsAre("GetInheritance(3,0)", "GetInheritance(4,0)"));
}

TEST(LineWriter, LineTypeCodesGetTheirNamesAndTheRestSolid) {
  const std::pair<unsigned, const char*> rows[] = {
      {0, "solid"},     {1, "solid"},    {2, "dotted"},      {3, "dashed"},
      {4, "dotDashed"}, {5, "phantom"},  {6, "smallDotted"}, {7, "axis"},
      {8, "solid"},     {1000, "solid"}, {UINT_MAX, "solid"}};
  for (const auto& row : rows) {
    for (int kind : {2, 5}) {
      VEKRecordDouble record;
      record.GiveLineType(row.first);
      // Flag 3 matters to kind 5 alone; kind 2 writes the line type without asking for flags.
      // Setting it lets one set-up serve both kinds. No width is given, so no thickness may
      // follow.
      record.GiveInheritance(3, 1);
      VEKElementDouble element;
      EXPECT_EQ(Write(record, kind, element), S_OK);
      EXPECT_THAT(element.calls,
                  ElementsAre(TAG_CALL_S, TYPE_CALL_S,
                              std::string("SetAttribute(lineType=") + row.second + ")"))
          << "code " << row.first << ", kind " << kind;
    }
  }
}

TEST(LineWriter, ThicknessIsTheTableValueInShortestDecimal) {
  // The table holds exactly 2 and 0.5, and the float nearest 0.35, whose widened double is not
  // 0.35: the text must come from six significant digits.
  ASSERT_EQ(VEKGetMMThickness(40, 1), 2.0f);
  ASSERT_EQ(VEKGetMMThickness(10, 1), 0.5f);
  ASSERT_EQ(VEKGetMMThickness(7, 1), 0.35f);
  // Widened to double, 0.35f is about 0.349999994. Six significant digits round that back to 0.35,
  // while a longer format would put the error into the text.
  ASSERT_NE(static_cast<double>(0.35f), 0.35);
  // Indexes outside the table are passed on unchanged and give the table's 0.
  const std::pair<unsigned, const char*> rows[] = {
      {40, "2"}, {10, "0.5"}, {7, "0.35"}, {63, "3.15"}, {0, "0"}, {64, "0"}, {UINT_MAX, "0"}};
  for (const auto& row : rows) {
    for (int kind : {2, 5}) {
      VEKRecordDouble record;
      record.GiveWidth(row.first);
      record.GiveInheritance(4, 1);
      VEKElementDouble element;
      EXPECT_EQ(Write(record, kind, element), S_OK);
      EXPECT_THAT(element.calls,
                  ElementsAre(TAG_CALL_S, TYPE_CALL_S,
                              std::string("SetAttribute(thickness=") + row.second + ")"))
          << "index " << row.first << ", kind " << kind;
    }
  }
}

TEST(LineWriter, ColourWriterFailureStopsAfterTheType) {
  struct Row {
    const char* what;
    Answer color;
    Answer opacity;
  };
  // A component above 255 fails, whether it belongs to the colour or the alpha, and whether or not
  // the other part is present.
  const Row rows[] = {
      {"red 256 with alpha", Given(256, 0, 0), Given(128)},
      {"blue 300 without alpha", Given(0, 0, 300), Answer{}},
      {"alpha 256 without colour", Answer{}, Given(256)},
      {"alpha 1000 with colour", Given(1, 2, 3), Given(1000)},
      // Not the colour writer's -1 "no colour" marker once taken as int.
      {"every component UINT_MAX with alpha", Given(UINT_MAX, UINT_MAX, UINT_MAX), Given(128)},
      {"alpha UINT_MAX without colour", Answer{}, Given(UINT_MAX)},
  };
  for (int kind : {2, 3}) {
    for (const Row& row : rows) {
      VEKRecordDouble record;
      record.color = row.color;
      record.opacity = row.opacity;
      // Line type and width are given so that their absence from both logs proves that the writer
      // stopped at the colour.
      record.GiveLineType(3);
      record.GiveWidth(10);
      VEKElementDouble element;
      EXPECT_EQ(Write(record, kind, element), E_FAIL) << row.what;
      EXPECT_THAT(element.calls, ElementsAre(TAG_CALL_S, TYPE_CALL_S)) << row.what;
      // The description shows the element's final state: it keeps the tag and type already set,
      // but has no half-made colour child. The caller gets E_FAIL together with an element that is
      // no longer empty.
      EXPECT_EQ(VEKDescribe(element), "Line xsi:type=LineAttributes") << row.what;
      EXPECT_THAT(record.calls, ElementsAre("GetColor(0,0,0)", "GetOpacity(255)")) << row.what;
    }
  }
}

// ---- Reader ----

TEST(LineReader, EmptyElementSetsOnlyTheSolidLineType) {
  VEKFakeElement element(TAG_S, {{"xsi:type", "LineAttributes"}});
  VEKRecordDouble record;
  // The line type is set even without the attribute, so reading always replaces the record's line
  // type, while an absent thickness or colour leaves the width and colour alone.
  EXPECT_EQ(Read(&element, record), S_OK);
  EXPECT_THAT(record.calls, ElementsAre("SetLineType(1,0)"));
  // The type attribute is never asked for.
  EXPECT_THAT(element.attributeReads, ElementsAre("lineType", "thickness"));
}

TEST(LineReader, ColourChildSetsColourOpacityOrReset) {
  struct Row {
    Attributes color;
    Calls expected; // before SetLineType
  };
  // Red, green and blue count only together. If one is absent or empty the colour is reset and a
  // valid alpha is passed over, as with blue "" and alpha 128. Alpha 255 gives no SetOpacity, so
  // the record keeps the opacity it had.
  const Row rows[] = {
      {{{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "128"}},
       {"SetColor(10,20,30,0)", "SetOpacity(128,0)"}},
      {{{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "0"}},
       {"SetColor(10,20,30,0)", "SetOpacity(0,0)"}},
      {{{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "255"}},
       {"SetColor(10,20,30,0)"}},
      {{{"red", "10"}, {"green", "20"}, {"blue", "30"}}, {"SetColor(10,20,30,0)"}},
      {{{"green", "20"}, {"blue", "30"}, {"alpha", "128"}}, {"ResetColor"}},
      {{{"red", "10"}, {"blue", "30"}, {"alpha", "128"}}, {"ResetColor"}},
      {{{"red", "10"}, {"green", "20"}, {"blue", ""}, {"alpha", "128"}}, {"ResetColor"}},
      {{{"alpha", "128"}}, {"ResetColor"}},
      {{}, {"ResetColor"}},
  };
  for (const Row& row : rows) {
    VEKFakeElement color("Color", row.color);
    VEKFakeElement element(TAG_S);
    element.children = {&color};
    VEKRecordDouble record;
    EXPECT_EQ(Read(&element, record), S_OK);
    EXPECT_EQ(record.calls, Join(row.expected, {"SetLineType(1,0)"})) << "row " << &row - rows;
  }
}

TEST(LineReader, ColourReaderFailureSetsNothing) {
  // A component that is present but not a number from 0 to 255 is a failure, unlike an absent or
  // empty one, which resets the colour. The alpha counts too: "256" beside a good colour must fail
  // before SetColor, and "-5" without any colour fails instead of resetting.
  const Attributes rows[] = {
      {{"red", "256"}, {"green", "20"}, {"blue", "30"}},
      {{"red", "10"}, {"green", "x"}, {"blue", "30"}},
      {{"red", "10"}, {"green", "20"}, {"blue", " 30"}},
      {{"red", "10"}, {"green", "20"}, {"blue", "-1"}},
      {{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "256"}},
      {{"alpha", "-5"}},
  };
  for (const Attributes& attributes : rows) {
    VEKFakeElement color("Color", attributes);
    VEKFakeElement element(TAG_S, {{"lineType", "dashed"}, {"thickness", "0.5"}});
    element.children = {&color};
    VEKRecordDouble record;
    EXPECT_EQ(Read(&element, record), E_FAIL);
    EXPECT_THAT(record.calls, IsEmpty());
    // The colour comes first, so after its failure the good lineType and thickness are not even
    // asked for and the record is unchanged.
    EXPECT_THAT(element.attributeReads, IsEmpty());
  }
}

TEST(LineReader, OnlyTheFirstColourChildIsRead) {
  VEKFakeElement material("Material");
  VEKFakeElement first("Color", {{"red", "10"}, {"green", "20"}, {"blue", "30"}});
  VEKFakeElement second("Color", {{"red", "bad"}});
  VEKFakeElement element(TAG_S);
  // A null child and a child with another tag come first and must be skipped. The second colour
  // would give E_FAIL if it were read, so S_OK shows that the search ends at the first match.
  element.children = {nullptr, &material, &first, &second};
  VEKRecordDouble record;
  EXPECT_EQ(Read(&element, record), S_OK);
  EXPECT_THAT(record.calls, ElementsAre("SetColor(10,20,30,0)", "SetLineType(1,0)"));
  EXPECT_THAT(second.attributeReads, IsEmpty());
}

// Matching is by exact text, with case and blanks counting. The code's own digit is no name
// either: "3" reads as solid, not as dashed. An unknown name is not an error.
TEST(LineReader, LineTypeNamesMatchExactlyOrReadAsSolid) {
  const std::pair<const char*, unsigned> rows[] = {
      {"solid", 1},   {"dotted", 2},      {"dashed", 3},    {"dotDashed", 4},
      {"phantom", 5}, {"smallDotted", 6}, {"axis", 7},      {"", 1},
      {"Dashed", 1},  {"DOTTED", 1},      {"dotdashed", 1}, {" dashed", 1},
      {"dashed ", 1}, {"dot Dashed", 1},  {"3", 1},         {"unknown", 1}};
  for (const auto& row : rows) {
    VEKFakeElement element(TAG_S, {{"lineType", row.first}});
    VEKRecordDouble record;
    EXPECT_EQ(Read(&element, record), S_OK);
    EXPECT_THAT(record.calls, ElementsAre("SetLineType(" + std::to_string(row.second) + ",0)"))
        << '"' << row.first << '"';
  }
}

TEST(LineReader, NearestWidthSetsEachNewBestInRisingOrder) {
  // The table rises in steps of 0.05 from 0.05 (index 1) to 3.15 (index 63).
  const std::pair<const char*, Calls> rows[] = {
      {"0.05", Widths(1, 1)},     {"0", Widths(1, 1)},     {"2", Widths(1, 40)},
      {"0.35", Widths(1, 7)},     {"0.36", Widths(1, 7)},  {"3.15", Widths(1, 63)},
      {"999", Widths(1, 63)},     // above the table, within 1000 mm of every index
      {"1003.1", Widths(63, 63)}, // within 1000 mm of index 63 only
      {"-999.9", Widths(1, 1)},   // within 1000 mm of index 1 only
      {" 0.5", Widths(1, 10)},    {"+0.5", Widths(1, 10)}, {"5e-1", Widths(1, 10)},
      {"0.5mm", Widths(1, 10)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ReadThickness(row.first), Join({"SetLineType(1,0)"}, row.second))
        << '"' << row.first << '"';
  }
}

TEST(LineReader, NearestWidthTiesGoToTheLowerIndex) {
  // 0.375 is a float lying exactly midway between the floats of indexes 7 (0.35) and 8 (0.40):
  // the two single-precision distances are equal.
  const float target = 0.375f;
  // This guards the premise: if the table's floats were not equally far away, the expectation
  // below would not test a tie. With equal distances index 8 is no improvement on 7, so a
  // comparison with "not greater" would wrongly add SetWidth(8,0).
  ASSERT_EQ(std::fabs(target - VEKGetMMThickness(7, 1)),
            std::fabs(target - VEKGetMMThickness(8, 1)));
  EXPECT_EQ(ReadThickness("0.375"), Join({"SetLineType(1,0)"}, Widths(1, 7)));

  // The same midway between indexes 22 (1.10) and 23 (1.15).
  ASSERT_EQ(std::fabs(1.125f - VEKGetMMThickness(22, 1)),
            std::fabs(1.125f - VEKGetMMThickness(23, 1)));
  EXPECT_EQ(ReadThickness("1.125"), Join({"SetLineType(1,0)"}, Widths(1, 22)));

  // 0.37500001 lies nearer to index 8 in double precision, but rounds to the float 0.375 first,
  // so the distances are compared in single precision and tie again.
  ASSERT_EQ(static_cast<float>(0.37500001), target);
  // In double precision index 8 would win, so this case tells apart a reader that narrows the
  // target to float first from one that computes in double.
  ASSERT_LT(std::fabs(0.37500001 - static_cast<double>(VEKGetMMThickness(8, 1))),
            std::fabs(0.37500001 - static_cast<double>(VEKGetMMThickness(7, 1))));
  EXPECT_EQ(ReadThickness("0.37500001"), Join({"SetLineType(1,0)"}, Widths(1, 7)));
}

TEST(LineReader, NoWidthForTextsWithoutAUsableNumber) {
  // Three reasons lead to the same outcome: no number can be read, the distance is not below 1000,
  // or the distance is not finite. A NaN distance fails every less-than comparison and an infinite
  // one is never below 1000. The read still succeeds and the line type is still set.
  const char* const rows[] = {"",        // empty attribute
                              " ",       // blanks only
                              "abc",     // no number
                              "-",       // a sign alone
                              "e5",      // an exponent alone
                              "1003.15", // exactly 1000 mm from index 63, not nearer
                              "-999.95", // exactly 1000 mm from index 1, not nearer
                              "1004",    // more than 1000 mm from every index
                              "nan",     "-nan",   "inf",    "-inf",
                              "1e39", // beyond the float range: an infinite target
                              "-1e39",   "3.5e38", "-1e300", "1e400"};
  for (const char* text : rows) {
    EXPECT_THAT(ReadThickness(text), ElementsAre("SetLineType(1,0)")) << '"' << text << '"';
  }
}

// ---- The thickness table as the converters see it ----

namespace {

// A table that is `far` everywhere except at the given indexes.
std::vector<float> Table(float far, std::vector<std::pair<int, float>> entries) {
  // The 65 entries cover indexes 0 to 64, one beyond each end of the range 1 to 63 that the reader
  // searches, so a loop running too far would find a value there. An entry's index must lie within
  // them.
  std::vector<float> mm(65, far);
  for (const auto& entry : entries) {
    mm[static_cast<std::size_t>(entry.first)] = entry.second;
  }
  return mm;
}

// The second number is the other argument of the table function, 1 in every call the converters
// make.
std::vector<std::pair<int, int>> EveryIndexOnce() {
  std::vector<std::pair<int, int>> calls;
  for (int index = 1; index <= 63; ++index) {
    calls.emplace_back(index, 1);
  }
  return calls;
}

} // namespace

TEST(LineThicknessTable, WriterAsksOnceForTheRecordsIndexUnchanged) {
  // Entry 7 differs from the platform's, so the text shows whose table answered.
  const std::pair<unsigned, const char*> rows[] = {
      {7, "1.5"}, {0, "0.25"}, {64, "9"}, {UINT_MAX, "0"}};
  for (int kind : {2, 5}) {
    for (const auto& row : rows) {
      VEKThicknessScript script;
      script.mm = Table(9.0f, {{0, 0.25f}, {7, 1.5f}});
      VEKThicknessStandIn installed(script);
      VEKRecordDouble record;
      record.GiveWidth(row.first);
      record.GiveInheritance(4, 1);
      VEKElementDouble element;
      EXPECT_EQ(Write(record, kind, element), S_OK);
      EXPECT_THAT(element.calls,
                  ElementsAre(TAG_CALL_S, TYPE_CALL_S,
                              std::string("SetAttribute(thickness=") + row.second + ")"))
          << "index " << row.first;
      // The record's unsigned index reaches the table as an int, so UINT_MAX arrives as -1.
      // Exactly one call is allowed.
      EXPECT_THAT(script.calls, ElementsAre(std::make_pair(static_cast<int>(row.first), 1)))
          << "index " << row.first;
    }
  }
  // No width, no question.
  VEKThicknessScript script;
  VEKThicknessStandIn installed(script);
  VEKRecordDouble refused;
  refused.width = Refused(7);
  refused.GiveInheritance(4, 1);
  VEKRecordDouble flagTwo;
  flagTwo.GiveWidth(7);
  flagTwo.GiveInheritance(3, 1);
  flagTwo.GiveLineType(1);
  flagTwo.GiveInheritance(4, 2);
  VEKElementDouble element;
  // Three ways to end without a width: refused under kind 2, which still writes tag and type;
  // refused under kind 5, which leaves nothing to write and gives S_FALSE; and given with flag 2,
  // where the line type alone makes it S_OK.
  EXPECT_EQ(Write(refused, 2, element), S_OK);
  EXPECT_EQ(Write(refused, 5, element), S_FALSE);
  EXPECT_EQ(Write(flagTwo, 5, element), S_OK);
  EXPECT_THAT(script.calls, IsEmpty());
}

TEST(LineThicknessTable, ReaderAsksForEveryIndexOnceForAnyNonEmptyText) {
  // The table is walked in full even for texts such as "abc" or "nan" that can set no width: only
  // an empty or absent attribute prevents the walk. The widths set are of no interest here.
  for (const char* text : {"0.5", "3.15", "abc", " ", "nan", "1e39", "1004"}) {
    VEKThicknessScript script;
    script.mm = Table(0.0f, {});
    VEKThicknessStandIn installed(script);
    ReadThickness(text);
    EXPECT_EQ(script.calls, EveryIndexOnce()) << '"' << text << '"';
  }
  // An empty or absent thickness asks nothing.
  VEKThicknessScript script;
  VEKThicknessStandIn installed(script);
  VEKFakeElement empty(TAG_S, {{"thickness", ""}});
  VEKFakeElement absent(TAG_S);
  VEKRecordDouble record;
  EXPECT_EQ(Read(&empty, record), S_OK);
  EXPECT_EQ(Read(&absent, record), S_OK);
  EXPECT_THAT(script.calls, IsEmpty());
  EXPECT_THAT(record.calls, ElementsAre("SetLineType(1,0)", "SetLineType(1,0)"));
}

TEST(LineThicknessTable, ReaderSetsEachStrictlyNearerIndex) {
  struct Row {
    const char* what;
    std::vector<float> mm;
    Calls widths;
  };
  // The target is 0.5 in each row. In "not rising" the distances are 1.5, 0.1, 0.5 and 0, so index
  // 3 is skipped and 4 is still found: the search may not stop when the distance grows. A table
  // value of 1000.5 is exactly 1000 away and sets nothing, while 1000.25 is 999.75 away and is
  // taken. Exact matches at 0 and 64 are not seen.
  const Row rows[] = {
      {"two neighbours of equal thickness", Table(9.0f, {{1, 0.1f}, {2, 0.5f}, {3, 0.5f}}),
       Widths(1, 2)},
      {"equal thickness far apart",
       Table(9.0f, {{5, 0.5f}, {40, 0.5f}}),
       {"SetWidth(1,0)", "SetWidth(5,0)"}},
      {"every index equal", Table(0.7f, {}), Widths(1, 1)},
      {"not rising",
       Table(9.0f, {{1, 2.0f}, {2, 0.6f}, {3, 1.0f}, {4, 0.5f}}),
       {"SetWidth(1,0)", "SetWidth(2,0)", "SetWidth(4,0)"}},
      {"exact at index 0 and 64 only", Table(9.0f, {{0, 0.5f}, {64, 0.5f}}), Widths(1, 1)},
      {"every index exactly 1000 mm away", Table(1000.5f, {}), {}},
      {"one index just within 1000 mm", Table(1000.5f, {{33, 1000.25f}}), {"SetWidth(33,0)"}},
  };
  for (const Row& row : rows) {
    VEKThicknessScript script;
    script.mm = row.mm;
    VEKThicknessStandIn installed(script);
    EXPECT_EQ(ReadThickness("0.5"), Join({"SetLineType(1,0)"}, row.widths)) << row.what;
  }
}

// ---- Round trips with the real record ----

namespace {

// Writes `source` with `kind`, reads the element back into `target`.
void RoundTrip(VEKVisPropertiesValues& source, int kind, VEKVisPropertiesValues& target) {
  // A failed ASSERT leaves this helper but not the calling test, which then goes on with a target
  // that was not fully read.
  VEKLightXmlElement element;
  ASSERT_EQ(Write(source, kind, element), S_OK);
  ASSERT_EQ(Read(&element, target), S_OK);
}

} // namespace

TEST(LineRoundTrip, EveryWidthIndexComesBack) {
  for (unsigned index = 1; index <= 63; ++index) {
    VEKVisPropertiesValues source;
    source.SetWidth(index, 0);
    VEKVisPropertiesValues target;
    // The reader's search starts at index 1, so a 0 left in the target would mean that no width
    // was set.
    target.SetWidth(0, 0);
    RoundTrip(source, 2, target);
    unsigned read = 0;
    EXPECT_EQ(target.GetWidth(read), S_OK);
    EXPECT_EQ(read, index);
  }
}

TEST(LineRoundTrip, LineTypeCodesOneToSevenComeBackAndTheRestAsSolid) {
  // Codes outside 1 to 7 are written as "solid" and so return as 1; the original code is lost.
  const std::pair<unsigned, unsigned> rows[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                {5, 5}, {6, 6}, {7, 7}, {8, 1}, {1000, 1}};
  for (const auto& row : rows) {
    VEKVisPropertiesValues source;
    source.SetLineType(row.first, 0);
    VEKVisPropertiesValues target;
    RoundTrip(source, 2, target);
    unsigned read = 0;
    EXPECT_EQ(target.GetLineType(read), S_OK);
    EXPECT_EQ(read, row.second) << "code " << row.first;
  }
}

TEST(LineRoundTrip, OpacityWithoutColourResetsTheColourAndKeepsTheOpacity) {
  VEKVisPropertiesValues source;
  source.SetOpacity(128, 0);
  VEKVisPropertiesValues target;
  target.SetColor(1, 2, 3, 0);
  // The target's opacity differs from the source's 128, which shows whose value survives. The
  // writer makes a colour child with alpha alone; the reader finds no red, green or blue, resets
  // the colour and ignores that alpha, so 50 remains.
  target.SetOpacity(50, 0);
  RoundTrip(source, 2, target);
  unsigned red = 0;
  unsigned green = 0;
  unsigned blue = 0;
  unsigned alpha = 0;
  EXPECT_NE(target.GetColor(red, green, blue), S_OK);
  EXPECT_EQ(target.GetOpacity(alpha), S_OK);
  EXPECT_EQ(alpha, 50u);
}

TEST(LineRoundTrip, ThroughXmlText) {
  VEKVisPropertiesValues source;
  source.SetColor(10, 20, 30, 0);
  source.SetOpacity(128, 0);
  source.SetLineType(5, 0);
  source.SetWidth(7, 0);
  VEKLightXmlElement element;
  ASSERT_EQ(Write(source, 3, element), S_OK);
  std::string text;
  ASSERT_EQ(VEKWriteXml(element, text), S_OK);
  // The text is checked before parsing, so that a writer and reader agreeing on a wrong name or
  // number would not pass unnoticed. Width index 7 stands for 0.35 mm.
  EXPECT_THAT(text, HasSubstr("lineType=\"phantom\""));
  EXPECT_THAT(text, HasSubstr("thickness=\"0.35\""));

  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK) << document.GetErrorMessage().ToUtf8();
  VEKVisPropertiesValues target;
  ASSERT_EQ(Read(document.GetRoot(), target), S_OK);
  unsigned red = 0;
  unsigned green = 0;
  unsigned blue = 0;
  unsigned alpha = 0;
  unsigned lineType = 0;
  unsigned width = 0;
  // Each getter is asserted before its values are compared, as the zeros above would otherwise be
  // compared after a refusal.
  ASSERT_EQ(target.GetColor(red, green, blue), S_OK);
  EXPECT_EQ(std::vector<unsigned>({red, green, blue}), std::vector<unsigned>({10, 20, 30}));
  ASSERT_EQ(target.GetOpacity(alpha), S_OK);
  EXPECT_EQ(alpha, 128u);
  ASSERT_EQ(target.GetLineType(lineType), S_OK);
  EXPECT_EQ(lineType, 5u);
  ASSERT_EQ(target.GetWidth(width), S_OK);
  EXPECT_EQ(width, 7u);
}
