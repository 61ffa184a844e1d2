// SPDX-License-Identifier: MIT
// Writes a property record's attributes as XML text, parses the text back, translates it into a
// second record, and prints both records.
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"

#include <cstdio>
#include <string>

namespace {

// Prints a line only for a property whose getter returns S_OK, so a property the record does not
// give is left out instead of shown with a made-up value. Both records go through here, which lets
// the two listings be compared line by line.
void PrintRecord(const char* title, const VEKVisPropertiesValues& values) {
  std::printf("%s\n", title);
  unsigned int red = 0;
  unsigned int green = 0;
  unsigned int blue = 0;
  unsigned int number = 0;
  if (values.GetColor(red, green, blue) == S_OK) {
    std::printf("  colour     %u %u %u\n", red, green, blue);
  }
  if (values.GetOpacity(number) == S_OK) {
    std::printf("  opacity    %u\n", number);
  }
  if (values.GetLineType(number) == S_OK) {
    std::printf("  line type  %u\n", number);
  }
  if (values.GetWidth(number) == S_OK) {
    // The record keeps the width as a number; the millimetres are worked out from it for display
    // only.
    std::printf("  width      %u (%g mm)\n", number,
                static_cast<double>(VEKGetMMThickness(static_cast<int>(number), 1)));
  }
  VEKSymbolType symbol = VEK_SYMBOL_DOT;
  if (values.GetSymbolType(symbol) == S_OK) {
    std::printf("  symbol     %d\n", static_cast<int>(symbol));
  }
  VEKShowAttribut show = VEK_SHOW;
  if (values.GetShowAttr(show) == S_OK) {
    std::printf("  shown      %s\n", show == VEK_SHOW ? "yes" : "no");
  }
  VEKPickAttribut pick = VEK_PICK;
  if (values.GetPickAttr(pick) == S_OK) {
    std::printf("  pickable   %s\n", pick == VEK_PICK ? "yes" : "no");
  }
}

// Finds the child of `parent` with the tag name `tag`.
VEKLightXmlElementItf* FindChild(const VEKLightXmlElementItf& parent, const char* tag) {
  const VEKUnicodeString wanted(tag);
  ChildPosition position = parent.GetFirstChildPosition();
  // GetNextChild moves the position on as it returns a child, and a null position ends the loop.
  // The first match wins; with no match the result is null, which main hands straight to the
  // reader.
  while (position != nullptr) {
    VEKLightXmlElementItf* child = parent.GetNextChild(position);
    if (child != nullptr && child->GetTagName() == wanted) {
      return child;
    }
  }
  return nullptr;
}

} // namespace

int main() {
  // Sets each property that PrintRecord can show, so a loss on the way through XML would appear as
  // a missing or changed line.
  VEKVisPropertiesValues source;
  source.SetColor(200, 40, 10, 0);
  source.SetOpacity(128, 0);
  source.SetLineType(3, 0);
  source.SetWidth(7, 0);
  source.SetSymbol(VEK_SYMBOL_STAR);
  source.SetShowAttr(VEK_SHOW);
  source.SetPickAttr(VEK_NO_PICK);
  PrintRecord("record written:", source);

  VEKLightXmlElement scene;
  scene.SetTagName("Scene");
  // Binds the xsi prefix on the root, so that elements below it can use the prefix without
  // declaring it themselves.
  scene.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  // The writers share one signature, so a table of function pointers lets a single loop call them,
  // check the result and add the element.
  struct Writer {
    const char* tag;
    int kind;
    HRESULT (*write)(VEKVisPropertiesValues&, int, const VEKUnicodeString&, VEKLightXmlElement&);
  };
  const Writer writers[] = {
      {"GeneralAttributes", 0, &VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes},
      {"SurfaceAttributes", 1, &VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes},
      {"LineAttributes", 2, &VEKOrvoGeneratorServices::CreateOrvoLineAttributes},
      {"PointAttributes", 4, &VEKOrvoGeneratorServices::CreateOrvoPointAttributes},
  };
  for (const Writer& writer : writers) {
    // A new element for each pass, so nothing from the previous writer is carried into the next
    // one.
    VEKLightXmlElement element;
    const HRESULT hr = writer.write(source, writer.kind, VEKUnicodeString(writer.tag), element);
    if (FAILED(hr)) {
      std::fprintf(stderr, "writing %s failed: 0x%08X\n", writer.tag, static_cast<unsigned>(hr));
      return 1;
    }
    scene.AddChild(element);
  }

  std::string text;
  if (FAILED(VEKWriteXml(scene, text, VEK_XML_WRITE_INDENT))) {
    std::fprintf(stderr, "the scene cannot be written as XML\n");
    return 1;
  }
  std::printf("\nXML text:\n%s\n", text.c_str());

  VEKLightXmlDocument document;
  // The size is passed along with the text, and the root is used only after this has succeeded.
  if (FAILED(document.Parse(text.data(), text.size()))) {
    std::fprintf(stderr, "parse error at byte %zu: %s\n", document.GetErrorOffset(),
                 document.GetErrorMessage().ToUtf8());
    return 1;
  }
  struct Reader {
    const char* tag;
    HRESULT (*read)(VEKLightXmlElementItf*, VEKVisPropertiesValues&);
  };
  // Each tag must also stand in the writers table, since it is how FindChild finds the element
  // again.
  const Reader readers[] = {
      {"GeneralAttributes", &VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes},
      {"SurfaceAttributes", &VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes},
      {"LineAttributes", &VEKOrvoTranslatorServices::TranslateOrvoLineAttributes},
      {"PointAttributes", &VEKOrvoTranslatorServices::TranslateOrvoPointAttributes},
  };
  // One record is shared by the four readers: each works on what the earlier ones left, and
  // together they rebuild the properties that were spread over four elements.
  VEKVisPropertiesValues target;
  for (const Reader& reader : readers) {
    const HRESULT hr = reader.read(FindChild(*document.GetRoot(), reader.tag), target);
    if (FAILED(hr)) {
      std::fprintf(stderr, "reading %s failed: 0x%08X\n", reader.tag, static_cast<unsigned>(hr));
      return 1;
    }
  }
  PrintRecord("record read back:", target);
  return 0;
}
