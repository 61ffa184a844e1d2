// SPDX-License-Identifier: MIT
// Scene comparison: which elements match, and what is listed as changed, added and removed.
#include "VEKSceneDiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string HEAD_S = "<Scene xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>";

std::string InScene(const std::string& body) {
  return HEAD_S + body + "</Scene>";
}

std::string Line(const std::string& attributes, const std::string& colour = "1,2,3") {
  const std::size_t first = colour.find(',');
  const std::size_t second = colour.find(',', first + 1);
  return "<L xsi:type='LineAttributes' " + attributes + "><Color red='" + colour.substr(0, first) +
         "' green='" + colour.substr(first + 1, second - first - 1) + "' blue='" +
         colour.substr(second + 1) + "'/></L>";
}

// Each change as one text: "what pathA pathB [object]: property before>after, ...".
std::vector<std::string> Describe(const VEKSceneDiffOutcome& outcome) {
  static const char* const WHATS_S[] = {"changed", "added", "removed"};
  std::vector<std::string> lines;
  for (const VEKSceneChange& change : outcome.changes) {
    std::string line = std::string(WHATS_S[change.what]) + " " + change.pathA + " " + change.pathB;
    if (!change.object.empty()) {
      line += " [" + change.object + "]";
    }
    line += ":";
    for (const VEKScenePropertyChange& property : change.properties) {
      line += " " + property.property + " " + property.before + ">" + property.after;
    }
    lines.push_back(line);
  }
  return lines;
}

VEKSceneDiffOutcome Compare(const std::string& a, const std::string& b) {
  VEKSceneReader readerA;
  VEKSceneReader readerB;
  EXPECT_EQ(readerA.OpenText("a.xml", a), VEKSceneStatus::Loaded);
  EXPECT_EQ(readerB.OpenText("b.xml", b), VEKSceneStatus::Loaded);
  return VEKCompareScenes(readerA, readerB);
}

struct Case {
  const char* name;
  std::string a;
  std::string b;
  std::vector<std::string> changes;
};

TEST(SceneDiff, MatchesAndListsChanges) {
  const std::string line = Line("lineType='dashed' thickness='0.5'");
  const std::string point = "<PointAttributes symbol='cross'><Color red='1' green='2' "
                            "blue='3'/></PointAttributes>";
  const std::string general = "<G xsi:type='GeneralAttributes' visible='true'/>";
  const std::string surface = "<S xsi:type='SurfaceAttributes'><Color red='1' green='2' "
                              "blue='3' alpha='10'/></S>";
  const Case cases[] = {
      {"same", InScene("<O>" + line + point + "</O>"), InScene("<O>" + line + point + "</O>"), {}},
      {"colour",
       InScene("<O>" + line + "</O>"),
       InScene("<O>" + Line("lineType='dashed' thickness='0.5'", "1,2,4") + "</O>"),
       {"changed /Scene/O[1]/L[1] /Scene/O[1]/L[1]: colour 1,2,3>1,2,4"}},
      {"line type and width",
       InScene(line),
       InScene(Line("lineType='dotted' thickness='0.7'")),
       {"changed /Scene/L[1] /Scene/L[1]: lineType 3(dashed)>2(dotted) width 10(0.5mm)>14(0.7mm)"}},
      {"a thickness read to the same width",
       InScene(Line("thickness='3.10'")),
       InScene(Line("thickness='3.1'")),
       {}},
      {"opacity",
       InScene(surface),
       InScene("<S xsi:type='SurfaceAttributes'><Color red='1' green='2' blue='3' "
               "alpha='20'/></S>"),
       {"changed /Scene/S[1] /Scene/S[1]: opacity 10>20"}},
      {"symbol",
       InScene(point),
       InScene("<PointAttributes symbol='plus'><Color red='1' green='2' blue='3'/>"
               "</PointAttributes>"),
       {"changed /Scene/PointAttributes[1] /Scene/PointAttributes[1]: symbol 1(cross)>2(plus)"}},
      {"show and pick",
       InScene(general),
       InScene("<G xsi:type='GeneralAttributes' visible='false' selectable='false'/>"),
       {"changed /Scene/G[1] /Scene/G[1]: show 0(shown)>1(hidden) pick "
        "1(pickable)>0(not-pickable)"}},
      {"the reader's result",
       InScene(surface),
       InScene("<S xsi:type='SurfaceAttributes'><Color red='1' green='2' blue='300'/></S>"),
       {"changed /Scene/S[1] /Scene/S[1]: result S_OK>E_FAIL colour 1,2,3> opacity 10>"}},
      {"kind",
       InScene("<A xsi:type='GeneralAttributes'/>"),
       InScene("<A xsi:type='SurfaceAttributes'/>"),
       {"changed /Scene/A[1] /Scene/A[1]: kind general>surface show 0(shown)> pick 1(pickable)>"}},
      {"added and removed, in the order of each scene",
       InScene("<O>" + point + "</O><O>" + general + "</O>"),
       InScene("<O>" + line + point + "</O>"),
       {"added  /Scene/O[1]/L[1]: colour >1,2,3 lineType >3(dashed) width >10(0.5mm)",
        "removed /Scene/O[2]/G[1] : show 0(shown)> pick 1(pickable)>"}},
      {"named objects reordered",
       InScene("<O name='a'>" + line + "</O><O name='b'>" + point + "</O>"),
       InScene("<O name='b'>" + point + "</O><O name='a'>" + line + "</O>"),
       {}},
      {"a named object changed where it moved",
       InScene("<O name='a'>" + line + "</O><O name='b'>" + point + "</O>"),
       InScene("<O name='b'>" + point + "</O><O name='a'>" + Line("", "1,2,3") + "</O>"),
       {"changed /Scene/O[1]/L[1] /Scene/O[2]/L[1] [a]: lineType 3(dashed)>1(solid) width "
        "10(0.5mm)>"}},
      {"unnamed objects reordered match by path",
       InScene("<O>" + line + "</O><O>" + point + "</O>"),
       InScene("<O>" + point + "</O><O>" + line + "</O>"),
       {"added  /Scene/O[1]/PointAttributes[1]: colour >1,2,3 symbol >1(cross)",
        "added  /Scene/O[2]/L[1]: colour >1,2,3 lineType >3(dashed) width >10(0.5mm)",
        "removed /Scene/O[1]/L[1] : colour 1,2,3> lineType 3(dashed)> width 10(0.5mm)>",
        "removed /Scene/O[2]/PointAttributes[1] : colour 1,2,3> symbol 1(cross)>"}},
      {"a repeated name falls back to paths, in both scenes",
       InScene("<O name='a'>" + line + "</O><O name='a'>" + point + "</O><O name='c'>" + general +
               "</O>"),
       InScene("<O name='c'>" + general + "</O><O name='a'>" + line + "</O>"),
       {"added  /Scene/O[2]/L[1]: colour >1,2,3 lineType >3(dashed) width >10(0.5mm)",
        "removed /Scene/O[1]/L[1] : colour 1,2,3> lineType 3(dashed)> width 10(0.5mm)>",
        "removed /Scene/O[2]/PointAttributes[1] : colour 1,2,3> symbol 1(cross)>"}},
      {"the root's name owns nothing",
       "<Scene name='x' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><O>" + point +
           "</O></Scene>",
       "<Scene name='y' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><O>" + point +
           "</O></Scene>",
       {}},
      {"an element named itself, and one below an unnamed object",
       InScene("<G xsi:type='GeneralAttributes' name='g'/><O>" + point + "</O>"),
       InScene("<O>" + point + "</O><X/><G xsi:type='GeneralAttributes' name='g'/>"),
       {}},
  };
  for (const Case& c : cases) {
    const VEKSceneDiffOutcome outcome = Compare(c.a, c.b);
    EXPECT_EQ(outcome.status, VEKSceneStatus::Loaded) << c.name;
    EXPECT_EQ(Describe(outcome), c.changes) << c.name;
  }
}

TEST(SceneDiff, CountsAndPlaces) {
  const std::string a = InScene("<O name='a'>" + Line("") + "</O>\n<O>" + Line("") + "</O>");
  const std::string b =
      InScene("\n<O name='a'>" + Line("") + "</O><O>" + Line("lineType='dotted'") + "</O>");
  const VEKSceneDiffOutcome outcome = Compare(a, b);
  EXPECT_EQ(outcome.elementsA, 2u);
  EXPECT_EQ(outcome.elementsB, 2u);
  EXPECT_EQ(outcome.equal, 1u);
  ASSERT_EQ(outcome.changes.size(), 1u);
  const VEKSceneChange& change = outcome.changes[0];
  EXPECT_EQ(change.kind, VEKAttributeKind::Line);
  EXPECT_EQ(change.pathB, "/Scene/O[2]/L[1]");
  EXPECT_EQ(change.placeA.line, 2u);
  EXPECT_EQ(change.placeA.column, 4u);
  EXPECT_EQ(change.placeA.offset, a.rfind("<L"));
  EXPECT_EQ(change.placeB.line, 2u);
  EXPECT_EQ(change.placeB.offset, b.rfind("<L"));
}

TEST(SceneDiff, AFaultInEitherSceneNamesIt) {
  const std::string good = InScene(Line(""));
  const std::string bad = HEAD_S + Line("") + "<O>";
  for (const bool firstBad : {true, false}) {
    const VEKSceneDiffOutcome outcome = Compare(firstBad ? bad : good, firstBad ? good : bad);
    EXPECT_EQ(outcome.status, VEKSceneStatus::NotXml);
    EXPECT_EQ(outcome.failed, firstBad ? "a.xml" : "b.xml");
    EXPECT_EQ(outcome.message.rfind(outcome.failed + ": not well-formed XML", 0), 0u)
        << outcome.message;
    EXPECT_TRUE(outcome.changes.empty());
  }
  VEKSceneReader missing;
  VEKSceneReader other;
  missing.Open("/nonexistent/scene.xml");
  other.OpenText("b.xml", good);
  const VEKSceneDiffOutcome outcome = VEKCompareScenes(missing, other);
  EXPECT_EQ(outcome.status, VEKSceneStatus::Unreadable);
  EXPECT_EQ(outcome.failed, "/nonexistent/scene.xml");
}

TEST(SceneDiff, ReadoutsCompareByValue) {
  VEKReadout before;
  VEKReadout after;
  before.widthSet = after.widthSet = true;
  before.width = after.width = 10;
  EXPECT_TRUE(VEKCompareReadouts(before, after).empty());
  after.colorReset = true;
  const std::vector<VEKScenePropertyChange> changes = VEKCompareReadouts(before, after);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].property, "colour");
  EXPECT_EQ(changes[0].before, "");
  EXPECT_EQ(changes[0].after, "reset");
}

} // namespace
