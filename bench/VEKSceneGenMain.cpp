// SPDX-License-Identifier: MIT
// Writes a scene of N objects, each with one line attributes element and its colour, made by
// the line writer and streamed to a file, for the tool's scale runs:
//   vek_scene_gen 1000000 scene.xml
#include "VEKBenchFixtures.h"
#include "VEKXmlStreamWriter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vek_scene_gen COUNT FILE\n");
    return 2;
  }
  const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
  // The records repeat with a period, so that any size needs them made once.
  constexpr std::size_t PERIOD_S = 4096;
  std::vector<VEKVisPropertiesValues> records;
  for (std::size_t i = 0; i < PERIOD_S; ++i) {
    records.push_back(VEKSceneRecord(i));
  }
  VEKLightXmlElement scene;
  scene.SetTagName("Scene");
  scene.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  const VEKUnicodeString lineName("LineAttributes");
  VEKXmlStreamWriter writer;
  HRESULT hr = writer.OpenFile(argv[2], VEK_XML_WRITE_INDENT | VEK_XML_WRITE_DECLARATION);
  if (hr == S_OK) {
    hr = writer.BeginRoot(scene);
  }
  for (unsigned long long i = 0; i < count && hr == S_OK; ++i) {
    VEKLightXmlElement line;
    VEKOrvoGeneratorServices::CreateOrvoLineAttributes(records[i % PERIOD_S], 2, lineName, line);
    VEKLightXmlElement object;
    object.SetTagName("Object");
    object.AddChild(line);
    hr = writer.Append(object);
  }
  if (hr == S_OK) {
    hr = writer.EndRoot();
  }
  if (hr != S_OK) {
    std::fprintf(stderr, "vek_scene_gen: %s\n", writer.GetErrorMessage().ToUtf8());
    return 1;
  }
  return 0;
}
