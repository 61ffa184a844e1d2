// SPDX-License-Identifier: MIT
// The scene reader: the attribute elements it finds, their places, ends, owners and paths, the
// elements it passes over, and where a text stops being XML.
#include "VEKSceneReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Seen {
  VEKAttributeKind kind;
  std::uint64_t offset;
  std::uint64_t end;
  std::string owner;
  std::string path;
  bool nested;
  std::uint64_t line;
  std::uint64_t column;
};

const char XSI_S[] = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

std::string InScene(const std::string& body) {
  return std::string("<Scene ") + XSI_S + ">\n" + body + "\n</Scene>\n";
}

std::vector<Seen> ReadAll(const std::string& text, bool paths = true) {
  VEKSceneReader reader;
  reader.SetPaths(paths);
  EXPECT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
  std::vector<Seen> seen;
  VEKSceneElement element;
  while (reader.Next(element)) {
    seen.push_back({element.kind, element.place.offset, element.end, element.owner, element.path,
                    element.nested, element.place.line, element.place.column});
  }
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded) << reader.Message();
  return seen;
}

TEST(SceneReader, PlacesSpanEachElementExactly) {
  const std::string text = "<Scene xmlns:xsi='x'>\r\n <Object name='a'>"
                           "<L xsi:type='LineAttributes' lineType='dashed'><Color red='1'/></L>"
                           "<PointAttributes symbol='dot'/></Object>\n"
                           "<Object><G xsi:type=\"GeneralAttributes\" ></G ></Object></Scene>";
  const std::vector<Seen> seen = ReadAll(text);
  ASSERT_EQ(seen.size(), 3u);
  const char* const spans[] = {
      "<L xsi:type='LineAttributes' lineType='dashed'><Color red='1'/></L>",
      "<PointAttributes symbol='dot'/>", "<G xsi:type=\"GeneralAttributes\" ></G >"};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(text.substr(seen[i].offset, seen[i].end - seen[i].offset), spans[i]);
  }
  EXPECT_EQ(seen[0].owner, "a");
  EXPECT_EQ(seen[1].owner, "a");
  EXPECT_EQ(seen[2].owner, "");
  EXPECT_EQ(seen[0].path, "/Scene/Object[1]/L[1]");
  EXPECT_EQ(seen[1].path, "/Scene/Object[1]/PointAttributes[1]");
  EXPECT_EQ(seen[2].path, "/Scene/Object[2]/G[1]");
  for (const Seen& s : ReadAll(text, false)) {
    EXPECT_EQ(s.path, "");
  }
}

TEST(SceneReader, AnElementFromAnEntitySpansItsReference) {
  const std::string text = "<!DOCTYPE Scene [<!ENTITY p '<PointAttributes symbol=\"dot\"/>'>]>"
                           "<Scene><O>&p;</O></Scene>";
  const std::vector<Seen> seen = ReadAll(text);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(text.substr(seen[0].offset, seen[0].end - seen[0].offset), "&p;");
}

TEST(SceneReader, NestedElementsComeInDocumentOrder) {
  const std::string text = "<Scene><O name='o'><G xsi:type='GeneralAttributes'>"
                           "<I name='i'><PointAttributes/></I><PointAttributes/></G></O></Scene>";
  const std::vector<Seen> seen = ReadAll(text);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].nested);
  EXPECT_TRUE(seen[1].nested);
  EXPECT_EQ(seen[1].path, "/Scene/O[1]/G[1]/I[1]/PointAttributes[1]");
  EXPECT_EQ(seen[1].owner, "i");
  EXPECT_EQ(seen[2].path, "/Scene/O[1]/G[1]/PointAttributes[1]");
  EXPECT_EQ(seen[2].owner, "o");
  EXPECT_EQ(seen[1].end, seen[0].end);
}

TEST(SceneReader, FindsTypedElementsByTypeAndPointsByTagName) {
  const std::vector<Seen> seen = ReadAll(
      InScene("<Object>\n"
              "  <Look xsi:type=\"LineAttributes\"/><Look xsi:type=\"SurfaceAttributes\"/>\n"
              "  <PointAttributes/><Point symbol=\"star\"/>\n"
              "  <Mesh xsi:type=\"MeshAttributes\"/><GeneralAttributes/>\n"
              "</Object>\n"
              "<Object><Object><State xsi:type=\"GeneralAttributes\"/></Object></Object>\n"
              "<PointAttributes xsi:type=\"GeneralAttributes\"/>"));
  struct Expected {
    const char* path;
    VEKAttributeKind kind;
    std::uint64_t line;
    std::uint64_t column;
  };
  const Expected expected[] = {
      {"/Scene/Object[1]/Look[1]", VEKAttributeKind::Line, 3, 3},
      {"/Scene/Object[1]/Look[2]", VEKAttributeKind::Surface, 3, 36},
      {"/Scene/Object[1]/PointAttributes[1]", VEKAttributeKind::Point, 4, 3},
      {"/Scene/Object[2]/Object[1]/State[1]", VEKAttributeKind::General, 7, 17},
      {"/Scene/PointAttributes[1]", VEKAttributeKind::General, 8, 1},
  };
  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(seen[i].path, expected[i].path);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].line, expected[i].line);
    EXPECT_EQ(seen[i].column, expected[i].column);
  }
}

TEST(SceneReader, ParseErrorsGiveLineAndColumn) {
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"", "line 1, column 1"},
      {"not XML at all", "line 1, column 1"},
      {"<Scene>\n  <Object>\n    <Color red=\"1\"", "line 3, column 5"},
      {"<Scene>\n  <Object>\n</Scene>", "line 3, column 1"},
      {"<Scene>\n  <é a=\"1\" b=>", "line 2, column 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VEKSceneReader reader;
    ASSERT_EQ(reader.OpenText("t.xml", c.text), VEKSceneStatus::Loaded);
    VEKSceneElement element;
    while (reader.Next(element)) {
    }
    EXPECT_EQ(reader.Status(), VEKSceneStatus::NotXml);
    EXPECT_NE(reader.Message().find(std::string("t.xml: not well-formed XML at ") + c.where),
              std::string::npos)
        << reader.Message();
  }
}

TEST(SceneReader, AGzipFileIsRefusedWithAWordToDecompressIt) {
  const std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xb3\x09\x4e", 13);
  char pattern[] = "/tmp/vek_scene_gzip.XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, gzip.data(), gzip.size()), static_cast<ssize_t>(gzip.size()));
  close(fd);
  const std::string path = pattern;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], gzip.data(), gzip.size()), static_cast<ssize_t>(gzip.size()));
  close(ends[1]);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::FILE* piped = fdopen(ends[0], "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(piped, nullptr);
  struct Case {
    const char* source;
    std::function<VEKSceneStatus(VEKSceneReader&)> open;
    std::string hint;
  };
  const Case cases[] = {
      {"text", [&](VEKSceneReader& r) { return r.OpenText("t.xml.gz", gzip); },
       "gunzip -k t.xml.gz"},
      {"path", [&](VEKSceneReader& r) { return r.Open(path); }, "gunzip -k " + path},
      {"file", [&](VEKSceneReader& r) { return r.OpenStream(file, "-"); }, "gunzip -c"},
      {"pipe", [&](VEKSceneReader& r) { return r.OpenStream(piped, "-"); }, "gunzip -c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    VEKSceneReader reader;
    ASSERT_EQ(c.open(reader), VEKSceneStatus::Loaded);
    VEKSceneElement element;
    EXPECT_FALSE(reader.Next(element));
    EXPECT_EQ(reader.Status(), VEKSceneStatus::NotXml);
    EXPECT_NE(reader.Message().find("gzip-compressed, not XML text: decompress it first, for "
                                    "example with " +
                                    c.hint),
              std::string::npos)
        << reader.Message();
    EXPECT_EQ(reader.ErrorCode(), VEKXmlError::ENCODING);
  }
  std::fclose(file);
  std::fclose(piped);
  std::remove(path.c_str());
  // Text that fails later keeps the parser's own message.
  VEKSceneReader reader;
  ASSERT_EQ(reader.OpenText("t.xml", "<Scene>\x1f</Scene>"), VEKSceneStatus::Loaded);
  VEKSceneElement element;
  EXPECT_FALSE(reader.Next(element));
  EXPECT_EQ(reader.Message().find("gzip"), std::string::npos) << reader.Message();
  EXPECT_EQ(reader.ErrorCode(), VEKXmlError::CHARACTER);
}

TEST(SceneReader, TheTickerRunsThroughAStretchWithoutAttributeElements) {
  std::string text = "<Scene>";
  for (int i = 0; i < 20000; ++i) {
    text += "<Object name=\"o\"/>";
  }
  text += "</Scene>";
  VEKSceneReader reader;
  reader.SetChunkSize(4096);
  ASSERT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
  struct Ticks {
    VEKSceneReader* reader;
    std::vector<std::uint64_t> read;
  } ticks{&reader, {}};
  reader.SetTicker(
      [](void* context) {
        auto& seen = *static_cast<Ticks*>(context);
        seen.read.push_back(seen.reader->BytesRead());
      },
      &ticks);
  VEKSceneElement element;
  EXPECT_FALSE(reader.Next(element));
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded);
  // Every few thousand start tags, each further into the text than the one before.
  ASSERT_GE(ticks.read.size(), 4u);
  EXPECT_TRUE(std::is_sorted(ticks.read.begin(), ticks.read.end()));
  EXPECT_LT(ticks.read.front(), ticks.read.back());
  EXPECT_LT(ticks.read.back(), text.size());
}

// `steps` as a path, shortened as the reader shortens one past its bound.
std::string Shortened(const std::vector<std::string>& steps) {
  std::string path;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps.size() > VEKSceneReader::MAX_PATH_STEPS_S && i == VEKSceneReader::PATH_HEAD_STEPS_S) {
      const std::size_t left = steps.size() - VEKSceneReader::MAX_PATH_STEPS_S + 1;
      path += "/..." + std::to_string(left);
      i += left;
    }
    path += "/" + steps[i];
  }
  return path;
}

TEST(SceneReader, DeepNestingCostsTimeAndMemoryInItsDepth) {
  // Paths kept whole for every open level would take the square of the depth; 200,000 levels
  // would then need some 10^11 bytes. Inside a reported element as outside it.
  const int depth = 200000;
  std::string levels;
  for (int i = 0; i < depth; ++i) {
    levels += "<E>";
  }
  std::string ends;
  for (int i = 0; i < depth; ++i) {
    ends += "</E>";
  }
  const std::string line = "<L xsi:type=\"LineAttributes\" name=\"deep\"/>";
  const std::vector<Seen> seen = ReadAll(InScene(
      levels + line + ends + "<G xsi:type=\"GeneralAttributes\">" + levels + line + ends + "</G>"));
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i : {0, 2}) {
    std::vector<std::string> steps{"Scene"};
    if (i == 2) {
      steps.push_back("G[1]");
    }
    steps.resize(steps.size() + depth, "E[1]");
    steps.push_back("L[1]");
    EXPECT_EQ(seen[i].path, Shortened(steps));
    EXPECT_EQ(seen[i].owner, "deep");
  }
}

// A path of more steps than the bound keeps its first and last steps around one that counts
// those left out: at the bound and past it, for elements handed out, found inside one and
// skipped, with indexes in the kept steps and in those left out.
TEST(SceneReader, PathsPastTheBoundKeepTheirFirstAndLastSteps) {
  const std::size_t bound = VEKSceneReader::MAX_PATH_STEPS_S;
  for (const std::size_t depth : {bound - 3, bound - 2, bound - 1, bound + 5}) {
    // Levels named by their depth, each after a sibling of its name at every third one.
    std::string body;
    std::vector<std::string> steps{"Scene"};
    for (std::size_t i = 1; i <= depth; ++i) {
      const std::string tag = "T" + std::to_string(i);
      const bool second = i % 3 == 0;
      body += (second ? "<" + tag + "/>" : std::string()) + "<" + tag + ">";
      steps.push_back(tag + (second ? "[2]" : "[1]"));
    }
    body += "<L xsi:type=\"LineAttributes\"><PointAttributes/></L>"
            "<M xsi:type=\"MeshAttributes\"/>";
    for (std::size_t i = depth; i >= 1; --i) {
      body += "</T" + std::to_string(i) + ">";
    }
    VEKSceneReader reader;
    reader.SetPaths(true);
    ASSERT_EQ(reader.OpenText("t.xml", InScene(body)), VEKSceneStatus::Loaded);
    VEKSceneElement element;
    std::vector<std::string> paths;
    while (reader.Next(element)) {
      paths.push_back(element.path);
    }
    ASSERT_EQ(reader.Skipped().size(), 1u);
    paths.push_back(reader.Skipped()[0].path);
    std::vector<std::string> line = steps, point = steps, mesh = steps;
    line.push_back("L[1]");
    point.push_back("L[1]");
    point.push_back("PointAttributes[1]");
    mesh.push_back("M[1]");
    const std::vector<std::string> expected{Shortened(line), Shortened(point), Shortened(mesh)};
    EXPECT_EQ(paths, expected) << depth;
    for (const std::string& path : paths) {
      EXPECT_LE(static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')), bound);
    }
  }
  // The form itself, once written out: 70 levels and the line make 72 steps, 9 left out.
  std::vector<std::string> steps{"Scene"};
  for (int i = 1; i <= 70; ++i) {
    steps.push_back("T" + std::to_string(i) + "[1]");
  }
  steps.push_back("L[1]");
  const std::string path = Shortened(steps);
  EXPECT_NE(path.find("/T31[1]/...9/T41[1]/"), std::string::npos) << path;
  EXPECT_EQ(path.rfind("/T70[1]/L[1]"), path.size() - 12);
}

// A scene that names an external document type may use entities declared there: the reader
// reads past them, and says which and where, across every element it hands out.
TEST(SceneReader, SkippedEntityReferencesAreCollectedWithTheirPlaces) {
  VEKSceneReader reader;
  const std::string text =
      "<!DOCTYPE Scene SYSTEM \"scene.dtd\">\n" +
      InScene("<Object name=\"a&part;\"><G xsi:type=\"GeneralAttributes\"/></Object>\n"
              "<Object>&note;<G xsi:type=\"GeneralAttributes\" show=\"0\"/></Object>");
  ASSERT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
  VEKSceneElement element;
  int elements = 0;
  while (reader.Next(element)) {
    ++elements;
  }
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded) << reader.Message();
  EXPECT_EQ(elements, 2);
  EXPECT_EQ(reader.ErrorCode(), VEKXmlError::NONE);
  ASSERT_EQ(reader.SkippedEntityCount(), 2u);
  ASSERT_EQ(reader.SkippedEntities().size(), 2u);
  EXPECT_EQ(std::string(reader.SkippedEntities()[0].name.ToUtf8()), "part");
  EXPECT_EQ(reader.SkippedEntities()[0].place.line, 3u);
  EXPECT_EQ(reader.SkippedEntities()[0].place.column, 16u);
  EXPECT_EQ(std::string(reader.SkippedEntities()[1].name.ToUtf8()), "note");
  EXPECT_EQ(reader.SkippedEntities()[1].place.line, 4u);

  ASSERT_EQ(reader.OpenText("u.xml", InScene("<Object></Obj>")), VEKSceneStatus::Loaded);
  EXPECT_FALSE(reader.Next(element));
  EXPECT_EQ(reader.Status(), VEKSceneStatus::NotXml);
  EXPECT_EQ(reader.ErrorCode(), VEKXmlError::TAG_MISMATCH);
  EXPECT_EQ(reader.SkippedEntityCount(), 0u);
}

// Elements skipped for their type cost the reader no memory in their number: it keeps the first
// few since the last Next, or hands every one to a handler as it meets it.
TEST(SceneReader, SkippedElementsAreKeptBoundedOrHandedOver) {
  const std::size_t many = 3 * VEKSceneReader::MAX_SKIPPED_KEPT_S;
  std::string body;
  for (std::size_t i = 0; i < many; ++i) {
    body += "<M xsi:type=\"MeshAttributes\"/>\n";
  }
  for (const bool handed : {false, true}) {
    VEKSceneReader reader;
    ASSERT_EQ(reader.OpenText("t.xml", InScene(body)), VEKSceneStatus::Loaded);
    std::vector<std::uint64_t> lines;
    if (handed) {
      reader.SetSkipHandler(
          [](void* context, VEKSkippedElement& element) {
            static_cast<std::vector<std::uint64_t>*>(context)->push_back(element.place.line);
          },
          &lines);
    }
    VEKSceneElement element;
    EXPECT_FALSE(reader.Next(element));
    EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded);
    EXPECT_EQ(reader.SkippedCount(), many);
    EXPECT_EQ(reader.Skipped().size(), handed ? 0 : VEKSceneReader::MAX_SKIPPED_KEPT_S);
    ASSERT_EQ(lines.size(), handed ? many : 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], i + 2);
    }
  }
}

// Paths count siblings by name whatever their kinds: few (a list) or many (an index by name),
// a kind met again after many others, and a level reused for the next element.
// Owners' names are given unless the caller says it has no use for them.
TEST(SceneReader, OwnersAreGivenUnlessNotWanted) {
  const std::string text =
      InScene("<Object name=\"plate\"><G xsi:type=\"GeneralAttributes\"/>"
              "<G xsi:type=\"GeneralAttributes\"><G xsi:type=\"GeneralAttributes\"/>"
              "</G></Object>");
  std::vector<std::size_t> steps[2];
  for (const bool wanted : {true, false}) {
    VEKSceneReader reader;
    reader.SetOwners(wanted);
    ASSERT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
    VEKSceneElement element;
    while (reader.Next(element)) {
      EXPECT_EQ(element.owner, wanted ? "plate" : "");
      steps[wanted ? 1 : 0].push_back(element.ownerSteps);
    }
  }
  EXPECT_EQ(steps[1].size(), 3u);
  EXPECT_EQ(steps[0], steps[1]); // where the owner stands is said either way
}

// Between the rounds of the first object, elements of 40,000 names never met again: the stream
// reader forgets names meanwhile, and the counts of the kinds met before still hold.
TEST(SceneReader, PathsCountSiblingsOfManyNames) {
  std::string body;
  std::vector<std::string> expected;
  for (int group = 1; group <= 2; ++group) {
    body += "<Object>";
    for (int round = 1; round <= 3; ++round) {
      for (int filler = 0; group == 1 && round > 1 && filler < 20000; ++filler) {
        body += "<f" + std::to_string(round) + "_" + std::to_string(filler) + "/>";
      }
      for (int kind = 0; kind < 100; ++kind) {
        const std::string name = "e" + std::to_string(kind);
        body += "<" + name + " xsi:type=\"GeneralAttributes\"/>";
        expected.push_back("/Scene/Object[" + std::to_string(group) + "]/" + name + "[" +
                           std::to_string(round) + "]");
      }
    }
    body += "</Object>";
  }
  std::vector<std::string> paths;
  for (const Seen& seen : ReadAll(InScene(body))) {
    paths.push_back(seen.path);
  }
  EXPECT_EQ(paths, expected);
}

// A scene written an element at a time, with the paths of its attribute elements and skipped
// elements, each formatted from its own steps.
class PathScene {
public:
  enum What { PLAIN, TYPED, UNKNOWN_TYPE, NAMED };

  PathScene() : text_(std::string("<Scene ") + XSI_S + ">") {}

  std::size_t Depth() const { return open_.size(); } // the open elements, the root's among them
  void Open(const std::string& tag, What what) {
    steps_.push_back(tag + "[" + std::to_string(++open_.back().counts[tag]) + "]");
    text_ += "<" + tag;
    if (what == TYPED) {
      text_ += " xsi:type=\"GeneralAttributes\"";
    } else if (what == UNKNOWN_TYPE) {
      text_ += " xsi:type=\"NoType\"";
    } else if (what == NAMED) {
      text_ += " name=\"n" + std::to_string(steps_.size()) + "\"";
    }
    text_ += ">";
    // The point tag makes an attribute element whatever its type says.
    if (what == TYPED || tag == "PointAttributes") {
      elements_.push_back(Shortened(steps_));
    } else if (what == UNKNOWN_TYPE) {
      skipped_.push_back(Shortened(steps_));
    }
    open_.push_back({tag, {}});
  }
  void Close() {
    text_ += "</" + open_.back().tag + ">";
    open_.pop_back();
    steps_.pop_back();
  }
  // Elements of `count` names met once, empty, in the deepest open one.
  void AddOnce(int count) {
    for (int i = 0; i < count; ++i) {
      text_ += "<once" + std::to_string(i) + "/>";
      ++open_.back().counts["once" + std::to_string(i)];
    }
  }

  // The paths the reader gives for the whole scene, read `chunk` bytes at a time, as formatted.
  void ExpectPaths(std::size_t chunk) {
    while (open_.size() > 1) {
      Close();
    }
    VEKSceneReader reader;
    reader.SetPaths(true);
    reader.SetChunkSize(chunk);
    std::vector<std::string> skipped;
    reader.SetSkipHandler(
        [](void* context, VEKSkippedElement& element) {
          static_cast<std::vector<std::string>*>(context)->push_back(element.path);
        },
        &skipped);
    ASSERT_EQ(reader.OpenText("t.xml", text_ + "</Scene>"), VEKSceneStatus::Loaded);
    VEKSceneElement element;
    std::vector<std::string> paths;
    while (reader.Next(element)) {
      paths.push_back(element.path);
    }
    EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded) << reader.Message();
    EXPECT_FALSE(elements_.empty());
    ExpectSame(paths, elements_);
    ExpectSame(skipped, skipped_);
  }

private:
  // The first of `paths` that differs from `expected`, shown alone: the lists are long.
  static void ExpectSame(const std::vector<std::string>& paths,
                         const std::vector<std::string>& expected) {
    EXPECT_EQ(paths.size(), expected.size());
    const auto differ = std::mismatch(paths.begin(), paths.end(), expected.begin(), expected.end());
    if (differ.first != paths.end() && differ.second != expected.end()) {
      ADD_FAILURE() << "path " << differ.first - paths.begin() << ":\n  " << *differ.first
                    << "\nnot\n  " << *differ.second;
    }
  }

  struct Level {
    std::string tag;
    std::map<std::string, int> counts;
  };
  std::string text_;
  std::vector<Level> open_{{"Scene", {}}};
  std::vector<std::string> steps_{"Scene"};
  std::vector<std::string> elements_;
  std::vector<std::string> skipped_;
};

// The paths of random scenes, their elements handed out, found inside others and skipped, as
// formatted from scratch. The open levels go down to a target depth and wander around it, the
// targets near the bound of a path's steps and near the first steps a longer path keeps among
// them; tags come from `kinds` names, so that many kinds under one parent are found by name; in
// one scene tens of thousands of names met once, which the stream reader forgets.
TEST(SceneReader, PathsOfRandomScenesAreTheirStepsFormattedAnew) {
  for (const int kinds : {2, 40}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", kinds " + std::to_string(kinds));
      std::mt19937 random(seed);
      const auto below = [&random](int n) { return static_cast<int>(random() % n); };
      const int targets[] = {2, 5, 31, 33, 62, 63, 64, 65, 66, 70, 97};
      bool forgot = seed != 1;
      PathScene scene;
      for (int round = 0; round < 40; ++round) {
        const int target = targets[below(11)];
        // Half the rounds go down to their target through plain elements alone, so that a path
        // below it finds the levels formatted no deeper than the last one met again.
        const bool plainDescent = below(2) == 0;
        for (int op = 0; op < 160; ++op) {
          const int depth = static_cast<int>(scene.Depth());
          if (depth > 1 && (depth > target + 2 || (depth >= target - 2 && below(2) == 0))) {
            scene.Close();
            continue;
          }
          if (!forgot && depth > 10 && below(4) == 0) {
            scene.AddOnce(20000);
            forgot = true;
          }
          const bool plain = plainDescent && depth < target - 2;
          const int pick = below(plain ? kinds : kinds + 1);
          const auto what = static_cast<PathScene::What>(plain ? 0 : below(6) % 4);
          scene.Open(pick == kinds ? "PointAttributes" : "k" + std::to_string(pick), what);
        }
        while (round % 6 == 5 && scene.Depth() > 1) {
          scene.Close();
        }
      }
      scene.ExpectPaths(seed == 2 ? 7 : 4096);
    }
  }
}

// Every level of a deep path met again by a sibling, below which plain levels go down to an
// attribute element: the path of each, short or past the bound, has the sibling's step and the
// steps below it formatted anew.
TEST(SceneReader, PathsBelowALevelMetAgainHaveItsNewStep) {
  for (const std::size_t bottom : {std::size_t{60}, std::size_t{64}, std::size_t{70}}) {
    SCOPED_TRACE("bottom " + std::to_string(bottom));
    PathScene scene;
    for (std::size_t level = bottom - 1; level >= 1; --level) {
      while (scene.Depth() > level) {
        scene.Close();
      }
      while (scene.Depth() < bottom) {
        scene.Open("E", PathScene::PLAIN);
      }
      scene.Open("L", PathScene::TYPED);
    }
    scene.ExpectPaths(4096);
  }
}

// The steps of the open levels are formatted once for all the paths below them: siblings each
// add their own step, and past the bound the first steps are kept while the last are formatted.
TEST(SceneReader, PathsTakeTheStepsOfTheirAncestorsFormattedOnce) {
  struct Case {
    std::size_t depth; // of the siblings, the root's 0
    std::size_t formatted;
  };
  const std::size_t head = VEKSceneReader::PATH_HEAD_STEPS_S;
  const std::size_t tail = VEKSceneReader::PATH_TAIL_STEPS_S;
  const std::size_t siblings = 50;
  const Case cases[] = {{5, 5 + siblings}, {62, 62 + siblings}, {100, head + siblings * tail}};
  for (const Case& c : cases) {
    std::string body;
    for (std::size_t i = 1; i < c.depth; ++i) {
      body += "<E>";
    }
    for (std::size_t i = 0; i < siblings; ++i) {
      body += i % 2 == 0 ? "<G xsi:type=\"GeneralAttributes\"/>" : "<PointAttributes/>";
    }
    for (std::size_t i = 1; i < c.depth; ++i) {
      body += "</E>";
    }
    VEKSceneReader reader;
    reader.SetPaths(true);
    ASSERT_EQ(reader.OpenText("t.xml", InScene(body)), VEKSceneStatus::Loaded);
    VEKSceneElement element;
    std::size_t count = 0;
    while (reader.Next(element)) {
      ++count;
    }
    EXPECT_EQ(count, siblings);
    EXPECT_EQ(reader.PathStepsFormatted(), c.formatted) << c.depth;
  }
}

TEST(SceneReader, ElementsOfUnknownTypeAreSkippedCountedAndNearMissesNamed) {
  VEKSceneReader reader;
  reader.SetPaths(true);
  ASSERT_EQ(
      reader.OpenText(
          "t.xml", InScene("<Object name=\"plate\">\n"
                           "  <L xsi:type=\"lineattributes\"/><Mesh xsi:type=\"MeshAttributes\"/>\n"
                           "  <pointattributes/><Other/>\n"
                           "  <Object><G xsi:type=\"GeneralAttributes\"/></Object>\n"
                           "</Object>")),
      VEKSceneStatus::Loaded);
  std::string skipped;
  const auto note = [&skipped](const std::vector<VEKSkippedElement>& elements) {
    for (const VEKSkippedElement& element : elements) {
      skipped += std::to_string(element.place.line) + ":" + std::to_string(element.place.column) +
                 " " + element.path + " " + element.why + "\n";
    }
  };
  VEKSceneElement element;
  ASSERT_TRUE(reader.Next(element));
  EXPECT_EQ(element.owner, "plate");
  EXPECT_EQ(element.path, "/Scene/Object[1]/Object[1]/G[1]");
  note(reader.Skipped());
  EXPECT_FALSE(reader.Next(element));
  note(reader.Skipped());
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded);
  EXPECT_EQ(reader.SkippedCount(), 3u);
  EXPECT_EQ(skipped, "3:3 /Scene/Object[1]/L[1] xsi:type \"lineattributes\" is no attribute type; "
                     "did you mean \"LineAttributes\"?\n"
                     "3:33 /Scene/Object[1]/Mesh[1] xsi:type \"MeshAttributes\" is no attribute "
                     "type\n"
                     "4:3 /Scene/Object[1]/pointattributes[1] <pointattributes> is no attribute "
                     "element; did you mean <PointAttributes>?\n");
}

// A type attribute marks an element whatever its value, an empty one too: at the top and inside
// an attribute element, beside children with other attributes or none.
TEST(SceneReader, AnEmptyTypeIsStillATypeAttribute) {
  VEKSceneReader reader;
  reader.SetPaths(true);
  ASSERT_EQ(reader.OpenText("t.xml", InScene("<E xsi:type=\"\"/>"
                                             "<L xsi:type=\"LineAttributes\"><Color red=\"1\"/>"
                                             "<N type=\"\" xsi:type=\"\"/><Color/></L>")),
            VEKSceneStatus::Loaded);
  std::string skipped;
  VEKSceneElement element;
  while (reader.Next(element)) {
    EXPECT_EQ(element.path, "/Scene/L[1]");
    for (const VEKSkippedElement& one : reader.Skipped()) {
      skipped += one.path + " " + one.why + "\n";
    }
  }
  for (const VEKSkippedElement& one : reader.Skipped()) {
    skipped += one.path + " " + one.why + "\n";
  }
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded);
  EXPECT_EQ(skipped, "/Scene/E[1] xsi:type \"\" is no attribute type\n"
                     "/Scene/L[1]/N[1] xsi:type \"\" is no attribute type\n");
}

} // namespace
