// SPDX-License-Identifier: MIT
// Prints a scene holding every element that the four writers produce for every kind from -1
// to 6 and a spread of records, for validation against docs/attributes.xsd.
#include "VEKConverters.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Records that reach every branch of the writers: each property alone and together, every
// line type and symbol code with the unnamed ones, widths inside and outside the table, every
// show and pick state, and the inheritance flags 0, 1 and 2.
std::vector<VEKVisPropertiesValues> Records() {
  std::vector<VEKVisPropertiesValues> records(1); // holds nothing
  auto add = [&records](auto fill) {
    VEKVisPropertiesValues record;
    fill(record);
    records.push_back(record);
  };
  for (unsigned int c : {0u, 10u, 255u}) {
    add([c](VEKVisPropertiesValues& r) { r.SetColor(c, 20, 255 - c, 0); });
    add([c](VEKVisPropertiesValues& r) { r.SetOpacity(c, 0); });
    add([c](VEKVisPropertiesValues& r) {
      r.SetColor(c, c, c, 0);
      r.SetOpacity(128, 0);
    });
  }
  for (unsigned int lineType = 0; lineType <= 8; ++lineType) {
    for (unsigned int width : {0u, 1u, 7u, 10u, 40u, 63u, 64u, 1000u}) {
      add([=](VEKVisPropertiesValues& r) {
        r.SetColor(200, 40, 10, 0);
        r.SetLineType(lineType, 0);
        r.SetWidth(width, 0);
      });
    }
  }
  for (int symbol = -1; symbol <= 10; ++symbol) {
    add([=](VEKVisPropertiesValues& r) {
      r.SetColor(1, 2, 3, 0);
      r.SetSymbol(static_cast<unsigned int>(symbol));
    });
    add([=](VEKVisPropertiesValues& r) { r.SetSymbol(static_cast<unsigned int>(symbol)); });
  }
  for (int show = 0; show <= 2; ++show) {
    for (int pick = 0; pick <= 2; ++pick) {
      add([=](VEKVisPropertiesValues& r) {
        r.SetShowAttr(static_cast<VEKShowAttribut>(show));
        r.SetPickAttr(static_cast<VEKPickAttribut>(pick));
      });
    }
  }
  add([](VEKVisPropertiesValues& r) { r.SetShowAttr(VEK_NO_SHOW); });
  add([](VEKVisPropertiesValues& r) { r.SetPickAttr(VEK_NO_PICK); });
  for (unsigned int first : {0u, 1u, 2u}) {
    for (unsigned int second : {0u, 1u, 2u}) {
      add([=](VEKVisPropertiesValues& r) {
        r.SetColor(50, 60, 70, 0);
        r.SetOpacity(90, 0);
        r.SetLineType(5, 0);
        r.SetWidth(12, 0);
        r.SetInheritance(VEK_PROPERTY_COLOR, first);
        r.SetInheritance(VEK_PROPERTY_OPACITY, second);
        r.SetInheritance(VEK_PROPERTY_LINE_TYPE, first);
        r.SetInheritance(VEK_PROPERTY_WIDTH, second);
      });
      add([=](VEKVisPropertiesValues& r) {
        r.SetOpacity(90, 0);
        r.SetWidth(3, 0);
        r.SetInheritance(VEK_PROPERTY_COLOR, first);
        r.SetInheritance(VEK_PROPERTY_OPACITY, second);
        r.SetInheritance(VEK_PROPERTY_WIDTH, second);
      });
    }
  }
  return records;
}

} // namespace

int main() {
  VEKLightXmlElement scene;
  scene.SetTagName("Scene");
  scene.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  int written = 0;
  for (VEKVisPropertiesValues& record : Records()) {
    for (const VEKConverterPair& writer : CONVERTERS_S) {
      for (int kind = -1; kind <= 6; ++kind) {
        VEKLightXmlElement element;
        const HRESULT hr =
            writer.write(record, kind, VEKUnicodeString(writer.elementName), element);
        if (FAILED(hr)) {
          std::fprintf(stderr, "%s kind %d failed: 0x%08X\n", writer.elementName, kind,
                       static_cast<unsigned>(hr));
          return 1;
        }
        // An element left untouched (S_FALSE) was not written at all.
        if (element.GetTagName().GetLengthInChar() != 0) {
          scene.AddChild(element);
          ++written;
        }
      }
    }
  }
  std::string text;
  if (FAILED(VEKWriteXml(scene, text, VEK_XML_WRITE_INDENT | VEK_XML_WRITE_DECLARATION))) {
    std::fprintf(stderr, "the corpus cannot be written as XML\n");
    return 1;
  }
  std::fputs(text.c_str(), stdout);
  std::fprintf(stderr, "%d written elements\n", written);
  return written > 0 ? 0 : 1;
}
