// SPDX-License-Identifier: MIT
#include "VEKElementDouble.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordDouble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Answer = VEKRecordDouble::Answer;

// An S_OK answer passes its values on without the write flag, so the flag stays false here. A show
// or pick query has one out-value, so the state goes in the first slot and the other two stay 0.
// Negative codes arrive as their unsigned pattern: -1 is stored as 4294967295.
Answer Gives(std::uint32_t state) {
  return Answer{S_OK, false, {state, 0, 0}};
}
// A failed query that writes its out-value all the same.
Answer FailsWriting(HRESULT result, std::uint32_t state) {
  return Answer{result, true, {state, 0, 0}};
}
// A failure that writes nothing, so the writer's own variable keeps whatever it held before the
// query.
const Answer FAILS_S{S_FALSE, false, {0, 0, 0}};

// Both constants are whole entries of the element's call log, tag name call first, so they can be
// compared with element.calls directly.
const char* const TAG_S = "SetTagName(General)";
const char* const TYPE_S = "SetAttribute(xsi:type=GeneralAttributes)";

} // namespace

// Show 0 with pick 1 is the default pair, and S_FALSE reports just that. It does not mean that
// nothing was written: both attributes are still set, after the tag name and the type.
TEST(GeneralWriter, KindZeroWritesBothStatesAfterTheType) {
  VEKRecordDouble record;
  record.GiveShow(0);
  record.GivePick(1);
  VEKElementDouble element;
  EXPECT_EQ(VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(record, 0, "General", element),
            S_FALSE);
  EXPECT_THAT(element.calls,
              ElementsAre("SetTagName(General)", "SetAttribute(xsi:type=GeneralAttributes)",
                          "SetAttribute(visible=true)", "SetAttribute(selectable=true)"));
  EXPECT_THAT(record.calls, ElementsAre("GetShowAttr", "GetPickAttr"));
}

TEST(GeneralWriter, KindZeroWritesTheStatesThatTheQueriesGive) {
  struct Case {
    const char* what;
    Answer show, pick;
    std::vector<std::string> attributes; // after the tag name and the type
    HRESULT result;
  };
  // The two tests run in opposite directions: visible is true for show code 0 alone, selectable is
  // true for pick code 1 alone. Codes 2 and 2 therefore give false and false. S_FALSE needs both
  // queries to succeed with exactly 0 and 1; each other row, even one that writes a single
  // attribute or none, returns S_OK.
  const Case cases[] = {
      {"shown, pickable",
       Gives(0),
       Gives(1),
       {"SetAttribute(visible=true)", "SetAttribute(selectable=true)"},
       S_FALSE},
      {"shown, not pickable",
       Gives(0),
       Gives(0),
       {"SetAttribute(visible=true)", "SetAttribute(selectable=false)"},
       S_OK},
      {"not shown, pickable",
       Gives(1),
       Gives(1),
       {"SetAttribute(visible=false)", "SetAttribute(selectable=true)"},
       S_OK},
      {"not shown, not pickable",
       Gives(1),
       Gives(0),
       {"SetAttribute(visible=false)", "SetAttribute(selectable=false)"},
       S_OK},
      {"codes 2 and 2",
       Gives(2),
       Gives(2),
       {"SetAttribute(visible=false)", "SetAttribute(selectable=false)"},
       S_OK},
      {"shown, pick code 2",
       Gives(0),
       Gives(2),
       {"SetAttribute(visible=true)", "SetAttribute(selectable=false)"},
       S_OK},
      {"show code 2, pickable",
       Gives(2),
       Gives(1),
       {"SetAttribute(visible=false)", "SetAttribute(selectable=true)"},
       S_OK},
      // Negative codes are codes other than 0 and 1 like any other.
      {"show code -1, pickable",
       Gives(static_cast<std::uint32_t>(-1)),
       Gives(1),
       {"SetAttribute(visible=false)", "SetAttribute(selectable=true)"},
       S_OK},
      {"show code INT_MIN, pick code -1",
       Gives(static_cast<std::uint32_t>(INT_MIN)),
       Gives(static_cast<std::uint32_t>(-1)),
       {"SetAttribute(visible=false)", "SetAttribute(selectable=false)"},
       S_OK},
      // A failed query leaves its attribute out; the other is still made, and only a pair that
      // both queries gave can be the defaults.
      {"show fails, pickable", FAILS_S, Gives(1), {"SetAttribute(selectable=true)"}, S_OK},
      {"show fails, not pickable", FAILS_S, Gives(0), {"SetAttribute(selectable=false)"}, S_OK},
      {"shown, pick fails", Gives(0), FAILS_S, {"SetAttribute(visible=true)"}, S_OK},
      {"both fail", FAILS_S, FAILS_S, {}, S_OK},
      // What a failed query writes is not used.
      {"show fails writing 0",
       FailsWriting(S_FALSE, 0),
       Gives(1),
       {"SetAttribute(selectable=true)"},
       S_OK},
      {"pick fails writing 1",
       Gives(0),
       FailsWriting(E_FAIL, 1),
       {"SetAttribute(visible=true)"},
       S_OK},
      {"both return 2, writing shown and pickable",
       FailsWriting(2, 0),
       FailsWriting(2, 1),
       {},
       S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record and element for each row, since the call logs compared below add up over an
    // object's life.
    VEKRecordDouble record;
    record.show = c.show;
    record.pick = c.pick;
    VEKElementDouble element;
    EXPECT_EQ(VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(record, 0, "General", element),
              c.result);
    // The tag name and type are expected even when both queries fail, so for kind 0 the element is
    // never left untouched.
    std::vector<std::string> expected = {TAG_S, TYPE_S};
    expected.insert(expected.end(), c.attributes.begin(), c.attributes.end());
    EXPECT_THAT(element.calls, ElementsAreArray(expected));
    // The pick query follows a failed show query too. A writer that returned early on the first
    // failure would break this line.
    EXPECT_THAT(record.calls, ElementsAre("GetShowAttr", "GetPickAttr"));
  }
}

TEST(GeneralReader, SetsShowThenPickOnceFromTheTextsEqualToFalse) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> attributes;
    const char* show;
    const char* pick;
  };
  // Absent attributes read as show 0 and pick 1, the same pair for which the writer returns
  // S_FALSE, so an element without them still gives the default states. The row that lists
  // selectable before visible shows that the setters keep their order whatever the order in the
  // element.
  const Case cases[] = {
      {{}, "SetShowAttr(0)", "SetPickAttr(1)"},
      {{{"visible", "false"}}, "SetShowAttr(1)", "SetPickAttr(1)"},
      {{{"selectable", "false"}}, "SetShowAttr(0)", "SetPickAttr(0)"},
      {{{"selectable", "false"}, {"visible", "false"}}, "SetShowAttr(1)", "SetPickAttr(0)"},
      {{{"visible", "true"}, {"selectable", "true"}}, "SetShowAttr(0)", "SetPickAttr(1)"},
      {{{"visible", ""}, {"selectable", ""}}, "SetShowAttr(0)", "SetPickAttr(1)"},
      // Only the exact text counts: case, blanks and other words read as shown and pickable.
      {{{"visible", "False"}, {"selectable", "FALSE"}}, "SetShowAttr(0)", "SetPickAttr(1)"},
      {{{"visible", " false"}, {"selectable", "false "}}, "SetShowAttr(0)", "SetPickAttr(1)"},
      {{{"visible", "no"}, {"selectable", "0"}}, "SetShowAttr(0)", "SetPickAttr(1)"},
      // The element's kind is not looked at.
      {{{"xsi:type", "SurfaceAttributes"}, {"visible", "false"}, {"selectable", "false"}},
       "SetShowAttr(1)",
       "SetPickAttr(0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.attributes));
    VEKFakeElement element("General", c.attributes);
    VEKRecordDouble record;
    EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(&element, record), S_OK);
    EXPECT_THAT(record.calls, ElementsAre(c.show, c.pick));
    // Each attribute is asked for once, visible first, whether or not the element holds it.
    EXPECT_THAT(element.attributeReads, ElementsAre("visible", "selectable"));
  }
}

// The child has a full set of colour components, so a reader that went into the children would
// leave reads on it or a colour setter in the record. The element has no selectable attribute,
// hence pick 1.
TEST(GeneralReader, PassesOverAColourChild) {
  VEKFakeElement color("Color", {{"red", "10"}, {"green", "20"}, {"blue", "30"}});
  VEKFakeElement element("Surface", {{"visible", "false"}});
  element.children = {&color};
  VEKRecordDouble record;
  EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(&element, record), S_OK);
  EXPECT_THAT(record.calls, ElementsAre("SetShowAttr(1)", "SetPickAttr(1)"));
  EXPECT_THAT(color.attributeReads, IsEmpty());
}

// Written with kind 0 as XML text, parsed and read into a record that held the opposite states:
// show 0 and pick 1 come back exactly, any other show code as 1 and pick code as 0.
TEST(GeneralRoundTrip, RestoresShownAndPickableAndFoldsOtherCodes) {
  for (int show : {0, 1, 2}) {
    for (int pick : {0, 1, 2}) {
      SCOPED_TRACE("show " + std::to_string(show) + ", pick " + std::to_string(pick));
      VEKVisPropertiesValues source;
      source.SetShowAttr(static_cast<VEKShowAttribut>(show));
      source.SetPickAttr(static_cast<VEKPickAttribut>(pick));
      VEKLightXmlElement written;
      // Of the nine pairs only show 0 with pick 1 returns S_FALSE. The element is complete in that
      // case as well, so the text is written and parsed for all nine.
      EXPECT_EQ(
          VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(source, 0, "General", written),
          show == 0 && pick == 1 ? S_FALSE : S_OK);
      std::string text;
      ASSERT_EQ(VEKWriteXml(written, text), S_OK);
      VEKLightXmlDocument document;
      // An ASSERT, because the read further down takes the root of this document and has no
      // meaning after a failed parse.
      ASSERT_EQ(document.Parse(text.c_str(), text.size()), S_OK) << text;

      // The codes fold towards hidden and not pickable: show 2 is written as visible=false and
      // comes back as 1, pick 2 is written as selectable=false and comes back as 0.
      const int shownBack = show == 0 ? 0 : 1;
      const int pickableBack = pick == 1 ? 1 : 0;
      VEKVisPropertiesValues target;
      // Starting from the opposite of the expected state makes a setter that was never called
      // visible. For show 2 the expected code is 1, so the target starts at 0 and must be changed
      // by the reader.
      target.SetShowAttr(static_cast<VEKShowAttribut>(1 - shownBack));
      target.SetPickAttr(static_cast<VEKPickAttribut>(1 - pickableBack));
      EXPECT_EQ(
          VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(document.GetRoot(), target),
          S_OK);
      VEKShowAttribut shown = VEK_NO_SHOW;
      VEKPickAttribut pickable = VEK_NO_PICK;
      // The getters are asserted first, so that the comparisons below use values that the record
      // really gave and not the initial ones.
      ASSERT_EQ(target.GetShowAttr(shown), S_OK);
      ASSERT_EQ(target.GetPickAttr(pickable), S_OK);
      EXPECT_EQ(shown, shownBack);
      EXPECT_EQ(pickable, pickableBack);
    }
  }
}
