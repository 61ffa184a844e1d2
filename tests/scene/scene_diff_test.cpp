// SPDX-License-Identifier: MIT
// Scene comparison: which elements match, and what is listed as changed, added and removed.
#include "VEKSceneDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds pairs of small scenes as XML text, compares them with VEKCompareScenes and checks the
// outcome, mostly by turning the list of changes into strings and holding these against expected
// strings. The tables of cases go through Compare, which opens both texts, and then through
// Describe. The streaming test takes the displaced cases again with a callback and expects the
// same changes. The random test has no written-out answers: Expected works them out from two lists
// of objects with plain queues. The order of changes is checked too, so an expected list has
// changed and added in the order of the second scene, then removed in that of the first.
const std::string HEAD_S = "<Scene xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>";

std::string InScene(const std::string& body) {
  return HEAD_S + body + "</Scene>";
}

// The colour must hold two commas, as it is cut at them. For "1,2,4" the commas are at 1 and 3,
// which gives red "1", green "2" (3 - 1 - 1 = 1 character) and blue "4". With empty attributes the
// line is read as solid and without a width, so expected texts then show a lineType but no width.
std::string Line(const std::string& attributes, const std::string& colour = "1,2,3") {
  const std::size_t first = colour.find(',');
  const std::size_t second = colour.find(',', first + 1);
  return "<L xsi:type='LineAttributes' " + attributes + "><Color red='" + colour.substr(0, first) +
         "' green='" + colour.substr(first + 1, second - first - 1) + "' blue='" +
         colour.substr(second + 1) + "'/></L>";
}

// Each change as one text: "what pathA pathB [object]: property before>after, ...".
std::vector<std::string> Describe(const std::vector<VEKSceneChange>& changes) {
  // Indexed by change.what, so the order here must stay that of the enumeration's values: changed
  // 0, added 1, removed 2.
  static const char* const WHATS_S[] = {"changed", "added", "removed"};
  std::vector<std::string> lines;
  for (const VEKSceneChange& change : changes) {
    // Both paths are written even when one is empty. An added element thus shows two blanks before
    // its path, and a removed one a blank after its path; the expected texts depend on these
    // blanks.
    std::string line = std::string(WHATS_S[change.what]) + " " + change.pathA + " " + change.pathB;
    if (!change.object.empty()) {
      line += " [" + change.object + "]";
    }
    line += ":";
    for (const VEKScenePropertyChange& property : change.properties) {
      // A side that has no value is empty text: "width 10(0.5mm)>" is a width that is gone, "width
      // >10(0.5mm)" one that is new.
      line += " " + property.property + " " + property.before + ">" + property.after;
    }
    lines.push_back(line);
  }
  return lines;
}

// The names a.xml and b.xml come back in the outcome when a scene fails. Both texts must open as
// Loaded, and this holds even for a text with a fault further on, since that fault shows only once
// the comparison reads that far. EXPECT is used because a gtest ASSERT cannot stand in a function
// that returns a value.
VEKSceneDiffOutcome Compare(const std::string& a, const std::string& b) {
  VEKSceneReader readerA;
  VEKSceneReader readerB;
  EXPECT_EQ(readerA.OpenText("a.xml", a), VEKSceneStatus::Loaded);
  EXPECT_EQ(readerB.OpenText("b.xml", b), VEKSceneStatus::Loaded);
  return VEKCompareScenes(readerA, readerB);
}

// One comparison: `changes` holds the texts of Describe in the order they must come, and is empty
// when the scenes must count as equal. `name` only labels a failure.
struct Case {
  const char* name;
  std::string a;
  std::string b;
  std::vector<std::string> changes;
};

// Covers each property on its own first, then a failed reading, a change of kind, and the matching
// by name and by path.
TEST(SceneDiff, MatchesAndListsChanges) {
  const std::string line = Line("lineType='dashed' thickness='0.5'");
  const std::string point = "<PointAttributes symbol='cross'><Color red='1' green='2' "
                            "blue='3'/></PointAttributes>";
  const std::string general = "<G xsi:type='GeneralAttributes' visible='true'/>";
  const std::string surface = "<S xsi:type='SurfaceAttributes'><Color red='1' green='2' "
                              "blue='3' alpha='10'/></S>";
  // Values are compared as read, not as written: thickness 0.5 reads as width 10 and 0.7 as 14,
  // while '3.10' and '3.1' give one width and so no change. In the reader's case blue='300' makes
  // the reading fail, so the second side has neither colour nor opacity and both show as gone.
  // Without names, swapped objects match by path, so a line and a point that trade places give two
  // additions and two removals.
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
      {"a repeated name matches in document order",
       InScene("<O name='a'>" + line + "</O><O name='a'>" + Line("", "1,2,4") + "</O><O name='c'>" +
               general + "</O>"),
       InScene("<O name='c'>" + general + "</O><O name='a'>" + line + "</O>"),
       {"removed /Scene/O[2]/L[1]  [a]: colour 1,2,4> lineType 1(solid)>"}},
      {"the n-th of a repeated name matches the n-th, wherever its content went",
       InScene("<O name='a'>" + line + "</O><O name='a'>" + Line("", "1,2,4") + "</O>"),
       InScene("<O name='a'>" + Line("", "1,2,4") + "</O><O name='a'>" + line + "</O>"),
       {"changed /Scene/O[1]/L[1] /Scene/O[1]/L[1] [a]: colour 1,2,3>1,2,4 lineType "
        "3(dashed)>1(solid) width 10(0.5mm)>",
        "changed /Scene/O[2]/L[1] /Scene/O[2]/L[1] [a]: colour 1,2,4>1,2,3 lineType "
        "1(solid)>3(dashed) width >10(0.5mm)"}},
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
  // The checks do not stop the loop, so one run reports all the cases that fail, each by its name.
  for (const Case& c : cases) {
    const VEKSceneDiffOutcome outcome = Compare(c.a, c.b);
    EXPECT_EQ(outcome.status, VEKSceneStatus::Loaded) << c.name;
    EXPECT_EQ(Describe(outcome.changes), c.changes) << c.name;
  }
}

// `inner` inside `levels` levels of E.
std::string Nested(std::size_t levels, const std::string& inner) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) {
    text += "<E>";
  }
  text += inner;
  for (std::size_t i = 0; i < levels; ++i) {
    text += "</E>";
  }
  return text;
}

// A named object moved one level deeper still matches by its name and the path below it, when
// the paths are shortened past their bound: the owner's step kept at the start, left out, or
// kept at the end, and the path below it short or shortened itself.
TEST(SceneDiff, ANamedObjectMatchesBelowItsOwnerInShortenedPaths) {
  // Nine pairs of depths, so that long and short stretches above and below the owner meet in each
  // combination.
  for (const std::size_t above : {5, 40, 100}) {
    for (const std::size_t below : {3, 30, 100}) {
      // In the second scene 'a' sits one level deeper and 'b' has moved up to directly below the
      // root. The line in 'b' is the same in both, so a match by name leaves the colour in 'a' as
      // the one change; a match by path would list additions and removals instead.
      const std::string a = InScene(Nested(above, "<O name='a'>" + Nested(below, Line("")) +
                                                      "</O><O name='b'>" + Line("") + "</O>"));
      const std::string b =
          InScene(Nested(above + 1, "<O name='a'>" + Nested(below, Line("", "1,2,4")) + "</O>") +
                  "<O name='b'>" + Line("") + "</O>");
      const VEKSceneDiffOutcome outcome = Compare(a, b);
      const std::vector<std::string> changes = Describe(outcome.changes);
      ASSERT_EQ(changes.size(), 1u) << above << " " << below << ": " << changes.back();
      // rfind with position 0 can only match at the start, so this tests a prefix. The paths
      // between prefix and tail are not compared, as their shortened form varies with the depths.
      EXPECT_EQ(changes[0].rfind("changed ", 0), 0u) << changes[0];
      const std::string tail = " [a]: colour 1,2,3>1,2,4";
      EXPECT_EQ(changes[0].substr(changes[0].size() - tail.size()), tail) << changes[0];
    }
  }
}

// An object named `name` holding a line of colour `colour`.
std::string Named(const std::string& name, const std::string& colour) {
  // The line gets no attributes but its type, so two objects of one name can differ in the colour
  // alone.
  return "<O name='" + name + "'>" + Line("", colour) + "</O>";
}

// Scenes whose elements are displaced from one another, as the lockstep meets them.
std::vector<Case> DisplacedCases() {
  // Each name has its own colour, so a wrong match would show as a colour change. A last component
  // of 9 in a second scene marks the lines that are meant to differ.
  const std::string a = Named("a", "1,1,1");
  const std::string b = Named("b", "2,2,2");
  const std::string c = Named("c", "3,3,3");
  const std::string d = Named("d", "4,4,4");
  // The lists show that the second scene sets the order: when 'a' moves to the end, the change in
  // 'b' comes first although 'a' leads the first scene. Objects that were only displaced, such as
  // 'c' and 'd' there, are not listed at all.
  return {
      {"a named object moved from the start to the end",
       InScene(a + b + c + d),
       InScene(Named("b", "2,2,9") + c + d + Named("a", "1,1,9")),
       {"changed /Scene/O[2]/L[1] /Scene/O[1]/L[1] [b]: colour 2,2,2>2,2,9",
        "changed /Scene/O[1]/L[1] /Scene/O[4]/L[1] [a]: colour 1,1,1>1,1,9"}},
      {"two named objects swapped",
       InScene(a + b + c),
       InScene(Named("b", "2,2,9") + Named("a", "1,1,9") + Named("c", "3,3,9")),
       {"changed /Scene/O[2]/L[1] /Scene/O[1]/L[1] [b]: colour 2,2,2>2,2,9",
        "changed /Scene/O[1]/L[1] /Scene/O[2]/L[1] [a]: colour 1,1,1>1,1,9",
        "changed /Scene/O[3]/L[1] /Scene/O[3]/L[1] [c]: colour 3,3,3>3,3,9"}},
      {"an element added in the middle",
       InScene(a + b + c + d),
       InScene(a + b + Named("n", "5,5,5") + Named("c", "3,3,9") + d),
       {"added  /Scene/O[3]/L[1] [n]: colour >5,5,5 lineType >1(solid)",
        "changed /Scene/O[3]/L[1] /Scene/O[4]/L[1] [c]: colour 3,3,3>3,3,9"}},
      {"one removed at the start",
       InScene(a + b + c),
       InScene(b + Named("c", "3,3,9")),
       {"changed /Scene/O[3]/L[1] /Scene/O[2]/L[1] [c]: colour 3,3,3>3,3,9",
        "removed /Scene/O[1]/L[1]  [a]: colour 1,1,1> lineType 1(solid)>"}},
      {"one added and one removed at the start hold the change between back",
       InScene(Named("r", "6,6,6") + a + b + c),
       InScene(Named("n", "5,5,5") + a + Named("b", "2,2,9") + c),
       {"added  /Scene/O[1]/L[1] [n]: colour >5,5,5 lineType >1(solid)",
        "changed /Scene/O[3]/L[1] /Scene/O[3]/L[1] [b]: colour 2,2,2>2,2,9",
        "removed /Scene/O[1]/L[1]  [r]: colour 6,6,6> lineType 1(solid)>"}},
      {"a scene against an empty scene",
       InScene(a + "<O>" + Line("", "7,7,7") + "</O>" + b),
       InScene(""),
       {"removed /Scene/O[1]/L[1]  [a]: colour 1,1,1> lineType 1(solid)>",
        "removed /Scene/O[2]/L[1] : colour 7,7,7> lineType 1(solid)>",
        "removed /Scene/O[3]/L[1]  [b]: colour 2,2,2> lineType 1(solid)>"}},
      {"an empty scene against a scene",
       InScene(""),
       InScene(a + "<O>" + Line("", "7,7,7") + "</O>" + b),
       {"added  /Scene/O[1]/L[1] [a]: colour >1,1,1 lineType >1(solid)",
        "added  /Scene/O[2]/L[1]: colour >7,7,7 lineType >1(solid)",
        "added  /Scene/O[3]/L[1] [b]: colour >2,2,2 lineType >1(solid)"}},
  };
}

// The same cases feed the streaming test, so a case added to DisplacedCases is checked in both
// forms.
TEST(SceneDiff, DisplacedElementsMatchInLockstep) {
  for (const Case& c : DisplacedCases()) {
    const VEKSceneDiffOutcome outcome = Compare(c.a, c.b);
    EXPECT_EQ(outcome.status, VEKSceneStatus::Loaded) << c.name;
    EXPECT_EQ(Describe(outcome.changes), c.changes) << c.name;
  }
}

// With a callback the changes go to the caller alone: the outcome's own list stays empty, while
// its counts must be those of the collecting form.
TEST(SceneDiff, TheStreamingFormHandsOutTheSameChangesAsTheyCome) {
  for (const Case& c : DisplacedCases()) {
    VEKSceneReader readerA;
    VEKSceneReader readerB;
    readerA.OpenText("a.xml", c.a);
    readerB.OpenText("b.xml", c.b);
    std::vector<VEKSceneChange> streamed;
    const VEKSceneDiffOutcome outcome =
        VEKCompareScenes(readerA, readerB,
                         [&streamed](const VEKSceneChange& change) { streamed.push_back(change); });
    const VEKSceneDiffOutcome collected = Compare(c.a, c.b);
    EXPECT_TRUE(outcome.changes.empty()) << c.name;
    EXPECT_EQ(Describe(streamed), Describe(collected.changes)) << c.name;
    EXPECT_EQ(outcome.elementsA, collected.elementsA) << c.name;
    EXPECT_EQ(outcome.elementsB, collected.elementsB) << c.name;
    EXPECT_EQ(outcome.equal, collected.equal) << c.name;
  }
  // A change at the head of a long scene is handed out long before the scenes are read through:
  // the caller stops the comparison there by throwing.
  std::string same;
  // Equal objects after the one that differs: they give no change, so the callback is first called
  // for the head of the scene, and there is much left to read when it throws.
  for (int i = 0; i < 20000; ++i) {
    same += Named("o" + std::to_string(i), "1,1,1");
  }
  const std::string a = InScene(Named("first", "1,1,1") + same);
  const std::string b = InScene(Named("first", "1,1,2") + same);
  VEKSceneReader readerA;
  VEKSceneReader readerB;
  readerA.OpenText("a.xml", a);
  readerB.OpenText("b.xml", b);
  // Small chunks keep the count of bytes read close to what the comparison has needed so far,
  // which is what the last check measures.
  readerA.SetChunkSize(64);
  readerB.SetChunkSize(64);
  // A type of its own, so that EXPECT_THROW tells the callback's exception from one thrown for
  // another reason.
  struct Enough {};
  EXPECT_THROW(VEKCompareScenes(readerA, readerB, [](const VEKSceneChange&) { throw Enough(); }),
               Enough);
  // The exception must leave the comparison at once; had the scenes been read through before the
  // first change was handed out, BytesRead would be near the full size.
  EXPECT_LT(readerB.BytesRead(), b.size() / 4);
}

// What is counted are the attribute elements, here two lines for each scene, and not the objects
// around them.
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
  // The last "<L" is the start of the second line element, since a closing tag begins with "</"
  // and does not match.
  EXPECT_EQ(change.placeA.offset, a.rfind("<L"));
  EXPECT_EQ(change.placeB.line, 2u);
  EXPECT_EQ(change.placeB.offset, b.rfind("<L"));
}

TEST(SceneDiff, AFaultInEitherSceneNamesIt) {
  const std::string good = InScene(Line(""));
  // The O and the Scene are never closed. The line element before them is well-formed, so the
  // fault is met only after an element has been read.
  const std::string bad = HEAD_S + Line("") + "<O>";
  // Each scene is the faulty one in turn, so `failed` must follow the fault and not the position
  // of the argument.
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
  // The result of Open is left unchecked on purpose of the test's path: the comparison itself must
  // report a reader that never opened, with the name it was given.
  missing.Open("/nonexistent/scene.xml");
  other.OpenText("b.xml", good);
  const VEKSceneDiffOutcome outcome = VEKCompareScenes(missing, other);
  EXPECT_EQ(outcome.status, VEKSceneStatus::Unreadable);
  EXPECT_EQ(outcome.failed, "/nonexistent/scene.xml");
}

// Compares two readouts directly, without a scene. Equal widths give nothing; a reset on one side
// only gives a colour change from no value, written as empty text, to "reset".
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

// Scenes of named objects, each with one line, as a list of (name, colour).
using Model = std::vector<std::pair<int, int>>;

// An entry (5, 2) becomes the object "n5" with colour 1,1,2. Entry i of the model is the object
// with path step O[i+1], which Expected relies on.
std::string SceneOf(const Model& model) {
  std::string body;
  for (const auto& [name, colour] : model) {
    body += Named("n" + std::to_string(name), "1,1," + std::to_string(colour));
  }
  return InScene(body);
}

// What the comparison must give for two models: the n-th object of a name in `a` matches the
// n-th of that name in `b`; changed and added in the order of `b`, then removed in that of `a`.
std::vector<std::string> Expected(const Model& a, const Model& b) {
  const auto path = [](std::size_t i) { return "/Scene/O[" + std::to_string(i + 1) + "]/L[1]"; };
  // For each name, the indices in `a` not yet matched, in order. Take a = (5,0), (5,1), (6,0) and
  // b = (6,0), (5,1): the first of `b` takes index 2 and is equal, the second takes index 0 and
  // its colour differs, giving "changed /Scene/O[1]/L[1] /Scene/O[2]/L[1]"; index 1 is left over
  // and gives "removed /Scene/O[2]/L[1] ".
  std::map<int, std::deque<std::size_t>> waiting;
  for (std::size_t i = 0; i < a.size(); ++i) {
    waiting[a[i].first].push_back(i);
  }
  std::vector<bool> matched(a.size(), false);
  std::vector<std::string> lines;
  for (std::size_t j = 0; j < b.size(); ++j) {
    // A name that `a` lacks gets an empty queue here, so it takes the same way as a name whose
    // objects in `a` are all used up: both are additions.
    std::deque<std::size_t>& same = waiting[b[j].first];
    if (same.empty()) {
      lines.push_back("added  " + path(j));
      continue;
    }
    const std::size_t i = same.front();
    same.pop_front();
    matched[i] = true;
    if (a[i].second != b[j].second) {
      lines.push_back("changed " + path(i) + " " + path(j));
    }
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!matched[i]) {
      // The blank at the end stands for the empty second path, as Describe writes it; the two
      // blanks after "added" stand for the empty first one.
      lines.push_back("removed " + path(i) + " ");
    }
  }
  return lines;
}

TEST(SceneDiff, RandomEditsMatchAsTheRuleSays) {
  // A fixed seed, so that a failing round comes back when the same build runs again.
  std::mt19937 random(7);
  // Gives 0 to n - 1, so n must not be 0, where n - 1 would wrap round. The list `b` starts with
  // 3000 entries and 200 edits take out one each at most, so it cannot run empty.
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 12; ++round) {
    Model a;
    for (int i = 0; i < 3000; ++i) {
      // Even rounds draw from 1000 names, about 3 objects to a name; odd rounds draw from 50,
      // about 60 to a name, which puts the weight on matching the n-th with the n-th.
      a.emplace_back(static_cast<int>(below(round % 2 == 0 ? 1000 : 50)),
                     static_cast<int>(below(3)));
    }
    Model b = a;
    // Moves near and far, removals, additions and changed colours; round 11 shuffles all.
    for (int edit = 0; edit < 200; ++edit) {
      const std::size_t at = below(b.size());
      switch (below(4)) {
      case 0: {
        const auto moved = b[at];
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
        // `to` is an index into the list after the removal. One edit in ten may move anywhere; the
        // others move 0 to 39 places on, held to the size of the list, where an insertion appends.
        const std::size_t to =
            edit % 10 == 0 ? below(b.size()) : std::min(b.size(), at + below(40));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), moved);
        break;
      }
      case 1:
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 2:
        // Names from 1000 to 1099 do not occur in `a`, so these objects have nothing to match.
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at),
                 {static_cast<int>(1000 + below(100)), 0});
        break;
      default:
        // Steps 0, 1, 2 and back to 0, so one edit does change the colour, but three on the same
        // object cancel out.
        b[at].second = (b[at].second + 1) % 3;
      }
    }
    if (round == 11) {
      std::shuffle(b.begin(), b.end(), random);
    }
    std::vector<std::string> got;
    // Cuts each text before its object name, as Expected gives only the kind of change and the
    // paths. All objects here are named, so " [" is found in each text, and the steps such as
    // "O[1]" have no blank before the bracket. A removed text has two blanks there and keeps one,
    // just as Expected writes it.
    for (const std::string& line : Describe(Compare(SceneOf(a), SceneOf(b)).changes)) {
      got.push_back(line.substr(0, line.find(" [")));
    }
    EXPECT_EQ(got, Expected(a, b)) << "round " << round;
  }
}

} // namespace
