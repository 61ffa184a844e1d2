// SPDX-License-Identifier: MIT
#include "VEKElementDouble.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordDouble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Answer = VEKRecordDouble::Answer;
using Calls = std::vector<std::string>;

// A colour getter that succeeds and fills all three out-values.
Answer Color(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return Answer{S_OK, false, {r, g, b}};
}
// For getters with a single out-value, the opacity and the inheritance flags; the two other places
// are filled with 0 and carry no meaning.
Answer Value(std::uint32_t v) {
  return Answer{S_OK, false, {v, 0, 0}};
}
// A getter that returns non-zero but writes its out-values all the same.
Answer FailsWriting(std::uint32_t r, std::uint32_t g = 0, std::uint32_t b = 0) {
  // S_FALSE is chosen because SUCCEEDED accepts it: a writer that tested for success instead of
  // zero would use these values and fail the tests.
  return Answer{S_FALSE, true, {r, g, b}};
}
const Answer NONE_S{}; // non-zero result, out-values left alone

// Each entry shows the arguments at the time of the call, presets included: flags start at 0, the
// colour at 0,0,0 and the opacity at 255. The flags are asked for first, then both values, even if
// a flag has already ruled one out.
const Calls KIND5_QUERIES_S = {"GetInheritance(0,0)", "GetInheritance(1,0)", "GetColor(0,0,0)",
                               "GetOpacity(255)"};
// The same presets as for kind 5, but no flags. The opacity is asked for even when the colour
// getter has failed.
const Calls KIND1_QUERIES_S = {"GetColor(0,0,0)", "GetOpacity(255)"};
const char* const TAG_S = "SetTagName(Surface)";
const char* const TYPE_S = "SetAttribute(xsi:type=SurfaceAttributes)";
const char* const WITH_ALPHA_S = "AddChild(Color red=10 green=20 blue=30 alpha=128)";
const char* const WITHOUT_ALPHA_S = "AddChild(Color red=10 green=20 blue=30)";
// A colour child without any component: only the alpha is written when the colour is held back.
const char* const ALPHA_ONLY_S = "AddChild(Color alpha=128)";

// One row of a writer table. Each getter answer is followed by its own flag in the rows, so a
// value and what lets it through can be read side by side.
struct WriterCase {
  const char* what;
  Answer color, colorFlag, opacity, opacityFlag;
  Calls element; // empty: the element is untouched
  HRESULT result;
};

// Runs each row with a fresh record and element. One list of queries serves the whole table, which
// means that the getters called and their order must not depend on what they answer.
void RunWriterCases(int kind, const std::vector<WriterCase>& cases, const Calls& queries) {
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.what);
    VEKRecordDouble record;
    record.color = c.color;
    record.opacity = c.opacity;
    // Index 0 holds the flag for the colour and index 1 the flag for the opacity, matching the
    // first argument in the logged GetInheritance calls.
    record.inheritance[0] = c.colorFlag;
    record.inheritance[1] = c.opacityFlag;
    VEKElementDouble element;
    EXPECT_EQ(
        VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(record, kind, "Surface", element),
        c.result);
    // With an empty list even the tag name must not have been set, so the writer has to decide
    // whether there is anything to write before it touches the element.
    EXPECT_THAT(element.calls, ElementsAreArray(c.element));
    EXPECT_THAT(record.calls, ElementsAreArray(queries));
  }
}

} // namespace

// Every combination of getter results and inheritance flags; a flag counts when non-zero,
// whatever GetInheritance returns, and a getter that returns non-zero is not used even when it
// wrote its out-values.
TEST(SurfaceWriter, KindFiveWritesWhatTheFlagsLetThrough) {
  const Answer c = Color(10, 20, 30);
  const Answer cFails = FailsWriting(10, 20, 30);
  const Answer o = Value(128);
  const Answer oFails = FailsWriting(128);
  const Answer noFlag = NONE_S; // the flag is not written: the preset 0 stands
  const Answer f1 = Value(1);
  const Answer f2 = Value(2);
  const Answer f1Fails = FailsWriting(1);
  const Answer f0 = Value(0);
  const Calls withAlpha = {TAG_S, TYPE_S, WITH_ALPHA_S};
  const Calls withoutAlpha = {TAG_S, TYPE_S, WITHOUT_ALPHA_S};
  const Calls alphaOnly = {TAG_S, TYPE_S, ALPHA_ONLY_S};
  // A value is used when its getter returned 0 and its flag is non-zero. Both usable gives colour
  // and alpha, one usable gives that one alone, and none gives S_FALSE. With flags 1 and 0 and an
  // opacity of 128, the colour passes and the alpha is dropped, which leaves red, green and blue
  // only.
  RunWriterCases(
      5,
      {
          {"colour and alpha, flags 1", c, f1, o, f1, withAlpha, S_OK},
          {"colour and alpha, flags 2", c, f2, o, f2, withAlpha, S_OK},
          {"flags written with a failing result", c, f1Fails, o, f1Fails, withAlpha, S_OK},
          {"opacity flag 0", c, f1, o, f0, withoutAlpha, S_OK},
          {"opacity flag 0, colour flag 2", c, f2, o, noFlag, withoutAlpha, S_OK},
          {"opacity fails, its flag 1", c, f1, oFails, f1, withoutAlpha, S_OK},
          {"opacity fails, its flag 0", c, f2, NONE_S, noFlag, withoutAlpha, S_OK},
          {"colour flag 0", c, f0, o, f1, alphaOnly, S_OK},
          {"colour flag 0, opacity flag 2", c, noFlag, o, f2, alphaOnly, S_OK},
          {"colour fails, its flag 1", cFails, f1, o, f1, alphaOnly, S_OK},
          {"colour fails, its flag 0", NONE_S, noFlag, o, f2, alphaOnly, S_OK},
          {"flags 0", c, noFlag, o, f0, {}, S_FALSE},
          {"colour flag 0, opacity fails", c, noFlag, oFails, f1, {}, S_FALSE},
          {"colour flag 0, opacity fails, its flag 0", c, f0, NONE_S, noFlag, {}, S_FALSE},
          {"colour fails, opacity flag 0", cFails, f1, o, noFlag, {}, S_FALSE},
          {"colour fails, flags 0", NONE_S, noFlag, o, f0, {}, S_FALSE},
          {"both fail, flags 1", cFails, f1, oFails, f1, {}, S_FALSE},
          {"both fail, flags 2", NONE_S, f2, NONE_S, f2, {}, S_FALSE},
          {"both fail, flags 0", NONE_S, noFlag, NONE_S, noFlag, {}, S_FALSE},
      },
      KIND5_QUERIES_S);
}

// Kind 1 asks for no flag and always writes the alpha, as GetOpacity left it.
TEST(SurfaceWriter, KindOneWritesTheColourWithTheAlpha) {
  const Answer c = Color(10, 20, 30);
  // The flags are zero in every row here. Under kind 5 that would hold everything back; kind 1
  // still writes, because it does not ask for them.
  const Answer f0 = Value(0);
  // The alpha is 128 when the getter answers, 255 when it fails and leaves the preset alone, and
  // 77 when it fails after writing 77. Under kind 5 that last answer would be dropped. A failing
  // colour ends in S_FALSE, whatever the opacity holds.
  RunWriterCases(
      1,
      {
          {"colour and opacity", c, f0, Value(128), f0, {TAG_S, TYPE_S, WITH_ALPHA_S}, S_OK},
          {"opacity fails, writing nothing",
           c,
           f0,
           NONE_S,
           f0,
           {TAG_S, TYPE_S, "AddChild(Color red=10 green=20 blue=30 alpha=255)"},
           S_OK},
          {"opacity fails, writing 77",
           c,
           f0,
           FailsWriting(77),
           f0,
           {TAG_S, TYPE_S, "AddChild(Color red=10 green=20 blue=30 alpha=77)"},
           S_OK},
          {"colour fails", FailsWriting(10, 20, 30), f0, Value(128), f0, {}, S_FALSE},
          {"both fail", NONE_S, f0, NONE_S, f0, {}, S_FALSE},
      },
      KIND1_QUERIES_S);
}

// A record value that the colour service refuses leaves the tag name and the type only.
TEST(SurfaceWriter, RefusedColourGivesFailureAndNoChild) {
  const Answer f1 = Value(1);
  const Answer f0 = Value(0);
  // Tag and type are in place before the colour service sees the values. E_FAIL therefore leaves a
  // partly filled element, while S_FALSE leaves it untouched.
  const Calls tagAndType = {TAG_S, TYPE_S};
  // The colour and the alpha are each tried with 300, just a wrong number, and with 4294967295,
  // which no longer fits an int.
  RunWriterCases(
      1,
      {
          {"kind 1, red 300", Color(300, 20, 30), f0, Value(128), f0, tagAndType, E_FAIL},
          {"kind 1, alpha 300", Color(10, 20, 30), f0, Value(300), f0, tagAndType, E_FAIL},
          // Components past INT_MAX must not wrap round to -1, the "no colour" marker, and be
          // written as an opacity alone.
          {"kind 1, colour 4294967295 x3", Color(4294967295u, 4294967295u, 4294967295u), f0,
           Value(128), f0, tagAndType, E_FAIL},
          {"kind 1, alpha 4294967295", Color(10, 20, 30), f0, Value(4294967295u), f0, tagAndType,
           E_FAIL},
      },
      KIND1_QUERIES_S);
  // The value 300 is put into each of the three forms kind 5 can write. In the last row the colour
  // is valid but held back by its flag, so the refusal comes from the alpha alone.
  RunWriterCases(
      5,
      {
          {"with alpha, blue 300", Color(10, 20, 300), f1, Value(128), f1, tagAndType, E_FAIL},
          {"without alpha, green 300", Color(10, 300, 30), f1, Value(128), f0, tagAndType, E_FAIL},
          {"alpha only, alpha 300", Color(10, 20, 30), f0, Value(300), f1, tagAndType, E_FAIL},
      },
      KIND5_QUERIES_S);
}

TEST(SurfaceReader, SetsColourUnlessMissingAndOpacityUnless255) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> color;
    HRESULT result;
    Calls calls;
  };
  // An alpha of 255 and a missing one have the same effect: no opacity is set. An alpha of 0 is a
  // real value and gives SetOpacity(0,0). In the last row the colour is good but the alpha of 300
  // is refused, and still no SetColor appears, so all four attributes are checked before the
  // record is changed.
  const Case cases[] = {
      {{{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "255"}},
       S_OK,
       {"SetColor(10,20,30,0)"}},
      {{{"red", "10"}, {"green", "20"}, {"blue", "30"}}, S_OK, {"SetColor(10,20,30,0)"}},
      {{{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "128"}},
       S_OK,
       {"SetColor(10,20,30,0)", "SetOpacity(128,0)"}},
      {{{"red", "0"}, {"green", "0"}, {"blue", "0"}, {"alpha", "0"}},
       S_OK,
       {"SetColor(0,0,0,0)", "SetOpacity(0,0)"}},
      {{{"alpha", "255"}}, S_OK, {}},
      {{}, S_OK, {}},
      {{{"alpha", "128"}}, S_OK, {"SetOpacity(128,0)"}},
      // One missing component drops the colour, never the record's own.
      {{{"red", "10"}, {"blue", "30"}, {"alpha", "128"}}, S_OK, {"SetOpacity(128,0)"}},
      {{{"red", "10"}, {"green", "20"}, {"blue", ""}}, S_OK, {}},
      // A colour child that the colour reader refuses sets nothing.
      {{{"red", "abc"}, {"green", "20"}, {"blue", "30"}, {"alpha", "128"}}, E_FAIL, {}},
      {{{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "300"}}, E_FAIL, {}},
  };
  // The cases have no label; the attribute list printed by the trace identifies the failing one.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.color));
    VEKFakeElement color("Color", c.color);
    VEKFakeElement element("Surface", {{"xsi:type", "SurfaceAttributes"}});
    element.children = {&color};
    VEKRecordDouble record;
    EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(&element, record),
              c.result);
    EXPECT_THAT(record.calls, ElementsAreArray(c.calls));
    // The element carries an xsi:type, yet none of its own attributes is read. The reader goes by
    // the children alone.
    EXPECT_THAT(element.attributeReads, IsEmpty());
  }
}

// Children in document order: a material child before any colour child refuses the element; a
// colour child ends the scan, whatever follows it.
TEST(SurfaceReader, FirstColourOrMaterialChildDecides) {
  // The enumerators double as indexes into the children array built in the loop below, so both
  // must keep the same order. NUL is 0 and stands for a null pointer in the child list.
  enum Child { NUL, COLOR, COLOR2, NO_GREEN, BROKEN, MATERIAL, MATERIAL_ID, OTHER, LOWER };
  struct Case {
    const char* what;
    std::vector<Child> children;
    Child read; // the child whose attributes the colour reader reads; NUL for none
    HRESULT result;
    Calls calls;
  };
  const Calls colorCalls = {"SetColor(10,20,30,0)", "SetOpacity(128,0)"};
  // In "other, null, material" the unknown tag and the null are skipped, and the material then
  // gives E_NOTIMPL. With the colour in front of the material, the scan has ended before the
  // material is seen. A first colour child that lacks green or is malformed also settles the
  // result; the good colour after it is not tried.
  const Case cases[] = {
      {"material, colour", {MATERIAL, COLOR}, NUL, E_NOTIMPL, {}},
      {"colour, material", {COLOR, MATERIAL}, COLOR, S_OK, colorCalls},
      {"material id only", {MATERIAL_ID}, NUL, E_NOTIMPL, {}},
      {"material id, colour", {MATERIAL_ID, COLOR}, NUL, E_NOTIMPL, {}},
      {"colour, material id", {COLOR, MATERIAL_ID}, COLOR, S_OK, colorCalls},
      {"other, null, material", {OTHER, NUL, MATERIAL}, NUL, E_NOTIMPL, {}},
      {"other, null, colour", {OTHER, NUL, COLOR}, COLOR, S_OK, colorCalls},
      {"other only", {OTHER}, NUL, S_OK, {}},
      {"tag names compared exactly", {LOWER, COLOR}, COLOR, S_OK, colorCalls},
      {"two colour children", {COLOR, COLOR2}, COLOR, S_OK, colorCalls},
      {"first colour child lacks green", {NO_GREEN, COLOR}, NO_GREEN, S_OK, {"SetOpacity(64,0)"}},
      {"first colour child malformed", {BROKEN, COLOR}, BROKEN, E_FAIL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that the lists of attribute reads start empty. The first entry
    // only fills the place of NUL and is not linked to the element. The last one differs from the
    // material tag in case and must be skipped.
    VEKFakeElement children[] = {
        VEKFakeElement(),
        VEKFakeElement("Color", {{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "128"}}),
        VEKFakeElement("Color", {{"red", "40"}, {"green", "50"}, {"blue", "60"}, {"alpha", "7"}}),
        VEKFakeElement("Color", {{"red", "1"}, {"blue", "3"}, {"alpha", "64"}}),
        VEKFakeElement("Color", {{"red", "abc"}, {"green", "20"}, {"blue", "30"}}),
        VEKFakeElement("Material"),
        VEKFakeElement("MaterialId"),
        VEKFakeElement("Texture"),
        VEKFakeElement("material"),
    };
    // The tag and type belong to a line, and the surface reader still gives the results in the
    // table, so neither is checked.
    VEKFakeElement element("Line", {{"xsi:type", "LineAttributes"}});
    for (Child child : c.children) {
      element.children.push_back(child == NUL ? nullptr : &children[child]);
    }
    VEKRecordDouble record;
    EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(&element, record),
              c.result);
    EXPECT_THAT(record.calls, ElementsAreArray(c.calls));
    // A child must have been read exactly when it is the one named in the case. The loop starts
    // after NUL, so a case with NUL there demands that no child was read; a material is refused by
    // its tag alone.
    for (int i = COLOR; i <= LOWER; ++i) {
      EXPECT_EQ(!children[i].attributeReads.empty(), i == c.read) << "child " << i;
    }
  }
}

// Written from a real record as XML text, parsed and read back: what each written form sets.
TEST(SurfaceRoundTrip, EachFormSetsWhatItCarries) {
  struct Case {
    const char* what;
    int kind;
    bool color;
    int opacity;                     // -1: the record holds none
    unsigned colorFlag, opacityFlag; // set for kind 5 only
    // The exact text for the forms worth pinning down; null skips that comparison and leaves only
    // the round trip.
    const char* written;
    Calls calls;
  };
  // Some differences are lost on the way. A record with opacity 255 and one that holds none are
  // both written by kind 1 with alpha 255, and both read back as a colour without opacity. With
  // the colour held back and alpha 255, nothing at all is set.
  const Case cases[] = {
      {"with alpha 128",
       1,
       true,
       128,
       0,
       0,
       "<Surface xsi:type=\"SurfaceAttributes\"><Color red=\"10\" green=\"20\" blue=\"30\" "
       "alpha=\"128\"/></Surface>",
       {"SetColor(10,20,30,0)", "SetOpacity(128,0)"}},
      {"with alpha 255", 1, true, 255, 0, 0, nullptr, {"SetColor(10,20,30,0)"}},
      {"with alpha, no opacity held", 1, true, -1, 0, 0, nullptr, {"SetColor(10,20,30,0)"}},
      {"kind 5 with alpha",
       5,
       true,
       128,
       1,
       1,
       nullptr,
       {"SetColor(10,20,30,0)", "SetOpacity(128,0)"}},
      {"without alpha",
       5,
       true,
       128,
       1,
       0,
       "<Surface xsi:type=\"SurfaceAttributes\"><Color red=\"10\" green=\"20\" blue=\"30\"/>"
       "</Surface>",
       {"SetColor(10,20,30,0)"}},
      {"no colour, alpha 128", 5, true, 128, 0, 1, nullptr, {"SetOpacity(128,0)"}},
      {"no colour, alpha 255", 5, true, 255, 0, 1, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VEKVisPropertiesValues source;
    // Left unset when the case says so, in which case the getters of the real record have to
    // report a missing value by themselves.
    if (c.color) {
      source.SetColor(10, 20, 30, 0);
    }
    if (c.opacity >= 0) {
      source.SetOpacity(static_cast<unsigned>(c.opacity), 0);
    }
    // Kind 1 asks for no flags, so its rows leave the record's inheritance as constructed.
    if (c.kind == 5) {
      source.SetInheritance(VEK_PROPERTY_COLOR, c.colorFlag);
      source.SetInheritance(VEK_PROPERTY_OPACITY, c.opacityFlag);
    }
    VEKLightXmlElement written;
    ASSERT_EQ(
        VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(source, c.kind, "Surface", written),
        S_OK);
    std::string text;
    ASSERT_EQ(VEKWriteXml(written, text), S_OK);
    if (c.written != nullptr) {
      // Compares the whole text, which fixes the attribute order, the double quotes and the
      // absence of blanks between elements.
      EXPECT_EQ(text, c.written);
    }
    VEKLightXmlDocument document;
    ASSERT_EQ(document.Parse(text.c_str(), text.size()), S_OK) << text;
    // A recording double instead of a real record, because a real one could not show whether a
    // setter was called or a value was already there.
    VEKRecordDouble target;
    EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(document.GetRoot(), target),
              S_OK);
    EXPECT_THAT(target.calls, ElementsAreArray(c.calls));
  }
}

// An opacity written without a colour leaves the receiving record's colour as it was.
TEST(SurfaceRoundTrip, OpacityAloneKeepsTheReceivingColour) {
  VEKVisPropertiesValues source;
  source.SetColor(10, 20, 30, 0);
  source.SetOpacity(128, 0);
  // Only the opacity's flag is set. The source does hold the colour 10,20,30, but kind 5 leaves it
  // out because its flag is not set.
  source.SetInheritance(VEK_PROPERTY_OPACITY, 1);
  VEKLightXmlElement written;
  ASSERT_EQ(VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(source, 5, "Surface", written),
            S_OK);
  VEKVisPropertiesValues target;
  // Differs from the source colour in every component, so a colour that slipped through would be
  // noticed.
  target.SetColor(1, 2, 3, 0);
  EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(&written, target), S_OK);
  unsigned red = 0, green = 0, blue = 0, alpha = 0;
  ASSERT_EQ(target.GetColor(red, green, blue), S_OK);
  // The additional parentheses keep the commas inside the braces from being taken as separators
  // between macro arguments.
  EXPECT_THAT((std::vector<unsigned>{red, green, blue}), ElementsAre(1u, 2u, 3u));
  ASSERT_EQ(target.GetOpacity(alpha), S_OK);
  EXPECT_EQ(alpha, 128u);
}
