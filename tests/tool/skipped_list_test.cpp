// SPDX-License-Identifier: MIT
// The list of elements skipped for their type: what it gives back is what formatting them all
// at once gives, whether it stays in memory or goes through its temporary file.
#include "VEKToolDump.h"
#include "VEKToolSkipped.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<VEKSkippedElement> Elements(std::size_t from, std::size_t count) {
  std::vector<VEKSkippedElement> elements;
  for (std::size_t i = from; i < from + count; ++i) {
    VEKSkippedElement element;
    element.place.line = i + 2;
    element.place.column = 3;
    element.path = "/Scene/Mesh[" + std::to_string(i + 1) + "]";
    element.why = "xsi:type \"MeshAttributes\" is no attribute type";
    elements.push_back(element);
  }
  return elements;
}

TEST(SkippedList, GivesBackTheLinesInOrderFromMemoryOrItsFile) {
  for (const bool json : {false, true}) {
    std::vector<VEKSkippedElement> all;
    // Nothing kept in memory, a window a few lines long, and one that holds everything.
    for (const std::size_t window : {std::size_t{0}, std::size_t{300}, std::size_t{1} << 24}) {
      SCOPED_TRACE(std::to_string(window) + (json ? " json" : " text"));
      VEKSkippedList list("t.xml", json, window);
      all.clear();
      for (std::size_t batch = 0; batch < 50; ++batch) {
        const std::vector<VEKSkippedElement> elements = Elements(all.size(), batch % 4);
        list.Add(elements);
        all.insert(all.end(), elements.begin(), elements.end());
      }
      EXPECT_EQ(list.Count(), all.size());
      std::string given;
      std::size_t pieces = 0;
      ASSERT_TRUE(list.Drain("summary\n", [&](const std::string& piece) {
        given += piece;
        ++pieces;
        return true;
      }));
      const std::string expected =
          (json ? VEKSkippedJson("t.xml", all) : VEKSkippedText(all)) + "summary\n";
      EXPECT_EQ(given, expected);
      // The small windows read their lines back from the file, a piece at a time.
      EXPECT_EQ(pieces > 1, window < expected.size());
    }
  }
}

TEST(SkippedList, AWriteThatFailsStopsTheDrain) {
  VEKSkippedList list("t.xml", false, 0);
  list.Add(Elements(0, 100));
  int calls = 0;
  EXPECT_FALSE(list.Drain("", [&calls](const std::string&) { return ++calls > 1 && false; }));
  EXPECT_EQ(calls, 1);
}

} // namespace
