// SPDX-License-Identifier: MIT
// The two programs the scene library's figures are held to, on a scene file:
//   vek_scene_baseline stream FILE   the stream reader handing out each object and the reader
//                                    of its attribute element's kind on it (the baseline)
//   vek_scene_baseline scene FILE    the scene library's reader: every attribute element with
//                                    its record, kind, place and owner, no path
// Each prints the number of elements read.
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKXmlStreamReader.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "stream") != 0 && std::strcmp(argv[1], "scene") != 0)) {
    std::fprintf(stderr, "usage: vek_scene_baseline stream|scene FILE\n");
    return 2;
  }
  unsigned long long read = 0;
  if (std::strcmp(argv[1], "scene") == 0) {
    VEKSceneReader reader;
    reader.SetPaths(false);
    if (reader.Open(argv[2]) != VEKSceneStatus::Loaded) {
      std::fprintf(stderr, "%s\n", reader.Message().c_str());
      return 1;
    }
    VEKSceneElement element;
    while (reader.Next(element)) {
      const VEKReadout readout = VEKReadElement(element.kind, *element.element);
      read += SUCCEEDED(readout.result) && element.place.line != 0 ? 1 : 0;
    }
    if (reader.Status() != VEKSceneStatus::Loaded) {
      std::fprintf(stderr, "%s\n", reader.Message().c_str());
      return 1;
    }
  } else {
    VEKXmlStreamReader reader;
    if (reader.OpenFile(argv[2]) != S_OK) {
      std::fprintf(stderr, "%s\n", reader.GetErrorMessage().ToUtf8());
      return 1;
    }
    const VEKLightXmlParsedElement* object = nullptr;
    VEKVisPropertiesValues record;
    HRESULT result = S_OK;
    while ((result = reader.Next(object)) == S_OK) {
      ChildPosition position = object->GetFirstChildPosition();
      const VEKLightXmlElementItf* child =
          position == nullptr ? nullptr : object->GetNextChild(position);
      VEKAttributeKind kind;
      if (child != nullptr && VEKAttributeKindOf(*child, kind)) {
        read += SUCCEEDED(VEKReadAttributes(kind, *child, record)) ? 1 : 0;
      }
    }
    if (result != S_FALSE) {
      std::fprintf(stderr, "%s\n", reader.GetErrorMessage().ToUtf8());
      return 1;
    }
  }
  std::printf("%llu\n", read);
  return 0;
}
