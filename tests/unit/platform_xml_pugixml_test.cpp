// The platform's XML text beside pugixml's own: random trees (names and values with characters
// to escape, non-ASCII text, nesting, empty elements) written by VEKWriteXml give the very text
// that pugixml saves for the same tree, in every layout.
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class StringWriter final : public pugi::xml_writer {
public:
  void write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string text;
};

const char* const NAMES[] = {"a", "Line", "xsi:type", "_x-y.z", "\xC3\xA9l\xC3\xA9ment", "B1"};
const char* const PIECES[] = {"0.35",
                              "<",
                              "&",
                              "\"",
                              "'",
                              ">",
                              "\t",
                              "\n",
                              "\r",
                              " ",
                              "]]>",
                              "&amp;",
                              "\xE2\x82\xAC",
                              "\xF0\x9F\x98\x80",
                              "x",
                              ""};

std::string RandomValue(std::mt19937& random) {
  std::string value;
  const int pieces = static_cast<int>(random() % 5);
  for (int i = 0; i < pieces; ++i) {
    value += PIECES[random() % (sizeof PIECES / sizeof PIECES[0])];
  }
  return value;
}

// Builds the same random tree twice: as an element and under a pugixml node.
void Grow(std::mt19937& random, int depth, VEKLightXmlElement& element, pugi::xml_node node) {
  const char* tag = NAMES[random() % (sizeof NAMES / sizeof NAMES[0])];
  element.SetTagName(tag);
  node.set_name(tag);
  const int attributes = static_cast<int>(random() % 7);
  for (int i = 0; i < attributes; ++i) {
    const std::string name = std::string("n") + std::to_string(i);
    const std::string value = RandomValue(random);
    element.SetAttribute(name.c_str(), value.c_str());
    node.append_attribute(name.c_str()).set_value(value.c_str());
  }
  const int children = depth < 4 ? static_cast<int>(random() % 4) : 0;
  for (int i = 0; i < children; ++i) {
    VEKLightXmlElement child;
    Grow(random, depth + 1, child, node.append_child(pugi::node_element));
    element.AddChild(child);
  }
}

TEST(XmlAgainstPugixml, WrittenTextIsPugixmlsText) {
  std::mt19937 random(7);
  const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  for (int round = 0; round < 400; ++round) {
    VEKLightXmlElement root;
    pugi::xml_document document;
    Grow(random, 0, root, document.append_child(pugi::node_element));
    for (const unsigned flags : {0u, 1u, 2u, 3u}) {
      StringWriter writer;
      const bool indent = (flags & VEK_XML_WRITE_INDENT) != 0;
      document.save(writer, "  ",
                    (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration,
                    pugi::encoding_utf8);
      const std::string expected =
          ((flags & VEK_XML_WRITE_DECLARATION) != 0 ? declaration : "") + writer.text;
      std::string text;
      ASSERT_EQ(VEKWriteXml(root, text, flags), S_OK);
      ASSERT_EQ(text, expected) << "round " << round << ", flags " << flags;
    }
  }
}

} // namespace
