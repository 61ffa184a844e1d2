// SPDX-License-Identifier: MIT
// A program outside the project that uses the installed libraries: it writes one element of each
// kind from a record, turns it into XML text and back, reads it into a new record and checks
// that the properties came through, and reads a small scene through the scene library. Exits
// non-zero on the first difference.
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoBaseServicesVersion.h"
#include "VEKSceneReader.h"
#include "VEKXmlStreamReader.h"
#include "VEKXmlStreamWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

// The version macros are plain integers usable in #if, and the text spells them out.
#if !defined(VEKORVOBASESERVICES_VERSION_MAJOR) || VEKORVOBASESERVICES_VERSION_MAJOR != 1 ||       \
    VEKORVOBASESERVICES_VERSION_MINOR < 1 || VEKORVOBASESERVICES_VERSION_PATCH < 0
#error "VEKOrvoBaseServicesVersion.h gives no version 1.1 or later"
#endif

// The project asks for no C++ standard: the libraries' CMake targets require C++17 of their
// users, which 50-consumer.sh checks with a compiler set to C++14.
static_assert(__cplusplus >= 201703L, "the library's targets did not bring C++17");

namespace {

using VEKWriter = HRESULT (*)(VEKVisPropertiesValues&, int, const VEKUnicodeString&,
                              VEKLightXmlElement&);
using VEKReader = HRESULT (*)(VEKLightXmlElementItf*, VEKVisPropertiesValues&);

// Writes `source` through `write`, parses the XML text and reads it through `read` into `back`.
bool VEKRoundTrip(const char* tag, int kind, VEKWriter write, VEKReader read,
                  VEKVisPropertiesValues& source, VEKVisPropertiesValues& back) {
  VEKLightXmlElement element;
  std::string text;
  VEKLightXmlDocument document;
  if (FAILED(write(source, kind, tag, element)) || FAILED(VEKWriteXml(element, text)) ||
      FAILED(document.Parse(text.data(), text.size())) || FAILED(read(document.GetRoot(), back))) {
    std::fprintf(stderr, "%s: the round trip failed\n", tag);
    return false;
  }
  std::printf("%s\n", text.c_str());
  return true;
}

// Streams a scene of `count` line elements written from `source` into a text and back, and
// reads each element; true when every one gives the source's width.
bool VEKStreamRoundTrip(VEKVisPropertiesValues& source, int count) {
  std::string text;
  VEKXmlStreamWriter writer;
  VEKLightXmlElement scene;
  scene.SetTagName("Scene");
  scene.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  if (FAILED(writer.OpenString(text)) || FAILED(writer.BeginRoot(scene))) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    VEKLightXmlElement line;
    if (FAILED(VEKOrvoGeneratorServices::CreateOrvoLineAttributes(source, 2, "Line", line)) ||
        FAILED(writer.Append(line))) {
      return false;
    }
  }
  if (FAILED(writer.EndRoot())) {
    return false;
  }
  VEKXmlStreamReader reader;
  reader.SetChunkSize(64);
  reader.OpenText(text.data(), text.size());
  const VEKLightXmlParsedElement* element = nullptr;
  int read = 0;
  while (reader.Next(element) == S_OK) {
    VEKVisPropertiesValues back;
    unsigned int width = 0;
    VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(
        const_cast<VEKLightXmlParsedElement*>(element), back);
    read += back.GetWidth(width) == S_OK && width == 7 ? 1 : 0;
  }
  return read == count && reader.GetErrorMessage().GetLengthInChar() == 0;
}

// Reads a scene of one object through the scene library; true when its one attribute element is
// a line of line type 3 owned by the object.
bool VEKSceneRead() {
  VEKSceneReader reader;
  if (reader.OpenText("scene.xml",
                      "<Scene xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                      "<Object name=\"rod\"><Look xsi:type=\"LineAttributes\" "
                      "lineType=\"dashed\"/></Object></Scene>") != VEKSceneStatus::Loaded) {
    return false;
  }
  VEKSceneElement element;
  if (!reader.Next(element) || element.kind != VEKAttributeKind::Line || element.owner != "rod") {
    return false;
  }
  VEKVisPropertiesValues record;
  unsigned int lineType = 0;
  const bool read = VEKReadAttributes(element.kind, *element.element, record) == S_OK &&
                    record.GetLineType(lineType) == S_OK && lineType == 3;
  return read && !reader.Next(element) && reader.Status() == VEKSceneStatus::Loaded;
}

bool VEKExpect(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "%s did not come through\n", what);
  }
  return holds;
}

} // namespace

int main() {
  VEKVisPropertiesValues source;
  source.SetColor(200, 40, 10, 0);
  source.SetOpacity(128, 0);
  source.SetLineType(3, 0);
  source.SetWidth(7, 0);
  source.SetSymbol(VEK_SYMBOL_STAR);
  source.SetShowAttr(VEK_NO_SHOW);
  source.SetPickAttr(VEK_NO_PICK);

  VEKVisPropertiesValues general;
  VEKVisPropertiesValues surface;
  VEKVisPropertiesValues line;
  VEKVisPropertiesValues point;
  if (!VEKRoundTrip("General", 0, &VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes,
                    &VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes, source, general) ||
      !VEKRoundTrip("Surface", 1, &VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes,
                    &VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes, source, surface) ||
      !VEKRoundTrip("Line", 2, &VEKOrvoGeneratorServices::CreateOrvoLineAttributes,
                    &VEKOrvoTranslatorServices::TranslateOrvoLineAttributes, source, line) ||
      !VEKRoundTrip("Point", 4, &VEKOrvoGeneratorServices::CreateOrvoPointAttributes,
                    &VEKOrvoTranslatorServices::TranslateOrvoPointAttributes, source, point)) {
    return 1;
  }

  VEKShowAttribut show = VEK_SHOW;
  VEKPickAttribut pick = VEK_PICK;
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  unsigned int alpha = 0;
  unsigned int lineType = 0;
  unsigned int width = 0;
  VEKSymbolType symbol = VEK_SYMBOL_DOT;
  bool same = true;
  same &= VEKExpect(general.GetShowAttr(show) == S_OK && show == VEK_NO_SHOW, "show state");
  same &= VEKExpect(general.GetPickAttr(pick) == S_OK && pick == VEK_NO_PICK, "pick state");
  same &= VEKExpect(surface.GetColor(red, green, blue) == S_OK && red == 200 && green == 40 &&
                        blue == 10,
                    "surface colour");
  same &= VEKExpect(surface.GetOpacity(alpha) == S_OK && alpha == 128, "surface opacity");
  same &= VEKExpect(line.GetLineType(lineType) == S_OK && lineType == 3, "line type");
  same &= VEKExpect(line.GetWidth(width) == S_OK && width == 7, "line width");
  same &=
      VEKExpect(point.GetSymbolType(symbol) == S_OK && symbol == VEK_SYMBOL_STAR, "point symbol");
  same &= VEKExpect(VALMORA_TEW2_INTERNAL_VEKOrvoBaseServices() == 1, "marker");
  same &= VEKExpect(VEKStreamRoundTrip(source, 100), "a streamed scene");
  same &= VEKExpect(VEKSceneRead(), "a scene read by the scene library");
  char version[32];
  std::snprintf(version, sizeof version, "%d.%d.%d", VEKORVOBASESERVICES_VERSION_MAJOR,
                VEKORVOBASESERVICES_VERSION_MINOR, VEKORVOBASESERVICES_VERSION_PATCH);
  same &= VEKExpect(std::strcmp(version, VEKORVOBASESERVICES_VERSION_TEXT) == 0, "version text");
  if (same) {
    std::printf("consumer: version %s\n", VEKORVOBASESERVICES_VERSION_TEXT);
  }
  if (!same) {
    return 1;
  }
  std::printf("consumer: all four kinds came through\n");
  return 0;
}
