// SPDX-License-Identifier: MIT
// The stream reader's own cases: encodings (one tree and one place from every supported one, a
// clear refusal of the others, every name and alias), characters past U+FFFF in UTF-16, the
// characters of names at every edge of their ranges, lines and columns, elements handed out with
// their ancestors, every chunk size giving the same outcome as Parse, the bounds that keep hostile
// texts cheap, and a reader that reads again keeping nothing of its last document.
#include "VEKDescribe.h"
#include "VEKLightXmlDocument.h"
#include "VEKXmlStreamReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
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

// The tests' own encoders, to build texts from code points: UTF-8 (a surrogate code point as its
// three bytes, which no reader takes), UTF-16 code units (a pair past U+FFFF), and code units
// as bytes in either order.
std::string Utf8(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

std::u16string Units(const std::u32string& text) {
  std::u16string out;
  for (const char32_t c : text) {
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Bytes(const std::u16string& units, bool little) {
  std::string out;
  for (const char16_t unit : units) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out += little ? std::string{low, high} : std::string{high, low};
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

// Characters past U+FFFF come in UTF-16 as surrogate pairs: in either byte order they read to the
// tree and the places of their UTF-8 form, in names and in values, with the pair cut by the chunk
// at every byte; a pair out of order, a surrogate without its partner or a text that ends inside
// a pair is refused.
TEST(XmlStreamReader, SurrogatePairsDecodeInNamesAndValues) {
  const std::u32string text = U"<\U00010000\U000EFFFF x\U0001F600='\U0010FFFF\U00040000'>\n"
                              U"<b y='a\U00010000b'/></\U00010000\U000EFFFF>";
  const std::string tree = "<\xF0\x90\x80\x80\xF3\xAF\xBF\xBF x\xF0\x9F\x98\x80=[\xF4\x8F\xBF\xBF"
                           "\xF1\x80\x80\x80]><b y=[a\xF0\x90\x80\x80"
                           "b]></></>";
  ASSERT_EQ(Read(Utf8(text), 64), tree);
  // A fault after them: the same message and place as in UTF-8 (each byte order mark counts 3).
  const std::u32string faulty = U"<\U00010000 a='\U0010FFFF'\n\U00010000='1' \U00010000='2'/>";
  const std::string place = Read("\xEF\xBB\xBF" + Utf8(faulty), 64);
  ASSERT_EQ(place, "error: Duplicate attribute '" + Utf8(U"\U00010000") + "' at 27 2:7");
  for (const bool little : {true, false}) {
    const std::string bom = little ? "\xFF\xFE" : "\xFE\xFF";
    const std::string declared =
        Bytes(Units(U"<?xml version='1.0' encoding='UTF-16'?>" + text), little);
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
      EXPECT_EQ(Read(bom + Bytes(Units(text), little), chunk), tree) << little << " " << chunk;
      EXPECT_EQ(Read(declared, chunk), tree) << little << " " << chunk;
      EXPECT_EQ(Read(bom + Bytes(Units(faulty), little), chunk), place) << little << " " << chunk;
    }
    struct Case {
      std::u16string units;
      const char* message;
    };
    const Case refused[] = {
        {u"<a x='" + std::u16string{0xDC00, 0xD800} + u"'/>", "Lone surrogate"},
        {u"<a x='" + std::u16string{0xD800, 0xD800, 0xDC00} + u"'/>", "Lone surrogate"},
        {u"<a x='" + std::u16string{0xDBFF, 0xE000} + u"'/>", "Lone surrogate"},
        {u"<a x='" + std::u16string{0xDFFF} + u"'/>", "Lone surrogate"},
        {u"<a" + std::u16string{0xDBFF, u'/', u'>'}, "Lone surrogate"},
        {u"<a/>" + std::u16string{0xD800}, "ends inside a character"},
    };
    for (const Case& c : refused) {
      for (const std::size_t chunk : {1, 3, 64}) {
        const std::string outcome = Read(bom + Bytes(c.units, little), chunk);
        EXPECT_NE(outcome.find(c.message), std::string::npos) << outcome;
      }
    }
    // One byte short of a code unit.
    const std::string odd = bom + Bytes(u"<a/>", little) + "\n";
    EXPECT_NE(Read(odd, 2).find("ends inside a character"), std::string::npos);
  }
}

// Every encoding name and alias a declaration may give, in any letter case, reads its text as
// that encoding, and only where the text can be in it (no UTF-8 byte order mark before a
// single-byte encoding, UTF-16 names for UTF-16 texts only and their byte order when they name
// one); any other name is refused.
TEST(XmlStreamReader, EncodingNamesAndAliases) {
  enum Family { UTF8, UTF16, UTF16LE, UTF16BE, LATIN1, ASCII };
  struct Name {
    const char* name;
    Family family;
  };
  const Name names[] = {
      {"UTF-8", UTF8},        {"UTF8", UTF8},
      {"UTF-16", UTF16},      {"UTF-16LE", UTF16LE},
      {"UTF-16BE", UTF16BE},  {"ISO-10646-UCS-2", UTF16},
      {"ISO-8859-1", LATIN1}, {"ISO_8859-1", LATIN1},
      {"ISO8859-1", LATIN1},  {"LATIN1", LATIN1},
      {"LATIN-1", LATIN1},    {"L1", LATIN1},
      {"CP819", LATIN1},      {"IBM819", LATIN1},
      {"ISO-IR-100", LATIN1}, {"CSISOLATIN1", LATIN1},
      {"US-ASCII", ASCII},    {"ASCII", ASCII},
      {"ISO646-US", ASCII},   {"ANSI_X3.4-1968", ASCII},
      {"US", ASCII},          {"IBM367", ASCII},
      {"CP367", ASCII},       {"CSASCII", ASCII},
  };
  // The forms a text comes in, each with the same element.
  enum Form { PLAIN, UTF8_BOM, LE_BOM, BE_BOM, LE, BE };
  const std::string tree = "<a x=[caf\xC3\xA9]></>";
  auto text = [](const std::string& name, Form form, Family family) {
    const std::string declaration = "<?xml version='1.0' encoding='" + name + "'?>";
    // In a single-byte encoding the element's é is one byte, as it is one code unit in UTF-16.
    const std::string latin =
        declaration + (family == ASCII ? "<a x='cafe'/>" : "<a x='caf\xE9'/>");
    switch (form) {
    case PLAIN:
      return family == LATIN1 || family == ASCII ? latin : declaration + "<a x='caf\xC3\xA9'/>";
    case UTF8_BOM:
      return "\xEF\xBB\xBF" + declaration + "<a x='caf\xC3\xA9'/>";
    case LE_BOM:
      return "\xFF\xFE" + Utf16(latin, true);
    case BE_BOM:
      return "\xFE\xFF" + Utf16(latin, false);
    case LE:
      return Utf16(latin, true);
    default:
      return Utf16(latin, false);
    }
  };
  auto accepts = [](Family family, Form form) {
    const bool utf16 = form == LE_BOM || form == BE_BOM || form == LE || form == BE;
    const bool little = form == LE_BOM || form == LE;
    switch (family) {
    case UTF8:
      return !utf16;
    case LATIN1:
    case ASCII:
      return form == PLAIN;
    case UTF16:
      return utf16;
    case UTF16LE:
      return utf16 && little;
    default:
      return utf16 && !little;
    }
  };
  for (const Name& name : names) {
    std::string lower = name.name;
    std::string mixed = name.name;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
      mixed[i] = i % 2 == 1 ? lower[i] : mixed[i];
    }
    for (const std::string& spelling : {std::string(name.name), lower, mixed}) {
      for (const Form form : {PLAIN, UTF8_BOM, LE_BOM, BE_BOM, LE, BE}) {
        const std::string outcome = Read(text(spelling, form, name.family), 3);
        const std::string expected = name.family == ASCII ? "<a x=[cafe]></>" : tree;
        if (accepts(name.family, form)) {
          EXPECT_EQ(outcome, expected) << spelling << " in form " << form;
        } else {
          EXPECT_EQ(outcome.rfind("error: The encoding is declared as '" + spelling + "'", 0), 0u)
              << spelling << " in form " << form << ": " << outcome;
        }
      }
    }
  }
  // Names of no encoding read here, near misses of those that are among them.
  for (const char* name : {"Shift_JIS", "UTF-32", "UCS-4", "UTF-7", "UTF", "UTF-88", "UTF-16X",
                           "ISO-8859-2", "ISO-8859-15", "ISO-8859-10", "windows-1252", "LATIN2",
                           "L2", "U", "ASCII7", "US-ASCI", "CP8190", "EBCDIC-US"}) {
    const std::string outcome = Read(text(name, PLAIN, UTF8), 3);
    EXPECT_EQ(outcome.rfind(std::string("error: Unsupported encoding '") + name + "'", 0), 0u)
        << outcome;
  }
  for (const char* name : {"", "8BIT", "UTF 8", "UTF-8 ", "-UTF8", ".UTF8"}) {
    const std::string outcome = Read(text(name, PLAIN, UTF8), 3);
    EXPECT_EQ(outcome.rfind("error: Malformed encoding name", 0), 0u) << outcome;
  }
}

// The characters of names as the name productions give them: each range's first and last code
// point, and those just outside it, taken or refused alike at the start and further on of element
// names, attribute names and name tokens, and by the writer's name check.
TEST(XmlStreamReader, NameCharactersAtTheEdgesOfEveryRange) {
  struct Range {
    char32_t first;
    char32_t last;
    bool start; // NameStartChar; otherwise a NameChar only
  };
  const Range ranges[] = {
      {':', ':', true},         {'A', 'Z', true},       {'_', '_', true},
      {'a', 'z', true},         {0xC0, 0xD6, true},     {0xD8, 0xF6, true},
      {0xF8, 0x2FF, true},      {0x370, 0x37D, true},   {0x37F, 0x1FFF, true},
      {0x200C, 0x200D, true},   {0x2070, 0x218F, true}, {0x2C00, 0x2FEF, true},
      {0x3001, 0xD7FF, true},   {0xF900, 0xFDCF, true}, {0xFDF0, 0xFFFD, true},
      {0x10000, 0xEFFFF, true}, {'-', '-', false},      {'.', '.', false},
      {'0', '9', false},        {0xB7, 0xB7, false},    {0x300, 0x36F, false},
      {0x203F, 0x2040, false},
  };
  auto in = [&](char32_t c, bool startOnly) {
    for (const Range& range : ranges) {
      if (c >= range.first && c <= range.last && (range.start || !startOnly)) {
        return true;
      }
    }
    return false;
  };
  auto parses = [](const std::string& text) {
    VEKLightXmlDocument document;
    return document.Parse(text.data(), text.size()) == S_OK;
  };
  auto writes = [](const std::string& name) {
    VEKLightXmlElement element;
    element.SetTagName(VEKUnicodeString(name.data(), name.size()));
    std::string text;
    const bool tag = VEKWriteXml(element, text) == S_OK;
    element.SetTagName("a");
    element.SetAttribute(VEKUnicodeString(name.data(), name.size()), "1");
    EXPECT_EQ(VEKWriteXml(element, text) == S_OK, tag) << name;
    return tag;
  };
  for (const Range& range : ranges) {
    const char32_t before = range.first - 1;
    const char32_t after = range.last + 1;
    for (const char32_t c : {before, range.first, range.last, after}) {
      const std::string s = Utf8(std::u32string(1, c));
      const bool start = in(c, true);
      const bool name = in(c, false);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      SCOPED_TRACE(std::string(code) + (start ? " starts a name" : name ? " goes on a name" : ""));
      EXPECT_EQ(parses("<" + s + "/>"), start);
      EXPECT_EQ(parses("<a" + s + "/>"), name);
      EXPECT_EQ(parses("<a " + s + "='1'/>"), start);
      EXPECT_EQ(parses("<a b" + s + "='1'/>"), name);
      EXPECT_EQ(parses("<!DOCTYPE a [<!ATTLIST a b (" + s + ") #IMPLIED>]><a/>"), name);
      EXPECT_EQ(writes(s), start);
      EXPECT_EQ(writes("a" + s), name);
    }
  }
  // The name read is the name written, past U+FFFF too.
  VEKLightXmlDocument document;
  const std::string name = Utf8(U"\U00010000\u00B7\u0300\u203F\U000EFFFF");
  const std::string text = "<" + name + " " + name + "='1'/>";
  ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK);
  EXPECT_EQ(Describe(*document.GetRoot()), "<" + name + " " + name + "=[1]></>");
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

// Past a few ten thousand new names between the elements handed out the reader forgets those
// no open element holds, and what it hands out is as before: the open ancestors' tags and
// attribute names, the declarations' names (a default supplied by its type) and the names met
// again after a sweep (a duplicate attribute still found, a selector still choosing by name).
TEST(XmlStreamReader, ForgottenNamesLeaveWhatIsHandedOutAsItWas) {
  constexpr int NEW_NAMES_S = 60000; // past the table's bound several times over
  std::string text = "<!DOCTYPE r [<!ATTLIST x d CDATA 'dv'>]><r><o1 k1='v'><o2 k2='w'>";
  for (int i = 0; i < NEW_NAMES_S; ++i) {
    const std::string n = std::to_string(i);
    text += "<e" + n + " a" + n + "='" + n + "'/>";
    if (i % 20000 == 0) {
      text += "<x/>";
    }
  }
  text += "<x/><e7 a7='again'/></o2></o1><x d='own'/>";
  const std::string good = text + "</r>";
  std::size_t handed = 0;
  bool again = false; // e7 met a second time
  std::string odd;
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenText(good.data(), good.size()), S_OK);
  reader.SetSelector(
      [](void*, const VEKLightXmlParsedElement& e, std::size_t) {
        return e.GetTagName().ToUtf8()[0] != 'o' && e.GetTagName() != VEKUnicodeString("r");
      },
      nullptr);
  const VEKLightXmlParsedElement* element = nullptr;
  while (reader.Next(element) == S_OK) {
    std::string line = Describe(*element) + " in";
    for (std::size_t i = 0; i < reader.GetAncestorCount(); ++i) {
      line += " " + Describe(*reader.GetAncestor(i));
    }
    const std::string tag = element->GetTagName().ToUtf8();
    if (tag[0] == 'e') {
      const std::string n = tag.substr(1);
      const std::string value = n == "7" && again ? "again" : n;
      again = again || n == "7";
      const std::string expected =
          "<e" + n + " a" + n + "=[" + value + "]></> in <r></> <o1 k1=[v]></> <o2 k2=[w]></>";
      if (line != expected && odd.empty()) {
        odd = line + " (expected " + expected + ")";
      }
    } else if (tag == "x" && line != "<x d=[dv]></> in <r></> <o1 k1=[v]></> <o2 k2=[w]></>" &&
               line != "<x d=[own]></> in <r></>" && odd.empty()) {
      odd = line;
    }
    ++handed;
  }
  EXPECT_EQ(odd, "");
  EXPECT_EQ(handed, static_cast<std::size_t>(NEW_NAMES_S) + 1 + 3 + 2);
  EXPECT_EQ(reader.Next(element), S_FALSE) << reader.GetErrorMessage().ToUtf8();

  const std::string duplicate = text + "<b z='1' z='2'/></r>";
  ASSERT_EQ(reader.OpenText(duplicate.data(), duplicate.size()), S_OK);
  while (reader.Next(element) == S_OK) {
  }
  EXPECT_EQ(reader.GetErrorCode(), VEKXmlError::DUPLICATE_ATTRIBUTE);
}

// Ancestors with more attributes than a block of their stack holds (256), among others with few,
// each shown to the selector and kept whole while open; closed in turn as the reading goes on.
TEST(XmlStreamReader, AncestorsWithManyAttributesAreKeptWhole) {
  const auto attributes = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += " a" + std::to_string(i) + "='" + std::to_string(i % 7) + "'";
    }
    return text;
  };
  std::string text = "<r" + attributes(300) + "><s" + attributes(2) + "><t" + attributes(1000) +
                     "><c/></t><t" + attributes(257) + "><c/></t></s></r>";
  std::vector<int> counts;
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
  reader.SetSelector(
      [](void* seen, const VEKLightXmlParsedElement& e, std::size_t) {
        static_cast<std::vector<int>*>(seen)->push_back(e.GetAttributeCount());
        return e.GetTagName() == VEKUnicodeString("c");
      },
      &counts);
  const VEKLightXmlParsedElement* element = nullptr;
  std::vector<std::string> ancestors;
  while (reader.Next(element) == S_OK) {
    std::string line;
    for (std::size_t i = 0; i < reader.GetAncestorCount(); ++i) {
      const VEKLightXmlParsedElement& a = *reader.GetAncestor(i);
      const int last = a.GetAttributeCount() - 1;
      line += std::string(a.GetTagName().ToUtf8()) + ":" + std::to_string(last + 1) + ":" +
              a.GetAttributeName(last).ToUtf8() + "=" + a.GetAttributeValue(last).ToUtf8() + " ";
    }
    ancestors.push_back(line);
  }
  EXPECT_EQ(reader.GetErrorMessage().ToUtf8(), std::string());
  EXPECT_EQ(counts, (std::vector<int>{300, 2, 1000, 0, 257, 0}));
  EXPECT_EQ(ancestors, (std::vector<std::string>{"r:300:a299=5 s:2:a1=1 t:1000:a999=5 ",
                                                 "r:300:a299=5 s:2:a1=1 t:257:a256=4 "}));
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

// Everything a read to the end gives: each element handed out with its ancestors and places, the
// references skipped before it, and how the read ended (the message and place of a failure).
std::string ReadAll(VEKXmlStreamReader& reader) {
  std::string out;
  const auto skipped = [&] {
    for (std::size_t i = 0; const VEKXmlSkippedEntity* entity = reader.GetSkippedEntity(i); ++i) {
      out += std::string("skipped ") + entity->name.ToUtf8() + "@" +
             std::to_string(entity->place.offset) + ":" + std::to_string(entity->place.line) + ":" +
             std::to_string(entity->place.column) + "\n";
    }
  };
  const VEKLightXmlParsedElement* element = nullptr;
  HRESULT hr = S_OK;
  while ((hr = reader.Next(element)) == S_OK) {
    skipped();
    for (std::size_t i = 0; i < reader.GetAncestorCount(); ++i) {
      out += "^" + VEKDescribeHead(*reader.GetAncestor(i)) + "\n";
    }
    out += VEKDescribeSubtree(*element);
  }
  if (hr == S_FALSE) {
    skipped();
    return out + "end";
  }
  const VEKXmlPlace place = reader.GetErrorPlace();
  return out + "error: " + reader.GetErrorMessage().ToUtf8() + " at " +
         std::to_string(place.offset) + " " + std::to_string(place.line) + ":" +
         std::to_string(place.column);
}

// A reader opened again, after a failure anywhere (in its declarations, an element, a comment,
// an entity's replacement text, the declaration of its encoding) or in the middle of a document,
// keeps nothing of the last document: not its entities, attribute lists, standalone declaration,
// external subset, skipped references, encoding, places or expansion so far. Each second
// document reads as it does in a new reader; a document parsed again likewise.
TEST(XmlStreamReader, AReaderOpenedAgainKeepsNothingOfTheLastDocument) {
  std::string laughs = "<!DOCTYPE r [<!ENTITY a0 'laugh laugh laugh laugh'>";
  for (int i = 1; i <= 24; ++i) {
    laughs += "<!ENTITY a" + std::to_string(i) + " '&a" + std::to_string(i - 1) + ";&a" +
              std::to_string(i - 1) + ";'>";
  }
  laughs += "]><r>&a24;</r>";
  const std::string firsts[] = {
      "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>\n"
      "<!DOCTYPE r [<!ENTITY e 'v'><!ATTLIST r d CDATA 'def'><!ATTLIST c n NMTOKENS #IMPLIED>]>\n"
      "<r>\n<c n=' a  b '>&e;</c>\n<c x='\xE9' x='2'/></r>",
      "<!DOCTYPE r SYSTEM 'r.dtd' [<!ENTITY % p ''>%p;%q;<!ENTITY f 'w'>]><r>&u;<c/><a><b>",
      laughs,
      "<!DOCTYPE r [<!ENTITY e '<a><b>'>]><r>&e;</r>",
      "<r><c/><!-- never closed",
      "<r><c/><![CDATA[ never closed",
      "<?xml version='1.0' encoding='ISO-8859-1'",
      "\xFF\xFE" +
          Utf16("<?xml version='1.0' encoding='UTF-16' standalone='yes'?><r><c/>\x01", true),
      "<r><c a='1'/><c b='2'/><c/></r>", // left after its first element
  };
  const std::string seconds[] = {
      "<r>\n<c a='&e;'/></r>",
      "<r><c n=' a  b ' x='caf\xC3\xA9'/></r>",
      "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'v'>\">%p;]><r><c a='&e;'/></r>",
      "<!DOCTYPE r [<!ENTITY e 'x'>]><r><c a='&e;'>&e;</c></r>",
      "<!DOCTYPE r SYSTEM 'r'><r>\n<c a='&u;'/></r>",
      "<!DOCTYPE r [<!ENTITY x 'y'>]><r>&u;</r>",
      "<r><c/></r>",
      "<r><c></r>",
  };
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    for (const std::string& second : seconds) {
      VEKXmlStreamReader fresh;
      fresh.SetChunkSize(chunk);
      ASSERT_EQ(fresh.OpenText(second.data(), second.size()), S_OK);
      const std::string expected = ReadAll(fresh);
      VEKLightXmlDocument parsed;
      const HRESULT parsedResult = parsed.Parse(second.data(), second.size());
      const std::string parsedTree =
          parsedResult == S_OK ? VEKDescribeSubtree(*parsed.GetRoot()) : "";
      for (const std::string& first : firsts) {
        SCOPED_TRACE("chunk " + std::to_string(chunk) + ", after " + first);
        VEKXmlStreamReader reader;
        reader.SetChunkSize(chunk);
        ASSERT_EQ(reader.OpenText(first.data(), first.size()), S_OK);
        if (&first == &firsts[std::size(firsts) - 1]) {
          const VEKLightXmlParsedElement* element = nullptr;
          ASSERT_EQ(reader.Next(element), S_OK);
        } else {
          ASSERT_NE(ReadAll(reader).find("error: "), std::string::npos);
        }
        ASSERT_EQ(reader.OpenText(second.data(), second.size()), S_OK);
        EXPECT_EQ(ReadAll(reader), expected) << second;

        VEKLightXmlDocument document;
        document.Parse(first.data(), first.size());
        EXPECT_EQ(document.Parse(second.data(), second.size()), parsedResult) << second;
        EXPECT_EQ(document.GetRoot() != nullptr ? VEKDescribeSubtree(*document.GetRoot()) : "",
                  parsedTree)
            << second;
        EXPECT_STREQ(document.GetErrorMessage().ToUtf8(), parsed.GetErrorMessage().ToUtf8());
        EXPECT_EQ(document.GetErrorPlace().line, parsed.GetErrorPlace().line);
        EXPECT_EQ(document.GetErrorPlace().column, parsed.GetErrorPlace().column);
        EXPECT_EQ(document.GetSkippedEntityCount(), parsed.GetSkippedEntityCount());
      }
    }
  }
}

// References in an attribute value enter their entities on the frames of content: what is
// skipped or refused inside one is placed at the reference in the literal (or, for a start tag
// in content's replacement text, at the reference in content), and the start tag keeps its own
// place, at every chunk size.
TEST(XmlStreamReader, ValuesEnterEntitiesOnTheFramesOfContent) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  const Case cases[] = {
      {"<!DOCTYPE r SYSTEM 'r' [<!ENTITY e 'a&u;'>]>\n<r>\n <c a='x&e;'/></r>",
       "skipped u@57:3:9\n^46@2:1 <r>\n51@3:2 <c a=\"xa\">\nend"},
      {"<!DOCTYPE r [<!ENTITY e \"<c a='&e;'/>\">]><r>&e;</r>",
       "error: Entity 'e' refers to itself at 44 1:45"},
      {"<!DOCTYPE r [<!ENTITY l '&#60;'>]><r>\n<c a='b&l;'/></r>",
       "error: '<' in an attribute value, from the replacement text of entity 'l' at 45 2:8"},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      VEKXmlStreamReader reader;
      reader.SetChunkSize(chunk);
      ASSERT_EQ(reader.OpenText(c.text, std::strlen(c.text)), S_OK);
      EXPECT_EQ(ReadAll(reader), c.outcome) << c.text << ", chunk " << chunk;
    }
  }
}

} // namespace
