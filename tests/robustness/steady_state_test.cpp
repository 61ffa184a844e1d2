// SPDX-License-Identifier: MIT
// Reading a scene, and editing one where nothing changes, allocate nothing per element once
// warmed up: the blocks handed out for a scene of 4,000 objects are those for one of 1,000,
// give or take a few, with paths and without. (An element written anew makes its new text.)
#include "VEKCountingAllocator.h"
#include "VEKSceneEditor.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Scene(int objects) {
  std::string text = "<?xml version=\"1.0\"?>\n<Scene xmlns:xsi=\"x\" name=\"scene\">\n";
  const char* const kinds[] = {
      "<G xsi:type=\"GeneralAttributes\" visible=\"true\" selectable=\"false\"/>",
      "<S xsi:type=\"SurfaceAttributes\"><Color red=\"1\" green=\"2\" blue=\"3\" "
      "alpha=\"4\"/></S>",
      "<LineAttributes xsi:type=\"LineAttributes\" lineType=\"dashed\" thickness=\"0.35\">"
      "<Color red=\"200\" green=\"40\" blue=\"10\"/></LineAttributes>",
      "<PointAttributes symbol=\"star\"><Color red=\"5\" green=\"6\" blue=\"7\"/>"
      "</PointAttributes>"};
  for (int i = 0; i < objects; ++i) {
    text += "  <Object name=\"object " + std::to_string(i) + "\">" + kinds[i % 4] +
            "<Vertices>0 0 0 1 1 1</Vertices></Object>\n";
  }
  return text + "</Scene>\n";
}

// The blocks handed out while reading `text` whole.
std::size_t BlocksToRead(const std::string& text, bool paths) {
  VEKSceneReader reader;
  reader.SetPaths(paths);
  const std::size_t before = VEKHeapBlocksHandedOut();
  EXPECT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
  VEKSceneElement element;
  std::size_t read = 0;
  while (reader.Next(element)) {
    read += SUCCEEDED(VEKReadElement(element.kind, *element.element).result) ? 1 : 0;
  }
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded);
  EXPECT_GT(read, 0u);
  return VEKHeapBlocksHandedOut() - before;
}

// The blocks handed out while editing `text` whole, with a callback that looks at every
// element and changes none.
std::size_t BlocksToEdit(const std::string& text, std::string& out) {
  VEKSceneEditor editor;
  out.reserve(text.size() * 2);
  std::size_t lines = 0;
  const std::size_t before = VEKHeapBlocksHandedOut();
  const VEKSceneEditOutcome outcome = editor.EditText(
      "t.xml", text, &out,
      [&lines](const VEKSceneElement& element, const VEKReadout&, VEKVisPropertiesValues&) {
        lines += element.kind == VEKAttributeKind::Line ? 1 : 0;
      });
  EXPECT_EQ(outcome.status, VEKSceneEditStatus::Done) << outcome.message;
  EXPECT_EQ(out, text);
  EXPECT_GT(lines, 0u);
  return VEKHeapBlocksHandedOut() - before;
}

// Room for what the first elements make once (levels, buffers, texts that grow to size).
constexpr std::size_t WARM_UP_S = 64;

TEST(SteadyState, TheSceneReaderAllocatesNothingPerElement) {
  const std::string small = Scene(1000);
  const std::string large = Scene(4000);
  for (const bool paths : {false, true}) {
    SCOPED_TRACE(paths ? "paths" : "no paths");
    const std::size_t few = BlocksToRead(small, paths);
    const std::size_t many = BlocksToRead(large, paths);
    EXPECT_LE(many, few + WARM_UP_S) << few << " blocks for 1,000 objects";
  }
}

TEST(SteadyState, AnEditThatChangesNothingAllocatesNothingPerElement) {
  std::string out;
  const std::size_t few = BlocksToEdit(Scene(1000), out);
  out.clear();
  const std::size_t many = BlocksToEdit(Scene(4000), out);
  EXPECT_LE(many, few + WARM_UP_S) << few << " blocks for 1,000 objects";
}

} // namespace
