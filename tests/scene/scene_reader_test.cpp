// SPDX-License-Identifier: MIT
// The scene reader: places, ends, owners and paths of the attribute elements it hands out.
#include "VEKSceneReader.h"

#include <gtest/gtest.h>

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
};

std::vector<Seen> ReadAll(const std::string& text, bool paths = true) {
  VEKSceneReader reader;
  reader.SetPaths(paths);
  EXPECT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
  std::vector<Seen> seen;
  VEKSceneElement element;
  while (reader.Next(element)) {
    seen.push_back({element.kind, element.place.offset, element.end, element.owner, element.path,
                    element.nested});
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

} // namespace
