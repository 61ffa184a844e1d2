// SPDX-License-Identifier: MIT
// The XML conformance cases: every well-formed case is accepted and every other refused, by
// VEKLightXmlDocument::Parse and by VEKXmlStreamReader reading the file in small chunks, with the
// same message and place; and the cases paired with a canonical output read to the same elements
// and attributes (entities expanded, defaults supplied, values normalised) as that output.
// Beside them, tables of small documents on the rules the cases leave out: which undeclared
// entities are only skipped, what a standalone document may not use, line ends inside
// replacement text, the blanks an attribute-list declaration requires, parameter entities that
// hold declarations, and character references in every place and at their edges.
#include "VEKLightXmlDocument.h"
#include "VEKXmlStreamReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string DATA_S = VEK_XMLCONF_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::pair<std::string, std::string>> Pairs(const std::string& list) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::ifstream in(DATA_S + "/" + list);
  std::string first;
  std::string second;
  while (in >> first >> second) {
    pairs.emplace_back(first, second);
  }
  return pairs;
}

// One line for an element and its descendants: tag, attributes ordered by name, children.
std::string Describe(const VEKLightXmlParsedElement& element) {
  std::vector<std::pair<std::string, std::string>> attributes;
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    attributes.emplace_back(element.GetAttributeName(i).ToUtf8(),
                            std::string(element.GetAttributeValue(i).ToUtf8(),
                                        element.GetAttributeValue(i).GetSizeInBytes()));
  }
  std::sort(attributes.begin(), attributes.end());
  std::string out = std::string("<") + element.GetTagName().ToUtf8();
  for (const auto& [name, value] : attributes) {
    out += " " + name + "=[" + value + "]";
  }
  out += ">";
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    out += Describe(*static_cast<const VEKLightXmlParsedElement*>(element.GetNextChild(position)));
  }
  return out + "</>";
}

struct Outcome {
  HRESULT result = E_FAIL;
  std::string message;
  VEKXmlPlace place;
  std::string tree;
  std::string skipped; // "&name@offset" or "%name@offset" for each skipped reference
};

template <typename Reader> void AddSkipped(const Reader& reader, std::string& out) {
  for (std::size_t i = 0; const VEKXmlSkippedEntity* entity = reader.GetSkippedEntity(i); ++i) {
    out += (out.empty() ? "" : " ") + std::string(entity->parameter ? "%" : "&") +
           entity->name.ToUtf8() + "@" + std::to_string(entity->place.offset) + ":" +
           std::to_string(entity->place.line) + ":" + std::to_string(entity->place.column);
  }
}

Outcome ParseText(const std::string& text) {
  VEKLightXmlDocument document;
  Outcome outcome;
  outcome.result = document.Parse(text.data(), text.size());
  outcome.message = document.GetErrorMessage().ToUtf8();
  outcome.place = document.GetErrorPlace();
  if (document.GetRoot() != nullptr) {
    outcome.tree = Describe(*document.GetRoot());
    AddSkipped(document, outcome.skipped);
    EXPECT_EQ(document.GetSkippedEntityCount(),
              static_cast<std::uint64_t>(
                  std::count(outcome.skipped.begin(), outcome.skipped.end(), '@')));
  }
  return outcome;
}

// The stream reader's read, `chunk` bytes at a time, with the root handed out.
Outcome Stream(VEKXmlStreamReader& reader) {
  Outcome outcome;
  const VEKLightXmlParsedElement* root = nullptr;
  outcome.result = reader.Next(root);
  AddSkipped(reader, outcome.skipped);
  if (outcome.result == S_OK) {
    outcome.tree = Describe(*root);
    const VEKLightXmlParsedElement* none = nullptr;
    outcome.result = reader.Next(none);
    AddSkipped(reader, outcome.skipped);
    outcome.result = outcome.result == S_FALSE ? S_OK : outcome.result;
    if (outcome.result != S_OK) {
      outcome.tree.clear(); // a failure in the epilog leaves no tree, as Parse does
    }
  }
  if (outcome.result != S_OK) {
    outcome.skipped.clear();
  }
  outcome.message = reader.GetErrorMessage().ToUtf8();
  outcome.place = reader.GetErrorPlace();
  return outcome;
}

Outcome StreamFile(const std::string& path, std::size_t chunk) {
  VEKXmlStreamReader reader;
  reader.SetChunkSize(chunk);
  reader.SetDepth(0);
  if (reader.OpenFile(path.c_str()) != S_OK) {
    Outcome outcome;
    outcome.message = "cannot open";
    return outcome;
  }
  return Stream(reader);
}

// `text` from an exact-size heap copy, as a whole and streamed at several chunk sizes, each way
// with the same outcome.
Outcome ReadEveryWay(const std::string& text) {
  const std::unique_ptr<char[]> copy(new char[text.size()]);
  std::copy(text.begin(), text.end(), copy.get());
  VEKLightXmlDocument document;
  const Outcome parsed = ParseText(std::string(copy.get(), text.size()));
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{64} * 1024}) {
    VEKXmlStreamReader reader;
    reader.SetChunkSize(chunk);
    reader.SetDepth(0);
    EXPECT_EQ(reader.OpenText(copy.get(), text.size()), S_OK);
    const Outcome streamed = Stream(reader);
    EXPECT_EQ(streamed.result, parsed.result) << text << " chunk " << chunk;
    EXPECT_EQ(streamed.message, parsed.message) << text << " chunk " << chunk;
    EXPECT_EQ(streamed.tree, parsed.tree) << text << " chunk " << chunk;
    EXPECT_EQ(streamed.skipped, parsed.skipped) << text << " chunk " << chunk;
  }
  return parsed;
}

std::string Where(const VEKXmlPlace& place) {
  return std::to_string(place.offset) + " (" + std::to_string(place.line) + ":" +
         std::to_string(place.column) + ")";
}

TEST(XmlConformance, EveryCaseIsJudgedRightByBothWays) {
  const auto cases = Pairs("manifest.txt");
  ASSERT_EQ(cases.size(), 400u);
  int wrong = 0;
  for (const auto& [type, file] : cases) {
    const std::string path = DATA_S + "/" + file;
    const bool wellFormed = type != "not-wf";
    const Outcome parsed = ParseText(ReadFile(path));
    const bool accepted = parsed.result == S_OK;
    if (accepted != wellFormed) {
      ++wrong;
      ADD_FAILURE() << file << " (" << type << ") " << (accepted ? "accepted" : "refused: ")
                    << parsed.message << " at " << Where(parsed.place);
      continue;
    }
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64} * 1024}) {
      const Outcome streamed = StreamFile(path, chunk);
      EXPECT_EQ(streamed.result, parsed.result) << file << " chunk " << chunk;
      EXPECT_EQ(streamed.message, parsed.message) << file << " chunk " << chunk;
      EXPECT_EQ(Where(streamed.place), Where(parsed.place)) << file << " chunk " << chunk;
      EXPECT_EQ(streamed.tree, parsed.tree) << file << " chunk " << chunk;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(XmlConformance, TreesAreThoseOfTheCanonicalOutputs) {
  const auto pairs = Pairs("outputs.txt");
  ASSERT_EQ(pairs.size(), 132u);
  for (const auto& [input, output] : pairs) {
    const Outcome read = ParseText(ReadFile(DATA_S + "/" + input));
    const Outcome canonical = ParseText(ReadFile(DATA_S + "/" + output));
    ASSERT_EQ(canonical.result, S_OK) << output << ": " << canonical.message;
    EXPECT_EQ(read.tree, canonical.tree) << input;
  }
}

const std::string STANDALONE_S = "<?xml version='1.0' standalone='yes'?>";

// A reference to an undeclared entity is a well-formedness fault only where the document could
// not declare it elsewhere: no external subset and no parameter entity reference, or standalone.
// Elsewhere it is skipped and reported; after a parameter entity that is not read, the entity
// and attribute-list declarations of a document that is not standalone are checked, not used.
TEST(XmlConformance, UndeclaredEntitiesAreSkippedWhereTheDocumentAllows) {
  struct Case {
    std::string text;
    std::string tree; // empty: refused
    std::string skipped;
  };
  const Case cases[] = {
      {"<!DOCTYPE r [<!ENTITY % p ''>%p;]><r>&u;</r>", "<r></>", "&u@37:1:38"},
      {"<!DOCTYPE r SYSTEM 'r.dtd'><r>\n&u;</r>", "<r></>", "&u@31:2:1"},
      {"<!DOCTYPE r SYSTEM 'r.dtd'><r a='x&u;y' b='&v;'/>", "<r a=[xy] b=[]></>",
       "&u@34:1:35 &v@43:1:44"},
      {"<!DOCTYPE r [%q;]><r/>", "<r></>", "%q@13:1:14"},
      {"<!DOCTYPE r [<!ENTITY % p SYSTEM 'p'>%p;<!ENTITY e 'x'><!ATTLIST r a CDATA 'd'>]>"
       "<r>&e;</r>",
       "<r></>", "%p@37:1:38 &e@84:1:85"},
      {"<!DOCTYPE r [<!ENTITY % p ''>%p;<!ENTITY e 'x'><!ATTLIST r a CDATA 'd'>]><r b='&e;'/>",
       "<r a=[d] b=[x]></>", ""},
      {"<!DOCTYPE r [<!ENTITY % p '<!ENTITY e \"v\">'>%p;]><r a='&e;'/>", "<r a=[v]></>", ""},
      {"<!DOCTYPE r [<!ENTITY % p ''>%p;<!ENTITY e '&u;'>]><r>&e;</r>", "<r></>", "&u@54:1:55"},
      {STANDALONE_S + "<!DOCTYPE r [<!ENTITY % p SYSTEM 'p'>%p;<!ENTITY e 'x'>"
                      "<!ATTLIST r a CDATA 'd'>]><r b='&e;'/>",
       "<r a=[d] b=[x]></>", "%p@75:1:76"},
      // Refused: nothing may be declared elsewhere, or the document says it is standalone.
      {"<r>&u;</r>", "", ""},
      {"<!DOCTYPE r [<!ENTITY e 'x'>]><r a='&u;'/>", "", ""},
      {STANDALONE_S + "<!DOCTYPE r SYSTEM 'r.dtd'><r>&u;</r>", "", ""},
      {STANDALONE_S + "<!DOCTYPE r [<!ENTITY % p ''>%p;]><r a='&u;'/>", "", ""},
      {STANDALONE_S + "<!DOCTYPE r [%q;]><r/>", "", ""},
      // A standalone document may not use what a parameter entity declares.
      {STANDALONE_S + "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e ''>\">%p;]><r>&e;</r>", "", ""},
      {STANDALONE_S + "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e ''>\">%p;]><r a='&e;'/>", "", ""},
      {"<?xml version='1.0' standalone='no'?><!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'v'>\">"
       "%p;]><r a='&e;'/>",
       "<r a=[v]></>", ""},
  };
  for (const Case& c : cases) {
    const Outcome read = ReadEveryWay(c.text);
    EXPECT_EQ(read.result, c.tree.empty() ? E_FAIL : S_OK) << c.text << ": " << read.message;
    EXPECT_EQ(read.tree, c.tree) << c.text;
    EXPECT_EQ(read.skipped, c.skipped) << c.text;
  }
}

// Line ends are normalised in the document's own text only: a CR LF that character references
// put into replacement text is two characters, so two spaces in an attribute value.
TEST(XmlConformance, LineEndsFromCharacterReferencesStayTwoCharacters) {
  struct Case {
    std::string text;
    std::string tree;
  };
  const Case cases[] = {
      {"<!DOCTYPE r [<!ENTITY e \"<s c='&#xD;&#xA;'/>\">]><r>&e;</r>", "<r><s c=[  ]></></>"},
      {"<!DOCTYPE r [<!ENTITY e '&#xD;&#xA;'>]><r c='&e;'/>", "<r c=[  ]></>"},
      {"<!DOCTYPE r [<!ENTITY % p \"<!ATTLIST r c CDATA '&#xD;&#xA;'>\">%p;]><r/>",
       "<r c=[  ]></>"},
      {"<!DOCTYPE r [<!ENTITY e \"<s c='a&#xD;b'/>\">]><r>&e;</r>", "<r><s c=[a b]></></>"},
      {"<r c='&#xD;&#xA;'/>", "<r c=[\r\n]></>"},
      {"<r c='a\r\nb'/>", "<r c=[a b]></>"},
      {"<!DOCTYPE r [<!ENTITY e \"<s c='a\r\nb'/>\">]><r>&e;</r>", "<r><s c=[a b]></></>"},
      {"<!DOCTYPE r [<!ATTLIST r c CDATA 'a\r\nb'>]><r/>", "<r c=[a b]></>"},
  };
  for (const Case& c : cases) {
    const Outcome read = ReadEveryWay(c.text);
    EXPECT_EQ(read.result, S_OK) << c.text << ": " << read.message;
    EXPECT_EQ(read.tree, c.tree) << c.text;
  }
}

// An attribute type keyword is followed by a blank, and so is an enumeration: for every keyword.
TEST(XmlConformance, AttributeTypesNeedTheirBlanks) {
  const std::string notation = "<!NOTATION b SYSTEM 'b'>";
  for (const char* keyword :
       {"CDATA", "ID", "IDREF", "IDREFS", "ENTITY", "ENTITIES", "NMTOKEN", "NMTOKENS"}) {
    const std::string k = keyword;
    for (const std::string& attribute : {k + "(b) #IMPLIED", k + "#IMPLIED", k + "'x'"}) {
      const std::string text = "<!DOCTYPE r [<!ATTLIST r a " + attribute + ">]><r/>";
      EXPECT_EQ(ReadEveryWay(text).result, E_FAIL) << text;
    }
    const std::string text = "<!DOCTYPE r [<!ATTLIST r a " + k + " #IMPLIED>]><r/>";
    EXPECT_EQ(ReadEveryWay(text).result, S_OK) << text;
  }
  const std::string refused[] = {
      notation + "<!ATTLIST r a NOTATION(b) #IMPLIED>",
      notation + "<!ATTLIST r a NOTATION (b)#IMPLIED>",
      "<!ATTLIST r a (b)#IMPLIED>",
      "<!ATTLIST r a (b)'b'>",
  };
  for (const std::string& subset : refused) {
    const std::string text = "<!DOCTYPE r [" + subset + "]><r/>";
    EXPECT_EQ(ReadEveryWay(text).result, E_FAIL) << text;
  }
  for (const std::string& subset :
       {notation + "<!ATTLIST r a NOTATION (b) #IMPLIED>", std::string("<!ATTLIST r a (b) 'b'>"),
        std::string("<!ATTLIST r a ( b | c ) #IMPLIED>")}) {
    const std::string text = "<!DOCTYPE r [" + subset + "]><r/>";
    EXPECT_EQ(ReadEveryWay(text).result, S_OK) << text << ": " << ReadEveryWay(text).message;
  }
}

// Internal parameter entities whose replacement text holds declarations: what they declare is
// declared where the reference stands (entities, attribute defaults and types, through nested
// references), the first declaration of a name binding; a declaration must begin and end in the
// same replacement text, and a parameter entity may not hold itself or close the subset.
TEST(XmlConformance, ParameterEntitiesThatHoldDeclarations) {
  struct Case {
    std::string subset;
    std::string element;
    std::string tree; // empty: refused
  };
  const Case cases[] = {
      {"<!ENTITY % d \"<!ENTITY e 'v'><!ATTLIST r a CDATA 'def'><!ELEMENT r ANY>"
       "<!NOTATION n SYSTEM 'n'><!-- c --><?p x?>\">%d;",
       "<r b='&e;'>&e;</r>", "<r a=[def] b=[v]></>"},
      {"<!ENTITY % d \"<!ATTLIST r a NMTOKENS #IMPLIED>\">%d;", "<r a='  x  y '/>",
       "<r a=[x y]></>"},
      {"<!ENTITY % d \"<!ATTLIST r a CDATA '&#38;#65;&#38;lt;'>\">%d;", "<r/>", "<r a=[A<]></>"},
      {"<!ENTITY % d \"<!ENTITY e '&#38;#65;'>\">%d;", "<r a='&e;'/>", "<r a=[A]></>"},
      // Nested: the replacement text of p is the reference %q;.
      {"<!ENTITY % q \"<!ENTITY e 'w'>\"><!ENTITY % p '&#37;q;'>%p;", "<r a='&e;'/>",
       "<r a=[w]></>"},
      {"<!ENTITY % d \"<!ENTITY e 'first'>\">%d;%d;<!ENTITY e 'second'>", "<r a='&e;'/>",
       "<r a=[first]></>"},
      {"<!ENTITY e 'first'><!ENTITY % d \"<!ENTITY e 'second'>\">%d;", "<r a='&e;'/>",
       "<r a=[first]></>"},
      {"<!ENTITY % d \"<!ATTLIST r a CDATA 'first'>\">%d;<!ATTLIST r a CDATA 'second'>", "<r/>",
       "<r a=[first]></>"},
      {"<!ENTITY % d \"<!ENTITY e '<s/>'>\"><!ENTITY % f '%d;'>", "<r/>", ""},
      {"<!ENTITY % d \"<!ENTITY e 'v'\">%d;>", "<r/>", ""},
      {"<!ENTITY % d \"<!ATTLIST r\">%d; a CDATA 'x'>", "<r/>", ""},
      {"<!ENTITY % d '<!--'>%d; -->", "<r/>", ""},
      {"<!ENTITY % d '&#37;d;'>%d;", "<r/>", ""},
      {"<!ENTITY % q '&#37;p;'><!ENTITY % p '&#37;q;'>%p;", "<r/>", ""},
      {"<!ENTITY % d ']>'>%d;", "<r/>", ""},
      {"<!ENTITY % d 'text'>%d;", "<r/>", ""},
      {"<!ENTITY % d \"<!ENTITY e '%d;'>\">%d;", "<r/>", ""},
  };
  for (const Case& c : cases) {
    const std::string text = "<!DOCTYPE r [" + c.subset + "]>" + c.element;
    const Outcome read = ReadEveryWay(text);
    EXPECT_EQ(read.result, c.tree.empty() ? E_FAIL : S_OK) << text << ": " << read.message;
    EXPECT_EQ(read.tree, c.tree) << text;
  }
}

// Character references in every place they may stand: in the document's attribute values and
// content, in an entity's replacement text (written there as &#38;#...;) used in either, and in
// entity values and attribute defaults; at the edges of each UTF-8 length and of the characters
// XML allows, with the forms that are refused.
TEST(XmlConformance, CharacterReferencesEverywhereAndAtTheEdges) {
  struct Case {
    const char* reference; // without its '&'
    const char* utf8;      // null: refused
  };
  const Case cases[] = {
      {"#65;", "A"},
      {"#x4A;", "J"},
      {"#x4a;", "J"},
      {"#x7F;", "\x7F"},
      {"#128;", "\xC2\x80"},
      {"#x7FF;", "\xDF\xBF"},
      {"#x800;", "\xE0\xA0\x80"},
      {"#xD7FF;", "\xED\x9F\xBF"},
      {"#xE000;", "\xEE\x80\x80"},
      {"#xFFFD;", "\xEF\xBF\xBD"},
      {"#x10000;", "\xF0\x90\x80\x80"},
      {"#x40000;", "\xF1\x80\x80\x80"},
      {"#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"#1114111;", "\xF4\x8F\xBF\xBF"},
      {"#x0000000041;", "A"},
      {"#00000065;", "A"},
      {"#9;", "\t"},
      {"#xA;", "\n"},
      {"#13;", "\r"},
      {"#x20;", " "},
      {"#60;", "<"},
      {"#38;", "&"},
      {"#0;", nullptr},
      {"#8;", nullptr},
      {"#x1F;", nullptr},
      {"#xD800;", nullptr},
      {"#xDFFF;", nullptr},
      {"#xFFFE;", nullptr},
      {"#xFFFF;", nullptr},
      {"#x110000;", nullptr},
      {"#1114112;", nullptr},
      {"#4294967361;", nullptr}, // 2^32 + 65
      {"#x100000041;", nullptr},
      {"#X41;", nullptr},
      {"#;", nullptr},
      {"#x;", nullptr},
      {"#6a;", nullptr},
      {"#x4g;", nullptr},
      {"#65", nullptr},
      {"# 65;", nullptr},
  };
  for (const Case& c : cases) {
    const std::string reference = std::string("&") + c.reference;
    // The same reference in replacement text: its '&' written as a reference.
    const std::string inEntity = std::string("&#38;") + c.reference;
    const std::string value = c.utf8 != nullptr ? c.utf8 : "";
    const std::string accepted = "<r a=[" + value + "]></>";
    struct Place {
      std::string text;
      std::string tree;
    };
    const Place places[] = {
        {"<r a='" + reference + "'/>", accepted},
        {"<r>" + reference + "</r>", "<r></>"},
        {"<!DOCTYPE r [<!ENTITY e '" + inEntity + "'>]><r a='&e;'/>", accepted},
        {"<!DOCTYPE r [<!ENTITY e '" + inEntity + "'>]><r>&e;</r>", "<r></>"},
        {"<!DOCTYPE r [<!ENTITY e '" + reference + "'>]><r/>", "<r></>"},
        {"<!DOCTYPE r [<!ATTLIST r a CDATA '" + reference + "'>]><r/>", accepted},
    };
    for (const Place& place : places) {
      const Outcome read = ReadEveryWay(place.text);
      EXPECT_EQ(read.result, c.utf8 != nullptr ? S_OK : E_FAIL)
          << place.text << ": " << read.message;
      EXPECT_EQ(read.tree, c.utf8 != nullptr ? place.tree : "") << place.text;
    }
  }
  // A '<' or '&' that a character reference puts into an entity's value is markup where the
  // entity is used: refused in an attribute value, or read as a reference there.
  const Outcome lessThan = ReadEveryWay("<!DOCTYPE r [<!ENTITY e '&#60;'>]><r a='&e;'/>");
  EXPECT_EQ(lessThan.result, E_FAIL);
  const Outcome ampersand = ReadEveryWay("<!DOCTYPE r [<!ENTITY e '&#38;#38;#65;'>]><r a='&e;'/>");
  EXPECT_EQ(ampersand.tree, "<r a=[&#65;]></>") << ampersand.message;
}

} // namespace
