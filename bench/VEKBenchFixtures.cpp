// SPDX-License-Identifier: MIT
#include "VEKBenchFixtures.h"

#include "VEKBenchBaselines.h"
#include "VEKLightXmlDocument.h"
#include "VEKRecordSnapshot.h"
#include "VEKXmlStreamWriter.h"

#include <cstdio>

namespace {

// format_raw leaves out indentation and line breaks, so the result can be compared byte for byte
// with the module's text. print, unlike save, adds no XML declaration, so passing a whole document
// yields just its content.
std::string NodeText(pugi::xml_node node) {
  std::string text;
  VEKBenchStringWriter writer(text);
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return text;
}

bool Same(const char* what, const std::string& module, const std::string& byHand) {
  if (module == byHand) {
    return true;
  }
  std::fprintf(stderr, "%s differs:\n  module:  %s\n  by hand: %s\n", what, module.c_str(),
               byHand.c_str());
  return false;
}

// Reads `text` with the module's reader and with the baseline; false when the records differ.
bool SameReading(const VEKConverterCase& entry, const std::string& text) {
  VEKLightXmlDocument document;
  pugi::xml_document byHand;
  // Parse takes a length while load_string stops at the terminating NUL. Text that either parser
  // refuses counts as a difference, since there are no two records to compare.
  if (FAILED(document.Parse(text.data(), text.size())) || !byHand.load_string(text.c_str())) {
    std::fprintf(stderr, "cannot parse %s\n", text.c_str());
    return false;
  }
  VEKVisPropertiesValues module;
  VEKVisPropertiesValues baseline;
  entry.read(document.GetRoot(), module);
  entry.readByHand(byHand.document_element(), baseline);
  // The verdict rests on the two records alone, compared as snapshot text so that a mismatch can
  // be printed side by side.
  return Same(entry.readerName, VEKRecordSnapshot::Of(module).ToString(),
              VEKRecordSnapshot::Of(baseline).ToString());
}

} // namespace

// The order is relied on elsewhere: index 2 must stay the line case, and VEKWriteMixedScene pairs
// its tags with these positions. The index is not the kind: the point case sits at index 3 but has
// kind 4.
std::vector<VEKConverterCase> VEKConverterCases() {
  std::vector<VEKConverterCase> cases(4);
  cases[0] = {"General",
              "CreateOrvoGeneralAttributes",
              "TranslateOrvoGeneralAttributes",
              0,
              VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes,
              VEKWriteGeneralByHand,
              VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes,
              VEKReadGeneralByHand,
              {}};
  cases[0].record.SetShowAttr(VEK_SHOW);
  cases[0].record.SetPickAttr(VEK_NO_PICK);

  cases[1] = {"Surface",
              "CreateOrvoSurfaceAttributes",
              "TranslateOrvoSurfaceAttributes",
              1,
              VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes,
              VEKWriteSurfaceByHand,
              VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes,
              VEKReadSurfaceByHand,
              {}};
  cases[1].record.SetColor(200, 40, 10, 0);
  cases[1].record.SetOpacity(128, 0);

  cases[2] = {"Line",
              "CreateOrvoLineAttributes",
              "TranslateOrvoLineAttributes",
              2,
              VEKOrvoGeneratorServices::CreateOrvoLineAttributes,
              VEKWriteLineByHand,
              VEKOrvoTranslatorServices::TranslateOrvoLineAttributes,
              VEKReadLineByHand,
              {}};
  cases[2].record.SetColor(200, 40, 10, 0);
  cases[2].record.SetOpacity(128, 0);
  cases[2].record.SetLineType(3, 0);
  // Width 7 is written as thickness 0.35, the exact text that VEKLineBetweenText searches for, so
  // the two must change together.
  cases[2].record.SetWidth(7, 0);

  cases[3] = {"Point",
              "CreateOrvoPointAttributes",
              "TranslateOrvoPointAttributes",
              4,
              VEKOrvoGeneratorServices::CreateOrvoPointAttributes,
              VEKWritePointByHand,
              VEKOrvoTranslatorServices::TranslateOrvoPointAttributes,
              VEKReadPointByHand,
              {}};
  cases[3].record.SetColor(200, 40, 10, 0);
  cases[3].record.SetSymbol(VEK_SYMBOL_CROSS);
  return cases;
}

std::string VEKWrittenText(const VEKConverterCase& entry) {
  // The writer takes its record by non-const reference and `entry` is const, hence the copy.
  VEKVisPropertiesValues record = entry.record;
  VEKLightXmlElement element;
  entry.write(record, entry.kind, entry.kindName, element);
  std::string text;
  VEKWriteXml(element, text);
  return text;
}

std::string VEKLineBetweenText() {
  std::string text = VEKWrittenText(VEKConverterCases()[2]);
  const std::string exact = "thickness=\"0.35\"";
  // The attribute must be present in exactly this form: otherwise find returns npos and replace
  // throws std::out_of_range.
  text.replace(text.find(exact), exact.size(), "thickness=\"0.37\"");
  return text;
}

// Depends on i alone, so module and baseline get equal records without sharing them. Opacity stays
// in 64..191, line type in 1..7 and width in 1..63. For i = 300 the colour is 44, 52, 60, the
// opacity 108, the line type 7 and the width 49.
VEKVisPropertiesValues VEKSceneRecord(std::size_t i) {
  VEKVisPropertiesValues record;
  record.SetColor(static_cast<unsigned int>(i % 256), static_cast<unsigned int>(i * 7 % 256),
                  static_cast<unsigned int>(i * 13 % 256), 0);
  record.SetOpacity(static_cast<unsigned int>(64 + i % 128), 0);
  record.SetLineType(static_cast<unsigned int>(1 + i % 7), 0);
  record.SetWidth(static_cast<unsigned int>(1 + i % 63), 0);
  return record;
}

std::string VEKSceneText(std::size_t count) {
  const VEKUnicodeString lineName("Line");
  VEKLightXmlElement scene;
  scene.SetTagName("Scene");
  for (std::size_t i = 0; i < count; ++i) {
    VEKVisPropertiesValues record = VEKSceneRecord(i);
    VEKLightXmlElement line;
    VEKOrvoGeneratorServices::CreateOrvoLineAttributes(record, 2, lineName, line);
    scene.AddChild(line);
  }
  std::string text;
  VEKWriteXml(scene, text);
  return text;
}

void VEKWriteMixedScene(const std::string& path, std::size_t count) {
  // Only this many objects are built, whatever the count. It must stay a multiple of 4 so that
  // object i still has kind i % 4 after the wrap: object 4097 reuses objects[1], and both give
  // case 1.
  constexpr std::size_t period = 4096;
  const std::vector<VEKConverterCase> cases = VEKConverterCases();
  const char* const tags[] = {"GeneralAttributes", "SurfaceAttributes", "LineAttributes",
                              "PointAttributes"};
  std::vector<VEKLightXmlElement> objects(period);
  for (std::size_t i = 0; i < period; ++i) {
    const VEKConverterCase& entry = cases[i % 4];
    VEKVisPropertiesValues record = VEKSceneRecord(i);
    // The steps 3 and 5 share no factor with the 4 kinds, so each kind meets both values of either
    // flag.
    record.SetShowAttr(i % 3 == 0 ? VEK_NO_SHOW : VEK_SHOW);
    record.SetPickAttr(i % 5 == 0 ? VEK_NO_PICK : VEK_PICK);
    record.SetSymbol(1 + static_cast<unsigned>(i % 5));
    VEKLightXmlElement element;
    entry.write(record, entry.kind, tags[i % 4], element);
    objects[i].SetTagName("Object");
    objects[i].AddChild(element);
  }
  VEKStreamScene(path, objects, count);
}

void VEKStreamScene(const std::string& path, const std::vector<VEKLightXmlElement>& objects,
                    std::size_t count) {
  VEKLightXmlElement scene;
  scene.SetTagName("Scene");
  // The attribute elements carry xsi:type, so the root has to declare that prefix for them.
  scene.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  VEKXmlStreamWriter writer;
  writer.OpenFile(path.c_str());
  writer.BeginRoot(scene);
  for (std::size_t i = 0; i < count; ++i) {
    // `objects` must not be empty unless count is 0, as the index is taken modulo its size. With 3
    // objects and a count of 5 the order is 0, 1, 2, 0, 1.
    writer.Append(objects[i % objects.size()]);
  }
  writer.EndRoot();
}

bool VEKCheckBaselines() {
  bool same = true;
  for (const VEKConverterCase& entry : VEKConverterCases()) {
    pugi::xml_document document;
    const pugi::xml_node node = entry.writeByHand(entry.record, entry.kindName, document);
    // `same` stands last in the && so that the comparison runs, and prints its difference, even
    // after an earlier one failed.
    same = Same(entry.writerName, VEKWrittenText(entry), NodeText(node)) && same;
    same = SameReading(entry, VEKWrittenText(entry)) && same;
  }
  same = SameReading(VEKConverterCases()[2], VEKLineBetweenText()) && same;

  pugi::xml_document document;
  pugi::xml_node scene = document.append_child("Scene");
  // 1000 records are enough to take colour, opacity, line type and width through their full
  // cycles, the longest being 256.
  for (std::size_t i = 0; i < 1000; ++i) {
    VEKWriteLineByHand(VEKSceneRecord(i), "Line", scene);
  }
  same = Same("scene text", VEKSceneText(1000), NodeText(document)) && same;
  return same;
}
