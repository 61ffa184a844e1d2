// SPDX-License-Identifier: MIT
// The stream reader's own cases: encodings (one tree and one place from every supported one, a
// clear refusal of the others), lines and columns, elements handed out with their ancestors, every
// chunk size giving the same outcome as Parse, and the bounds that keep hostile texts cheap.
#include "VEKLightXmlDocument.h"
#include "VEKXmlStreamReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Describe(const VEKLightXmlParsedElement& element) {
  std::string out = std::string("<") + element.GetTagName().ToUtf8();
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    out += std::string(" ") + element.GetAttributeName(i).ToUtf8() + "=[" +
           element.GetAttributeValue(i).ToUtf8() + "]";
  }
  out += ">";
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    out += Describe(*static_cast<const VEKLightXmlParsedElement*>(element.GetNextChild(position)));
  }
  return out + "</>";
}

// The outcome of reading `text` from an exact-size heap copy, `chunk` bytes at a time, with the
// root handed out: the tree, or the message and place of the failure.
std::string Read(const std::string& text, std::size_t chunk) {
  const std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::copy(text.begin(), text.end(), copy.get());
  VEKXmlStreamReader reader;
  reader.SetChunkSize(chunk);
  reader.SetDepth(0);
  EXPECT_EQ(reader.OpenText(copy.get(), text.size()), S_OK);
  const VEKLightXmlParsedElement* root = nullptr;
  HRESULT hr = reader.Next(root);
  std::string out = hr == S_OK ? Describe(*root) : "";
  if (hr == S_OK) {
    const VEKLightXmlParsedElement* none = nullptr;
    hr = reader.Next(none);
  }
  if (hr == S_FALSE) {
    return out;
  }
  const VEKXmlPlace place = reader.GetErrorPlace();
  return std::string("error: ") + reader.GetErrorMessage().ToUtf8() + " at " +
         std::to_string(place.offset) + " " + std::to_string(place.line) + ":" +
         std::to_string(place.column);
}

std::string Utf16(const std::string& ascii, bool little) {
  std::string out;
  for (const char c : ascii) {
    out += little ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

TEST(XmlStreamReader, EveryEncodingGivesTheSameTree) {
  const std::string expected = "<a x=[caf\xC3\xA9]><b y=[\xC3\xBF]></></>";
  const std::string latin = "<a x='caf\xE9'>\n<b y='\xFF'/></a>";
  auto declared = [](const char* name) {
    return std::string("<?xml version='1.0' encoding='") + name + "'?>";
  };
  // UTF-16 of the same text: each Latin-1 byte is one code unit.
  auto utf16 = [&](bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    return out + Utf16(declared("UTF-16") + latin, little);
  };
  const std::string texts[] = {
      "<a x='caf\xC3\xA9'>\n<b y='\xC3\xBF'/></a>",
      "\xEF\xBB\xBF<a x='caf\xC3\xA9'>\n<b y='\xC3\xBF'/></a>",
      declared("ISO-8859-1") + latin,
      declared("latin1") + latin,
      utf16(true),
      utf16(false),
      Utf16(declared("UTF-16") + latin, true), // no byte order mark: detected
      Utf16(declared("UTF-16") + latin, false),
      "\xFF\xFE" + Utf16(declared("UTF-16LE") + latin, true), // the byte order it names
  };
  for (const std::string& text : texts) {
    for (const std::size_t chunk : {1, 3, 64}) {
      EXPECT_EQ(Read(text, chunk), expected) << text << " chunk " << chunk;
    }
  }
  EXPECT_EQ(Read(declared("US-ASCII") + "<a x='cafe'/>", 2), "<a x=[cafe]></>");
}

TEST(XmlStreamReader, RefusesEncodingsItCannotRead) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"<?xml version='1.0' encoding='Shift_JIS'?><a/>", "Unsupported encoding 'Shift_JIS'"},
      {"<?xml version='1.0' encoding='UTF-16'?><a/>", "is not UTF-16"},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>", "byte order mark"},
      {"<?xml version='1.0' encoding='US-ASCII'?><a x='\xE9'/>", "US-ASCII"},
      {Utf16("<?xml version='1.0'?><a/>", true), "must declare its encoding"},
      // A byte order named against the one the text has.
      {"\xFE\xFF" + Utf16("<?xml version='1.0' encoding='utf-16le'?><a/>", false), "is UTF-16BE"},
      {"\xFF\xFE" + Utf16("<?xml version='1.0' encoding='UTF-16BE'?><a/>", true), "is UTF-16LE"},
      {std::string("\xFF\xFE<\0a\0 \0x\0=\0'\0\x00\xD8'\0/\0>\0", 20), "Lone surrogate"},
      // Encodings that are not read, said so by name rather than as a null character.
      {std::string("\0\0\xFE\xFF\0\0\0<\0\0\0a\0\0\0/\0\0\0>", 20), "UTF-32 (big-endian)"},
      {std::string("\0\0\0<\0\0\0a\0\0\0/\0\0\0>", 16), "UTF-32 (big-endian)"},
      {std::string("\xFF\xFE\0\0<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 20), "UTF-32 (little-endian)"},
      {std::string("<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 16), "UTF-32 (little-endian)"},
      {std::string("\0\0<\0\0\0a\0", 8), "UTF-32 in an unusual byte order"},
      {Utf16("<a/>", false), "UTF-16 (big-endian) with neither a byte order mark"},
      {Utf16("<a/>", true), "UTF-16 (little-endian) with neither a byte order mark"},
  };
  for (const Case& c : cases) {
    const std::string outcome = Read(c.text, 4);
    EXPECT_NE(outcome.find(c.message), std::string::npos) << outcome;
    VEKLightXmlDocument document;
    EXPECT_EQ(document.Parse(c.text.data(), c.text.size()), E_FAIL);
    EXPECT_EQ(document.GetErrorCode(), VEKXmlError::ENCODING) << outcome;
  }
}

// A chunk size of any value reads the same document: 0 is taken as 1, and a size past the
// largest as the largest, rather than wrapping the buffer's size or asking for all memory.
TEST(XmlStreamReader, AnyChunkSizeIsTakenWithinItsBounds) {
  const std::string text = "<r><a x='1'/><b y='2'/></r>";
  const std::string expected = Read(text, VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S);
  const std::size_t most = VEKXmlStreamReader::MAX_CHUNK_SIZE_S;
  const std::size_t huge = static_cast<std::size_t>(-1);
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, most, most + 1, std::size_t{1} << 40, std::size_t{1} << 63,
        huge - 64, huge - 56, huge}) {
    EXPECT_EQ(Read(text, size), expected) << size;
    // Changed while a read is under way, too.
    VEKXmlStreamReader reader;
    ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
    const VEKLightXmlParsedElement* element = nullptr;
    ASSERT_EQ(reader.Next(element), S_OK);
    reader.SetChunkSize(size);
    EXPECT_EQ(reader.Next(element), S_OK) << size;
    EXPECT_EQ(reader.Next(element), S_FALSE) << size;
  }
}

// Lines end at LF, CR LF or CR; columns count characters, not bytes; the places are the same
// whatever the encoding, the offsets those of the text as UTF-8.
TEST(XmlStreamReader, PlacesCountLinesAndCharacters) {
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse("<r>\n <a/>\r\n\xC3\xA9\xC3\xA9<b/>\r<c/></r>"), S_OK);
  const VEKLightXmlParsedElement* root = document.GetRoot();
  std::vector<std::string> places;
  ChildPosition position = root->GetFirstChildPosition();
  while (position != nullptr) {
    const auto* child = static_cast<const VEKLightXmlParsedElement*>(root->GetNextChild(position));
    places.push_back(std::to_string(child->GetOffset()) + "@" + std::to_string(child->GetLine()) +
                     ":" + std::to_string(child->GetColumn()));
  }
  EXPECT_EQ(places, (std::vector<std::string>{"6@2:2", "16@3:3", "21@4:1"}));

  const std::string bad = "<r>\n <a x='1' x='2'/></r>";
  const std::string place = " at 14 2:11";
  EXPECT_EQ(Read(bad, 5), "error: Duplicate attribute 'x'" + place);
  EXPECT_EQ(Read(std::string("\xFF\xFE", 2) + Utf16(bad, true), 5),
            "error: Duplicate attribute 'x' at 17 2:11"); // the byte order mark: 3 bytes as UTF-8
}

TEST(XmlStreamReader, HandsOutChosenElementsWithTheirAncestors) {
  const std::string text = "<scene v='1'><group g='a'><line n='1'><c/></line><line n='2'/></group>"
                           "<line n='3'/></scene>";
  VEKXmlStreamReader reader;
  const VEKLightXmlParsedElement* element = nullptr;
  EXPECT_EQ(reader.Next(element), E_INVALIDARG);
  ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
  EXPECT_EQ(reader.GetTotalBytes(), text.size());
  reader.SetSelector([](void*, const VEKLightXmlParsedElement& e,
                        std::size_t) { return std::string(e.GetTagName().ToUtf8()) == "line"; },
                     nullptr);
  std::vector<std::string> seen;
  while (reader.Next(element) == S_OK) {
    std::string line = Describe(*element) + " in";
    for (std::size_t i = 0; i < reader.GetAncestorCount(); ++i) {
      line += " " + Describe(*reader.GetAncestor(i));
    }
    seen.push_back(line);
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"<line n=[1]><c></></> in <scene v=[1]></> <group g=[a]></>",
                                      "<line n=[2]></> in <scene v=[1]></> <group g=[a]></>",
                                      "<line n=[3]></> in <scene v=[1]></>"}));
  EXPECT_EQ(reader.Next(element), S_FALSE);
  EXPECT_EQ(reader.Next(element), S_FALSE);
  EXPECT_EQ(element, nullptr);
  EXPECT_EQ(reader.GetBytesRead(), text.size());

  // The default depth: the root's children.
  ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
  reader.SetDepth(1);
  ASSERT_EQ(reader.Next(element), S_OK);
  EXPECT_STREQ(element->GetTagName().ToUtf8(), "group");
  ASSERT_EQ(reader.Next(element), S_OK);
  EXPECT_STREQ(element->GetTagName().ToUtf8(), "line");
  EXPECT_EQ(reader.Next(element), S_FALSE);
}

// Names, values, references and markup cut at every place by the chunk size: the same outcome
// as the whole text at once, for well-formed texts and faulty ones.
TEST(XmlStreamReader, EveryChunkSizeGivesTheSameOutcome) {
  const std::string long_name(300, 'n');
  const std::string texts[] = {
      "\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e '<" + long_name +
          " v=\"&#233;\"/>'><!ATTLIST r d CDATA 'def' t NMTOKENS ' a  b '>]>"
          "<r a='x&amp;y&#x20AC;\xE2\x82\xAC " +
          long_name +
          "'><!-- c --><?p d?><![CDATA[<>]]>&e;\r\n"
          "<" +
          long_name + " w='\t1\r\n2'/></r><!-- after -->",
      "<r><a b='1'></a><a b='2' b='3'/></r>",
      "<r>text ]]> more</r>",
      "<r><!-- a -- b --></r>",
      "<r>\xC3\xA9\xC3</r>",
      "<r/><?xml version='1.0'?>",
  };
  for (const std::string& text : texts) {
    const std::string whole = Read(text, text.size() + 1);
    for (std::size_t chunk = 1; chunk <= 40; ++chunk) {
      ASSERT_EQ(Read(text, chunk), whole) << "chunk " << chunk << " of " << text;
    }
  }
}

TEST(XmlStreamReader, BoundsKeepHostileTextsCheap) {
  // Entities that double ten times over, many times: refused once the expansion passes its bound.
  std::string laughs = "<!DOCTYPE r [<!ENTITY a0 'laugh laugh laugh laugh'>";
  for (int i = 1; i <= 30; ++i) {
    laughs += "<!ENTITY a" + std::to_string(i) + " '&a" + std::to_string(i - 1) + ";&a" +
              std::to_string(i - 1) + ";'>";
  }
  laughs += "]><r>&a30;</r>";
  EXPECT_NE(Read(laughs, 4096).find("Entity expansion passes its bound"), std::string::npos);
  std::string inValue = laughs.substr(0, laughs.find("]>")) + "]><r a='&a30;'/>";
  EXPECT_NE(Read(inValue, 4096).find("Entity expansion passes its bound"), std::string::npos);

  EXPECT_NE(Read("<!DOCTYPE r [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><r>&a;</r>", 8)
                .find("refers to itself"),
            std::string::npos);

  // A million nested elements, in the text and from an entity.
  const std::size_t deep = 1000000;
  std::string nested;
  for (std::size_t i = 0; i < deep; ++i) {
    nested += "<d>";
  }
  for (std::size_t i = 0; i < deep; ++i) {
    nested += "</d>";
  }
  VEKLightXmlDocument document;
  EXPECT_EQ(document.Parse(nested.data(), nested.size()), S_OK);
  const std::string fromEntity = "<!DOCTYPE r [<!ENTITY e '" + nested + "'>]><r>&e;</r>";
  EXPECT_EQ(document.Parse(fromEntity.data(), fromEntity.size()), S_OK);

  // A null byte stops the read at once.
  std::FILE* zero = std::fopen("/dev/zero", "rb");
  ASSERT_NE(zero, nullptr);
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenStream(zero), S_OK);
  const VEKLightXmlParsedElement* element = nullptr;
  EXPECT_EQ(reader.Next(element), E_FAIL);
  EXPECT_EQ(reader.GetErrorPlace().offset, 0u);
  EXPECT_LE(reader.GetBytesRead(), VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S);
  std::fclose(zero);
}

// What attribute defaults supply counts against the same bound as what entities make, across
// the whole document: a long default on an element type used many times is refused by name,
// the same default used less often is read, at any chunk size.
TEST(XmlStreamReader, DefaultsCountAgainstTheBoundOfWhatTheDocumentMakes) {
  const std::string kib64(64 * 1024, 'd');
  const auto scene = [](const std::string& subset, const std::string& element, int uses) {
    std::string text = "<!DOCTYPE r [" + subset + "]><r>";
    for (int i = 0; i < uses; ++i) {
      text += element;
    }
    return text + "</r>";
  };
  // 64 KiB from entities: sixteen references to a 4 KiB entity.
  std::string built = "<!ENTITY k '" + std::string(4096, 'k') + "'><!ATTLIST e a CDATA '";
  for (int i = 0; i < 16; ++i) {
    built += "&k;";
  }
  built += "'>";
  struct Case {
    std::string text;
    bool read;
  };
  const Case cases[] = {
      {scene("<!ATTLIST e a CDATA '" + kib64 + "'>", "<e/>", 100), true},  // 6.4 MB
      {scene("<!ATTLIST e a CDATA '" + kib64 + "'>", "<e/>", 200), false}, // 12.8 MB
      {scene("<!ATTLIST e a CDATA '" + kib64 + "'>", "<e a='given'/>", 1000), true},
      {scene(built, "<e/>", 100), true},
      {scene(built, "<e/>", 200), false},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{7}, VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S}) {
      const std::string outcome = Read(c.text, chunk);
      if (c.read) {
        EXPECT_EQ(outcome.find("error"), std::string::npos) << outcome.substr(0, 200);
      } else {
        EXPECT_NE(outcome.find("error: The attribute defaults of element <e> pass the bound"),
                  std::string::npos)
            << outcome.substr(0, 200);
      }
    }
    VEKLightXmlDocument document;
    EXPECT_EQ(document.Parse(c.text.data(), c.text.size()), c.read ? S_OK : E_FAIL);
    EXPECT_EQ(document.GetErrorCode(), c.read ? VEKXmlError::NONE : VEKXmlError::ENTITY_BOUND);
  }
}

// Every kind of failure, from the document's parse and from the stream at two chunk sizes.
TEST(XmlStreamReader, EveryFailureHasItsCode) {
  // Entities that grow ten times at each of nine levels: past the expansion bound.
  std::string laughs = "<!DOCTYPE r [<!ENTITY a0 'xxxxxxxxxx'>";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY a" + std::to_string(i) + " '";
    for (int j = 0; j < 10; ++j) {
      laughs += "&a" + std::to_string(i - 1) + ";";
    }
    laughs += "'>";
  }
  laughs += "]><r a='&a9;'/>";
  struct Case {
    std::string text;
    VEKXmlError code;
  };
  const Case cases[] = {
      {"<?xml version='1.0' encoding='EBCDIC'?><r/>", VEKXmlError::ENCODING},
      {"<r a='\xC3'/>", VEKXmlError::ENCODING},
      {std::string("\xFF\xFE<\0r\0/\0>\0\0\xD8", 12), VEKXmlError::ENCODING},
      {"<r>\x01</r>", VEKXmlError::CHARACTER},
      {std::string("<r>\0</r>", 8), VEKXmlError::CHARACTER},
      {"<r>", VEKXmlError::TRUNCATED},
      {"<r a='x", VEKXmlError::TRUNCATED},
      {"<!DOCTYPE r [", VEKXmlError::TRUNCATED},
      {"<r a=x/>", VEKXmlError::SYNTAX},
      {"<r><!-- a -- b --></r>", VEKXmlError::SYNTAX},
      {"<!DOCTYPE r [<!ATTLIST r a CDATA(b) ''>]><r/>", VEKXmlError::SYNTAX},
      {"<r></s>", VEKXmlError::TAG_MISMATCH},
      {"<r a='1' a='2'/>", VEKXmlError::DUPLICATE_ATTRIBUTE},
      {"<r a='<'/>", VEKXmlError::ATTRIBUTE_VALUE},
      {"<r a='&'/>", VEKXmlError::ATTRIBUTE_VALUE},
      {"<r a='&#0;'/>", VEKXmlError::CHARACTER_REFERENCE},
      {"<r>&#xD800;</r>", VEKXmlError::CHARACTER_REFERENCE},
      {"<r>&#12a;</r>", VEKXmlError::CHARACTER_REFERENCE},
      {"<r>&u;</r>", VEKXmlError::UNDECLARED_ENTITY},
      {"<!DOCTYPE r [<!ENTITY e SYSTEM 'e'>]><r>&e;</r>", VEKXmlError::EXTERNAL_ENTITY},
      {"<!DOCTYPE r [<!ENTITY e '&e;'>]><r>&e;</r>", VEKXmlError::RECURSIVE_ENTITY},
      {laughs, VEKXmlError::ENTITY_BOUND},
      {"", VEKXmlError::DOCUMENT},
      {"<r/><s/>", VEKXmlError::DOCUMENT},
      {"text<r/>", VEKXmlError::DOCUMENT},
      {"<r/><?xml version='1.0'?>", VEKXmlError::DOCUMENT},
  };
  for (const Case& c : cases) {
    VEKLightXmlDocument document;
    EXPECT_EQ(document.Parse(c.text.data(), c.text.size()), E_FAIL) << c.text;
    EXPECT_EQ(document.GetErrorCode(), c.code)
        << c.text << ": " << document.GetErrorMessage().ToUtf8();
    for (const std::size_t chunk : {std::size_t{1}, VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S}) {
      VEKXmlStreamReader reader;
      reader.SetChunkSize(chunk);
      ASSERT_EQ(reader.OpenText(c.text.data(), c.text.size()), S_OK);
      const VEKLightXmlParsedElement* element = nullptr;
      HRESULT hr = S_OK;
      while (hr == S_OK) {
        hr = reader.Next(element);
      }
      EXPECT_EQ(hr, E_FAIL) << c.text;
      EXPECT_EQ(reader.GetErrorCode(), c.code) << c.text << " chunk " << chunk;
    }
  }
  VEKXmlStreamReader reader;
  EXPECT_EQ(reader.OpenFile("/nonexistent/scene.xml"), E_FAIL);
  EXPECT_EQ(reader.GetErrorCode(), VEKXmlError::SOURCE);
  EXPECT_EQ(reader.OpenText("<r/>", 4), S_OK);
  EXPECT_EQ(reader.GetErrorCode(), VEKXmlError::NONE);
  EXPECT_STREQ(VEKXmlErrorName(VEKXmlError::TAG_MISMATCH), "tag-mismatch");
  EXPECT_STREQ(VEKXmlErrorName(static_cast<VEKXmlError>(200)), "unknown");
}

TEST(XmlStreamReader, ExternalEntitiesAreNeverRead) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"<!DOCTYPE r [<!ENTITY e SYSTEM 'e.xml'>]><r>&e;</r>", "external entities are not read"},
      {"<!DOCTYPE r [<!ENTITY e SYSTEM 'e.xml'>]><r a='&e;'/>", "is external"},
      {"<r>&e;</r>", "Entity 'e' is not declared"},
      {"<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'r'><r>&e;</r>",
       "Entity 'e' is not declared (the document is standalone"},
      {"<?xml version='1.0' standalone='yes'?><!DOCTYPE r [<!ENTITY % p \"<!ENTITY e ''>\">%p;]>"
       "<r>&e;</r>",
       "Entity 'e' is declared inside a parameter entity, which a standalone document cannot use"},
      {"<!DOCTYPE r [<!NOTATION n SYSTEM 'n'><!ENTITY e SYSTEM 'e' NDATA n>]><r>&e;</r>",
       "unparsed"},
  };
  for (const Case& c : cases) {
    const std::string outcome = Read(c.text, 16);
    EXPECT_NE(outcome.find(c.message), std::string::npos) << outcome;
  }
}

// The fast paths against the plain way, on random texts: lines and columns (counted eight bytes
// at a time, the last word overlapping) against a count byte by byte; names found again in their
// slot (several names a slot, names that are prefixes of others, end tags that only begin like
// the open element's name) against the names the text was made with; every chunk size.
TEST(XmlStreamReader, FastPathsAgreeWithThePlainWay) {
  std::mt19937 random(5);
  const char* const names[] = {"a",
                               "ab",
                               "abc",
                               "b",
                               "Line",
                               "Lines",
                               "Color",
                               "\xC3\xA9l",
                               "xsi:type",
                               "thickness",
                               "a-very-long-name-of-an-element"};
  const char* const gaps[] = {"",         " ",
                              "\n",       "\r\n",
                              "\r",       "\t",
                              "\xC3\xA9", "\xE2\x82\xAC\n  ",
                              "abcdefgh", "0123456789abcdef\n"};
  auto pick = [&](const auto& list) { return list[random() % (sizeof list / sizeof list[0])]; };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    std::vector<std::string> expected; // one line an element, in document order
    std::vector<std::string> open;
    auto place = [&text]() {
      std::uint64_t line = 1, column = 1;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) {
          ++line, column = 1;
        } else if (c == '\r') {
          ++line, column = 1;
        } else if (c != '\n' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
          ++column;
        }
      }
      return std::to_string(line) + ":" + std::to_string(column);
    };
    for (int step = 0; step < 60 || !open.empty(); ++step) {
      if (!open.empty()) {
        text += pick(gaps);
      }
      if (step >= 60 || (!open.empty() && random() % 3 == 0)) {
        text += "</" + open.back() + (random() % 2 ? ">" : " >");
        open.pop_back();
        continue;
      }
      const std::string tag = open.empty() && step > 0 ? "" : pick(names);
      if (tag.empty()) {
        break;
      }
      std::string line = place() + " " + tag;
      text += "<" + tag;
      const int attributes = static_cast<int>(random() % 4);
      std::vector<std::string> used;
      for (int i = 0; i < attributes; ++i) {
        const std::string name = pick(names);
        if (std::find(used.begin(), used.end(), name) != used.end()) {
          continue;
        }
        used.push_back(name);
        text += std::string(random() % 2 ? " " : "\n ") + name + "='" + name + "v'";
        line += " " + name + "=" + name + "v";
      }
      expected.push_back(line);
      if (random() % 3 == 0) {
        text += "/>";
      } else {
        text += ">";
        open.push_back(tag);
      }
    }
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{9}, std::size_t{4096}}) {
      VEKXmlStreamReader reader;
      reader.SetChunkSize(chunk);
      reader.SetDepth(0);
      ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
      const VEKLightXmlParsedElement* root = nullptr;
      ASSERT_EQ(reader.Next(root), S_OK) << reader.GetErrorMessage().ToUtf8() << "\n" << text;
      std::vector<std::string> seen;
      std::vector<const VEKLightXmlParsedElement*> stack{root};
      while (!stack.empty()) { // document order
        const VEKLightXmlParsedElement* e = stack.back();
        stack.pop_back();
        std::string line = std::to_string(e->GetLine()) + ":" + std::to_string(e->GetColumn()) +
                           " " + e->GetTagName().ToUtf8();
        for (int i = 0; i < e->GetAttributeCount(); ++i) {
          line += std::string(" ") + e->GetAttributeName(i).ToUtf8() + "=" +
                  e->GetAttributeValue(i).ToUtf8();
        }
        seen.push_back(line);
        std::vector<const VEKLightXmlParsedElement*> children;
        ChildPosition position = e->GetFirstChildPosition();
        while (position != nullptr) {
          children.push_back(
              static_cast<const VEKLightXmlParsedElement*>(e->GetNextChild(position)));
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
      }
      ASSERT_EQ(seen, expected) << "round " << round << ", chunk " << chunk << "\n" << text;
    }
  }
  // End tags that begin like the open element's name, or that it begins like.
  for (const char* text : {"<a></ab>", "<ab></a>", "<Line></Lines>", "<a><b></a></b>"}) {
    EXPECT_NE(Read(text, 64).find("does not match"), std::string::npos) << text;
  }
}

// A reader moved from is as one just made (nothing open, no failure, the default depth) and
// reads a document of its own; the reader moved to goes on where the first was, with its
// settings.
TEST(XmlStreamReader, AMovedFromReaderIsAsANewOne) {
  const std::string text = "<r><g><a/><b/><c/></g></r>";
  VEKXmlStreamReader first;
  first.SetChunkSize(3);
  first.SetDepth(2);
  ASSERT_EQ(first.OpenText(text.data(), text.size()), S_OK);
  const VEKLightXmlParsedElement* element = nullptr;
  ASSERT_EQ(first.Next(element), S_OK);
  EXPECT_STREQ(element->GetTagName().ToUtf8(), "a");

  VEKXmlStreamReader second(std::move(first));
  const auto expectNew = [](VEKXmlStreamReader& reader) {
    EXPECT_EQ(reader.GetAncestorCount(), 0u);
    EXPECT_EQ(reader.GetErrorCode(), VEKXmlError::NONE);
    EXPECT_STREQ(reader.GetErrorMessage().ToUtf8(), "");
    EXPECT_EQ(reader.GetBytesRead(), 0u);
    EXPECT_EQ(reader.GetElementEnd(), 0u);
    const VEKLightXmlParsedElement* none = nullptr;
    EXPECT_EQ(reader.Next(none), E_INVALIDARG);
    ASSERT_EQ(reader.OpenText("<r><x/></r>", 11), S_OK);
    ASSERT_EQ(reader.Next(none), S_OK);
    EXPECT_STREQ(none->GetTagName().ToUtf8(), "x"); // at depth 1, the default
    EXPECT_EQ(reader.Next(none), S_FALSE);
  };
  expectNew(first);
  ASSERT_EQ(second.Next(element), S_OK);
  EXPECT_STREQ(element->GetTagName().ToUtf8(), "b");
  EXPECT_EQ(second.GetAncestorCount(), 2u);

  // Assigned over a reader that failed: the failure goes with its source.
  VEKXmlStreamReader third;
  ASSERT_EQ(third.OpenText("<r></s>", 7), S_OK);
  ASSERT_EQ(third.Next(element), E_FAIL);
  third = std::move(second);
  EXPECT_EQ(third.GetErrorCode(), VEKXmlError::NONE);
  ASSERT_EQ(third.Next(element), S_OK);
  EXPECT_STREQ(element->GetTagName().ToUtf8(), "c");
  EXPECT_EQ(third.Next(element), S_FALSE);
  expectNew(second);
}

} // namespace
