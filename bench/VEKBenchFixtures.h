// SPDX-License-Identifier: MIT
// Inputs shared by the benchmarks: representative records, the elements they write as XML text,
// and the records of a scene.
#ifndef VEK_BENCH_FIXTURES_H
#define VEK_BENCH_FIXTURES_H

#include "VEKOrvoBaseServices.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <vector>

// Appends pugixml's output to a string.
class VEKBenchStringWriter final : public pugi::xml_writer {
public:
  explicit VEKBenchStringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

private:
  std::string& out_;
};

// A writer of the module, and the hand-written pugixml code that stands beside it.
using VEKWriterFunction = HRESULT (*)(VEKVisPropertiesValues&, int, const VEKUnicodeString&,
                                      VEKLightXmlElement&);
using VEKHandWriterFunction = pugi::xml_node (*)(const VEKVisPropertiesValues&, const char*,
                                                 pugi::xml_node);
// A reader of the module, and its hand-written counterpart.
using VEKReaderFunction = HRESULT (*)(VEKLightXmlElementItf*, VEKVisPropertiesValues&);
using VEKHandReaderFunction = bool (*)(pugi::xml_node, VEKVisPropertiesValues&);

// One converter case: a writer and a reader of one element kind, on a representative record.
struct VEKConverterCase {
  const char* kindName;   // "General", "Surface", "Line", "Point": also the tag name
  const char* writerName; // the writer's member name
  const char* readerName; // the reader's member name
  int kind;               // the writer's kind
  VEKWriterFunction write;
  VEKHandWriterFunction writeByHand;
  VEKReaderFunction read;
  VEKHandReaderFunction readByHand;
  VEKVisPropertiesValues record;
};

// The four cases: general (shown, not pickable), surface (colour and opacity), line (colour,
// opacity, dashed, 0.35 mm) and point (colour, cross).
std::vector<VEKConverterCase> VEKConverterCases();

// The XML text of the element that `entry` writes from its record.
std::string VEKWrittenText(const VEKConverterCase& entry);

// The line element's text with a thickness that lies between two table entries.
std::string VEKLineBetweenText();

// The record of line element `i` of a scene: colour, opacity, line type and width vary with i.
VEKVisPropertiesValues VEKSceneRecord(std::size_t i);

// The XML text of a scene of `count` line elements, as the module's writers and VEKWriteXml
// give it.
std::string VEKSceneText(std::size_t count);

// Writes through the stream writer, to `path`, a scene of `count` objects whose attribute
// elements cycle through the four kinds (their records repeat every 4096 objects).
void VEKWriteMixedScene(const std::string& path, std::size_t count);
// Writes through the stream writer, to `path`, a scene root (with the xsi namespace) around
// `count` objects taken from `objects` in turn.
void VEKStreamScene(const std::string& path, const std::vector<VEKLightXmlElement>& objects,
                    std::size_t count);

// Checks that each baseline builds the same text as its writer and sets the same record as its
// reader; prints what differs and returns false otherwise.
bool VEKCheckBaselines();

#endif
