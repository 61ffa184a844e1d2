// SPDX-License-Identifier: MIT
// The platform's XML text beside pugixml's own: random trees (names and values with characters
// to escape, non-ASCII text, nesting, empty elements) written by VEKWriteXml give the very text
// that pugixml saves for the same tree, in every layout; and large random texts (prologs,
// comments, processing instructions, character data and markup-like text in every place, faults
// of every kind) parse to pugixml's tree when well-formed, and are refused otherwise.
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstring>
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

const char* const NAMES_S[] = {"a", "Line", "xsi:type", "_x-y.z", "\xC3\xA9l\xC3\xA9ment", "B1"};
const char* const PIECES_S[] = {"0.35",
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
    value += PIECES_S[random() % (sizeof PIECES_S / sizeof PIECES_S[0])];
  }
  return value;
}

// Builds the same random tree twice: as an element and under a pugixml node.
void Grow(std::mt19937& random, int depth, VEKLightXmlElement& element, pugi::xml_node node) {
  const char* tag = NAMES_S[random() % (sizeof NAMES_S / sizeof NAMES_S[0])];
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

// Each ASCII byte and a few multi-byte characters in the middle of a value: VEKWriteXml writes
// pugixml's text (the same bytes escaped, by the same references) and refuses only the control
// characters that XML text cannot hold.
TEST(XmlAgainstPugixml, EveryByteOfAValueIsWrittenAsPugixmlWritesIt) {
  std::vector<std::string> units;
  for (int b = 1; b < 0x80; ++b) {
    units.emplace_back(1, static_cast<char>(b));
  }
  for (const char* unit : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    units.emplace_back(unit);
  }
  for (const std::string& unit : units) {
    const std::string value = "x" + unit + "y";
    VEKLightXmlElement element;
    element.SetTagName("a");
    element.SetAttribute("b", value.c_str());
    std::string text;
    const HRESULT result = VEKWriteXml(element, text);
    const auto first = static_cast<unsigned char>(unit[0]);
    if (first < 0x20 && first != '\t' && first != '\n' && first != '\r') {
      EXPECT_EQ(result, E_INVALIDARG) << int{first};
      continue;
    }
    pugi::xml_document document;
    document.append_child("a").append_attribute("b").set_value(value.c_str());
    StringWriter writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    ASSERT_EQ(result, S_OK) << int{first};
    EXPECT_EQ(text, writer.text) << int{first};
  }
}

// ---- Parsing large texts

// One line for a parsed element and its descendants: tag, attributes, offset, children.
void DescribeParsed(const VEKLightXmlParsedElement& element, std::string& out) {
  out += std::string(element.GetTagName().ToUtf8()) + "@" + std::to_string(element.GetOffset());
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    out += std::string(" ") + element.GetAttributeName(i).ToUtf8() + "=" +
           element.GetAttributeValue(i).ToUtf8();
  }
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    out += " {";
    DescribeParsed(*static_cast<const VEKLightXmlParsedElement*>(element.GetNextChild(position)),
                   out);
    out += "}";
  }
}

// The same line from pugixml's tree (elements only).
void DescribePugixml(const pugi::xml_node& node, std::string& out) {
  out += std::string(node.name()) + "@" + std::to_string(node.offset_debug());
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    out += std::string(" ") + attribute.name() + "=" + attribute.value();
  }
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) {
      out += " {";
      DescribePugixml(child, out);
      out += "}";
    }
  }
}

// The fault that a random text carries, if any.
enum Fault {
  NONE,
  MISMATCH,         // an end tag that closes the wrong element
  INNER_DOCTYPE,    // a document type inside an element
  ROOT_DOCTYPE,     // a document type between the root's children
  DUPLICATE,        // an attribute given twice
  BAD_NAME,         // a tag name with a no-break space
  TEXT_AFTER,       // text after the root
  SECOND_ROOT,      // a second element after the root
  UNCLOSED_COMMENT, // a comment that the text ends in
  FAULT_COUNT
};

class TextMaker {
public:
  explicit TextMaker(unsigned seed) : random_(seed) {}

  std::string Make(Fault fault) {
    fault_ = fault;
    placed_ = false;
    std::string text;
    const char* const prologs[] = {"",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                                   "<!-- </a><b c='>'> -->\n",
                                   "<?pi <a>?>",
                                   "<!DOCTYPE Scene>\n",
                                   "<!DOCTYPE Scene [ <!ELEMENT Scene ANY> ]>",
                                   "\n  \t"};
    text += prologs[random_() % (sizeof prologs / sizeof prologs[0])];
    text += "<Scene version=\"2\" note='a > b'>";
    const int children = 600 + static_cast<int>(random_() % 1200);
    const int faultAt = static_cast<int>(random_() % children);
    for (int i = 0; i < children; ++i) {
      Content(text);
      if (i == faultAt && fault_ == ROOT_DOCTYPE) {
        text += "<!DOCTYPE x>";
      }
      Element(text, 1, i == faultAt);
    }
    Content(text);
    text += "</Scene>";
    const char* const epilogs[] = {"", "\n", "  \n\t", "<!-- after -->", "<?done?>\n"};
    text += epilogs[random_() % (sizeof epilogs / sizeof epilogs[0])];
    if (fault_ == TEXT_AFTER) {
      text += "stray";
    } else if (fault_ == SECOND_ROOT) {
      text += "<Other/>";
    } else if (fault_ == UNCLOSED_COMMENT) {
      text += "<!-- open";
    }
    return text;
  }

private:
  // Text, comments, character data or processing instructions between elements, sometimes with
  // markup-like bytes inside.
  void Content(std::string& text) {
    const char* const pieces[] = {"",
                                  "\n  ",
                                  " text ",
                                  "&amp;&lt;",
                                  "<!-- </x><y> -->",
                                  "<![CDATA[</x><y>]]>",
                                  "<?p </x><y>?>",
                                  "]>",
                                  "&#233;"};
    const int count = static_cast<int>(random_() % 3);
    for (int i = 0; i < count; ++i) {
      text += pieces[random_() % (sizeof pieces / sizeof pieces[0])];
    }
  }

  void Element(std::string& text, int depth, bool fault) {
    const char* const tags[] = {"Line", "Color", "a", "xsi:el", "_x-y.z", "\xC3\xA9l"};
    std::string tag = tags[random_() % (sizeof tags / sizeof tags[0])];
    if (fault && fault_ == BAD_NAME) {
      tag += "\xC2\xA0";
    }
    text += "<" + tag;
    const char* const values[] = {"0.35",         "a > b", "&lt;/a>&lt;b>", "&amp;", "&#10;",
                                  "\xE2\x82\xAC", "",      "x\ty",          "'"};
    const int attributes = static_cast<int>(random_() % 5);
    for (int i = 0; i < attributes; ++i) {
      text += " n" + std::to_string(i) + "=\"" +
              values[random_() % (sizeof values / sizeof values[0])] + "\"";
    }
    if (fault && fault_ == DUPLICATE) {
      text += " dup='1' dup='2'";
    }
    const bool empty = depth >= 4 || random_() % 3 == 0;
    if (empty && !(fault && (fault_ == MISMATCH || fault_ == INNER_DOCTYPE))) {
      text += random_() % 2 ? "/>" : " />";
      return;
    }
    text += ">";
    if (fault && fault_ == INNER_DOCTYPE) {
      text += "<!DOCTYPE x>";
    }
    const int children = static_cast<int>(random_() % 3);
    for (int i = 0; i < children; ++i) {
      Content(text);
      Element(text, depth + 1, false);
    }
    Content(text);
    text += "</" + (fault && fault_ == MISMATCH ? std::string("Wrong") : tag) +
            (random_() % 4 ? ">" : " >");
  }

  std::mt19937 random_;
  Fault fault_ = NONE;
  bool placed_ = false;
};

TEST(XmlAgainstPugixml, LargeTextsParseToPugixmlsTree) {
  TextMaker maker(11);
  for (int round = 0; round < 120; ++round) {
    // Every fault in turn, and two rounds in every FAULT_COUNT + 2 without one.
    const int pick = round % (FAULT_COUNT + 2);
    const auto fault = static_cast<Fault>(pick < FAULT_COUNT ? pick : NONE);
    const std::string text = maker.Make(fault);
    ASSERT_GT(text.size(), 16u * 1024) << "too short to be parsed in runs";

    // A text without a fault is well-formed: pugixml's tree is the one to read. Every fault
    // makes the text not well-formed, and the parse refuses it.
    VEKLightXmlDocument document;
    const HRESULT hr = document.Parse(text.data(), text.size());
    if (fault != NONE) {
      EXPECT_EQ(hr, E_FAIL) << "round " << round << ", fault " << fault;
      EXPECT_EQ(document.GetRoot(), nullptr);
      EXPECT_STRNE(document.GetErrorMessage().ToUtf8(), "") << "round " << round;
      EXPECT_LE(document.GetErrorOffset(), text.size()) << "round " << round;
      continue;
    }
    pugi::xml_document reference;
    ASSERT_TRUE(
        reference.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
        << "round " << round;
    const pugi::xml_node root = reference.document_element();
    ASSERT_EQ(hr, S_OK) << "round " << round << ": " << document.GetErrorMessage().ToUtf8()
                        << " at " << document.GetErrorOffset();
    std::string expected;
    DescribePugixml(root, expected);
    std::string actual;
    DescribeParsed(*document.GetRoot(), actual);
    ASSERT_EQ(actual, expected) << "round " << round;
  }
}

// Values too long to sit inside a string, read the whole way and in runs: kept whole, and freed
// with the document (the leak checks of the sanitizer builds watch the latter).
TEST(XmlAgainstPugixml, LongValuesReadBackWhole) {
  const std::string value(100, 'v');
  for (const int children : {1, 3000}) {
    std::string text = "<Scene>";
    for (int i = 0; i < children; ++i) {
      text += "<Line a='" + value + std::to_string(i) + "' b='short'/>";
    }
    text += "</Scene>";
    VEKLightXmlDocument document;
    ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK);
    int seen = 0;
    ChildPosition position = document.GetRoot()->GetFirstChildPosition();
    while (position != nullptr) {
      const VEKLightXmlElementItf* line = document.GetRoot()->GetNextChild(position);
      EXPECT_EQ(std::string(line->GetAttribute("a").ToUtf8()), value + std::to_string(seen));
      EXPECT_STREQ(line->GetAttribute("b").ToUtf8(), "short");
      ++seen;
    }
    EXPECT_EQ(seen, children);
    ASSERT_EQ(document.Parse("<again/>", 8), S_OK); // the long values of the first tree go
  }
}

} // namespace
