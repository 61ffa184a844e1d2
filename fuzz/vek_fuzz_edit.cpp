// SPDX-License-Identifier: MIT
// Any text -> the scene editor, twice: an edit that changes nothing must give the text back
// byte for byte, and an edit that recolours every element whose kind carries a colour must give
// a scene that reads again, with as many attribute elements, each recoloured one reading back
// with the new colour and every other one as it read before. The first byte chooses the chunk
// size, so that elements straddle every chunk boundary.
#include "VEKFuzzSupport.h"

#include "VEKSceneEditor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Nothing(const VEKSceneElement&, const VEKReadout&, VEKVisPropertiesValues&) {}

// What a reader set, as one comparable text.
std::vector<std::string> ReadAll(const std::string& text, std::uint64_t& elements, bool& read) {
  VEKSceneReader reader;
  reader.OpenText("t", text);
  std::vector<std::string> all;
  VEKSceneElement element;
  while (reader.Next(element)) {
    const VEKReadout readout = VEKReadElement(element.kind, *element.element);
    all.push_back(std::string(VEKAttributeKindName(element.kind)) + " " +
                  VEKResultName(readout.result) + " " + VEKDescribeReadout(readout));
  }
  elements = all.size();
  read = reader.Status() == VEKSceneStatus::Loaded;
  return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t chunk = 1 + data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  VEKSceneEditor editor;
  editor.SetChunkSize(chunk);
  std::string same;
  const VEKSceneEditOutcome unchanged = editor.EditText("t", text, &same, Nothing);
  VEK_FUZZ_CHECK(unchanged.changed == 0);
  VEK_FUZZ_CHECK(unchanged.status != VEKSceneEditStatus::NotEditable);
  VEK_FUZZ_CHECK(unchanged.status != VEKSceneEditStatus::Done || same == text);

  // Recolours what the reader read: elements it refused are left as they are.
  std::vector<bool> recoloured;
  const auto recolour = [&recoloured](const VEKSceneElement& element, const VEKReadout& readout,
                                      VEKVisPropertiesValues& record) {
    const bool colour = SUCCEEDED(readout.result) && element.kind != VEKAttributeKind::General;
    if (colour) {
      record.SetColor(1, 2, 3, 0);
    }
    recoloured.push_back(colour);
  };
  std::string edited;
  const VEKSceneEditOutcome outcome = editor.EditText("t", text, &edited, recolour);
  if (outcome.status != VEKSceneEditStatus::Done || unchanged.status != VEKSceneEditStatus::Done) {
    return 0;
  }
  std::uint64_t before = 0;
  std::uint64_t after = 0;
  bool readBefore = false;
  bool readAfter = false;
  const std::vector<std::string> original = ReadAll(text, before, readBefore);
  const std::vector<std::string> again = ReadAll(edited, after, readAfter);
  VEK_FUZZ_CHECK(readBefore && readAfter);
  VEK_FUZZ_CHECK(before == after && recoloured.size() == after);
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (recoloured[i]) {
      VEK_FUZZ_CHECK(again[i].find("colour=1,2,3") != std::string::npos);
    } else {
      VEK_FUZZ_CHECK(again[i] == original[i]);
    }
  }
  return 0;
}
