// SPDX-License-Identifier: MIT
// The platform's XML reader beside expat on the same bytes: every XML
// conformance case, a fixed corpus of damaged documents (bytes deleted,
// markup characters, NUL and 0xFF inserted, neighbours swapped, every
// truncation of the small cases) and every byte in every place of its class
// must get the same verdict, and the same elements and attributes where both
// accept; the writer's names and values are held to expat too. The only
// differences allowed are those the named predicates of VEKExpatOracle.h
// recognise.
#include "VEKExpatOracle.h"

#include "VEKLightXmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct Case {
  std::string name;
  std::string text;
};

std::vector<Case> ConformanceCases() {
  const std::string folder = VEK_XMLCONF_DIR;
  std::ifstream manifest(folder + "/manifest.txt");
  std::vector<Case> cases;
  std::string type;
  std::string path;
  while (manifest >> type >> path) {
    cases.push_back({path, ReadFile(folder + "/" + path)});
  }
  return cases;
}

// One line for an element: depth, name, the attributes the start tag gave in
// their order, then the defaulted ones in name order.
std::string Describe(std::size_t depth, const std::string& name,
                     std::vector<std::pair<std::string, std::string>> attributes,
                     std::size_t specified) {
  std::sort(attributes.begin() + static_cast<std::ptrdiff_t>(specified), attributes.end());
  std::string line = std::to_string(depth) + " <" + name + ">";
  for (const auto& a : attributes) {
    line += " " + a.first + "=\"" + a.second + "\"";
  }
  return line;
}

struct Element {
  std::string description;
  std::uint64_t offset;
  std::uint64_t line;
  std::uint64_t column;
};

struct Verdict {
  bool accepted = false;
  std::string message;
  VEKXmlPlace place;
  std::vector<Element> elements;
};

void Flatten(const VEKLightXmlParsedElement& element, std::size_t depth,
             const std::vector<std::size_t>& specifiedCounts, std::vector<Element>& out) {
  // Iterative, in document order, so that deep documents do not recurse.
  std::vector<std::pair<const VEKLightXmlParsedElement*, std::size_t>> pending{{&element, depth}};
  while (!pending.empty()) {
    const VEKLightXmlParsedElement* e = pending.back().first;
    const std::size_t d = pending.back().second;
    pending.pop_back();
    std::vector<std::pair<std::string, std::string>> attributes;
    for (int i = 0; i < e->GetAttributeCount(); ++i) {
      attributes.emplace_back(e->GetAttributeName(i).ToUtf8(), e->GetAttributeValue(i).ToUtf8());
    }
    const std::size_t index = out.size();
    const std::size_t specified =
        index < specifiedCounts.size() ? std::min(specifiedCounts[index], attributes.size()) : 0;
    out.push_back({Describe(d, e->GetTagName().ToUtf8(), attributes, specified), e->GetOffset(),
                   e->GetLine(), e->GetColumn()});
    std::vector<const VEKLightXmlParsedElement*> children;
    ChildPosition position = e->GetFirstChildPosition();
    while (position != nullptr) {
      children.push_back(static_cast<const VEKLightXmlParsedElement*>(e->GetNextChild(position)));
    }
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.emplace_back(*child, d + 1);
    }
  }
}

// Parses an exact-size copy of `text`, so that AddressSanitizer sees any read
// past its end.
Verdict ReadWithPlatform(const std::string& text, const VEKExpatResult& expat) {
  std::unique_ptr<char[]> copy(new char[text.size()]);
  std::memcpy(copy.get(), text.data(), text.size());
  VEKLightXmlDocument document;
  Verdict verdict;
  verdict.accepted = document.Parse(copy.get(), text.size()) == S_OK;
  verdict.message = document.GetErrorMessage().ToUtf8();
  verdict.place = document.GetErrorPlace();
  if (verdict.accepted) {
    std::vector<std::size_t> specified;
    for (const VEKExpatElement& e : expat.elements) {
      specified.push_back(e.specified);
    }
    Flatten(*document.GetRoot(), 0, specified, verdict.elements);
  }
  return verdict;
}

// Offsets of elements are comparable when the text is UTF-8 (the reader counts
// UTF-8 bytes).
bool IsUtf8(const std::string& text) {
  if (text.size() >= 2 &&
      ((text[0] == '\xFE' && text[1] == '\xFF') || (text[0] == '\xFF' && text[1] == '\xFE') ||
       text[0] == '\0' || text[1] == '\0')) {
    return false;
  }
  const std::string head = text.substr(0, 100);
  const std::size_t encoding = head.find("encoding=");
  if (encoding == std::string::npos || head.compare(0, 5, "<?xml") != 0) {
    return true;
  }
  std::string name = head.substr(encoding + 10, 5);
  std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  return name == "utf-8" || head.substr(encoding + 10, 8).find("ascii") != std::string::npos;
}

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text.substr(0, 400)) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\n') {
      out += "\\n";
    } else if (b < 0x20 || b >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return text.size() > 400 ? out + "..." : out;
}

// Compares the two readings of `text`; gives a description of the disagreement,
// or "".
std::string Compare(const std::string& text) {
  const VEKExpatResult expat = VEKReadWithExpat(text, true);
  const Verdict ours = ReadWithPlatform(text, expat);
  std::ostringstream why;
  if (expat.accepted != ours.accepted) {
    if (VEKAllowedExpatDifference(text, expat, ours.accepted, ours.message, ours.place.offset) !=
        nullptr) {
      return "";
    }
    why << (ours.accepted ? "accepted, expat refuses: " : "refused, expat accepts: ")
        << (ours.accepted ? XML_ErrorString(expat.error) : ours.message) << " at "
        << (ours.accepted ? expat.errorOffset : ours.place.offset);
    return why.str();
  }
  if (!ours.accepted) {
    return "";
  }
  if (ours.elements.size() != expat.elements.size()) {
    why << ours.elements.size() << " elements, expat " << expat.elements.size();
    return why.str();
  }
  const bool utf8 = IsUtf8(text);
  for (std::size_t i = 0; i < ours.elements.size(); ++i) {
    const VEKExpatElement& e = expat.elements[i];
    const Element& o = ours.elements[i];
    const std::string expected = Describe(e.depth, e.name, e.attributes, e.specified);
    if (o.description != expected) {
      why << "element " << i << ": " << o.description << "\n  expat: " << expected;
      return why.str();
    }
    // The platform's offset is that of the tag name, expat's that of the '<'; both give the
    // line and column of the '<' (expat's column counts from 0).
    if ((utf8 && o.offset != e.offset + 1) || o.line != e.line || o.column != e.column + 1) {
      why << "element " << i << " at " << o.offset << " (" << o.line << ":" << o.column
          << "), expat's '<' at " << e.offset << " (" << e.line << ":" << e.column + 1 << ")";
      return why.str();
    }
  }
  return "";
}

void ExpectAgreement(const std::vector<Case>& cases) {
  int failures = 0;
  for (const Case& c : cases) {
    const std::string why = Compare(c.text);
    if (!why.empty() && ++failures <= 20) {
      ADD_FAILURE() << c.name << ": " << why << "\n  text: " << Printable(c.text);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases.size() << " documents";
}

TEST(XmlAgainstExpat, ConformanceCases) {
  const std::vector<Case> cases = ConformanceCases();
  ASSERT_EQ(cases.size(), 400u);
  ExpectAgreement(cases);
}

// Small scene-like documents, with a DTD of defaults and entities in one of
// them.
const char* const SCENES_S[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"2\">\n  "
    "<Line "
    "xsi:type=\"LineAttributes\" lineType=\"dashed\" width=\"3\">\n    <Color "
    "red=\"10\" "
    "green=\"20\" blue=\"30\" alpha=\"128\"/>\n  </Line>\n  <!-- a note -->\n  "
    "<Point "
    "symbol=\"cross\"><?app data?></Point>\n</Scene>\n",
    "<!DOCTYPE Scene [\n<!ATTLIST Color alpha CDATA \"255\" kind (rgb|hsv) "
    "'rgb'>\n<!ENTITY "
    "red \"&#x31;0\">\n<!ENTITY pair \"a='&red;' b\">\n]>\n<Scene "
    "note=\"&pair;\"><Color "
    "red=\"&red;\" green='&#32;x  "
    "y&#9;'/><Text>&lt;&amp;&pair;<![CDATA[<&]]></Text></Scene>",
    ("<S\xC3\xA9ne \xC3\xA9t\xC3\xA9=\"\xE2\x82\xAC\"><a\n b = '1'\r\n "
     "c=\"&#x10000;\"/>"
     "</S\xC3\xA9ne >"),
};

// The corpus: each small well-formed UTF-8 case and each scene, damaged in
// fixed random ways.
std::vector<Case> MutatedCases() {
  std::vector<Case> sources;
  for (Case& c : ConformanceCases()) {
    if (c.name.find("/not-wf/") == std::string::npos && c.text.size() <= 4096 && IsUtf8(c.text)) {
      sources.push_back(std::move(c));
    }
  }
  for (const char* scene : SCENES_S) {
    sources.push_back({"scene", scene});
  }
  const char* const INSERTS_S[] = {"<", "&", "\"", "]]>", "--", "", "\xFF"};
  std::mt19937 random(2024);
  std::vector<Case> cases;
  for (const Case& source : sources) {
    const std::string& t = source.text;
    if (t.empty()) {
      continue;
    }
    const auto at = [&](std::size_t extra) { return random() % (t.size() + extra); };
    for (int round = 0; round < 12; ++round) {
      const std::size_t i = at(0);
      cases.push_back(
          {source.name + " less byte " + std::to_string(i), t.substr(0, i) + t.substr(i + 1)});
      for (std::size_t k = 0; k < 7; ++k) {
        const std::size_t j = at(1);
        const std::string insert = k == 5 ? std::string(1, '\0') : std::string(INSERTS_S[k]);
        cases.push_back({source.name + " insert " + std::to_string(k) + " at " + std::to_string(j),
                         t.substr(0, j) + insert + t.substr(j)});
      }
      if (t.size() >= 2) {
        std::string swapped = t;
        const std::size_t s = random() % (t.size() - 1);
        std::swap(swapped[s], swapped[s + 1]);
        cases.push_back({source.name + " swap " + std::to_string(s), swapped});
      }
    }
    if (t.size() <= 300) {
      for (std::size_t cut = 0; cut < t.size(); ++cut) {
        cases.push_back({source.name + " cut at " + std::to_string(cut), t.substr(0, cut)});
      }
    }
  }
  return cases;
}

TEST(XmlAgainstExpat, DamagedDocuments) {
  const std::vector<Case> cases = MutatedCases();
  ASSERT_GT(cases.size(), 10000u);
  ExpectAgreement(cases);
}

// Every byte value, and a few multi-byte characters, in each place where the byte classes of
// the reader and the writer decide: a name's first and later bytes, between attributes, in
// character data, in attribute values in either quote, in comments, processing instructions,
// CDATA sections, end tags, references and entity values, before and after the root. The
// reader gives expat's verdict and tree; the writer takes a name exactly when expat reads it as
// one, and a value exactly when expat takes it as text, and expat reads back what it wrote.
TEST(XmlAgainstExpat, EveryByteInEveryPlaceThatItsClassDecides) {
  std::vector<std::string> units;
  for (int b = 0; b < 256; ++b) {
    units.emplace_back(1, static_cast<char>(b));
  }
  for (const char* unit :
       {"\xC3\xA9", "\xC2\xB7", "\xC2\xA0", "\xE2\x82\xAC", "\xEF\xBF\xBE", "\xF0\x9F\x98\x80"}) {
    units.emplace_back(unit);
  }
  // Each @ stands for the unit.
  const char* const places[] = {"<@a/>",
                                "<a@/>",
                                "<a b@='1'/>",
                                "<a@b='1'/>",
                                "<a b@=@'1'/>",
                                "<a>@</a>",
                                "<a>x@y</a>",
                                "<a>x@]>y</a>",
                                "<a b=\"x@y\"/>",
                                "<a b='x@y'/>",
                                "<a><!--x@y--></a>",
                                "<a><!--x@-y--></a>",
                                "<a><?p x@y?></a>",
                                "<a><?p x@>y?></a>",
                                "<a><![CDATA[x@y]]></a>",
                                "<a><![CDATA[x@]>y]]></a>",
                                "<a@></a@>",
                                "<a>&@;</a>",
                                "<a>&#@;</a>",
                                "<!DOCTYPE a [<!ENTITY e 'x@y'>]><a b='&e;'>&e;</a>",
                                "@<a/>",
                                "<a/>@"};
  int failures = 0;
  const auto fail = [&failures](const std::string& what) {
    if (++failures <= 20) {
      ADD_FAILURE() << what;
    }
  };
  for (const std::string& unit : units) {
    for (const char* place : places) {
      std::string text = place;
      for (std::size_t at = text.find('@'); at != std::string::npos;
           at = text.find('@', at + unit.size())) {
        text.replace(at, 1, unit);
      }
      const std::string why = Compare(text);
      if (!why.empty()) {
        fail(Printable(text) + ": " + why);
      }
    }
    for (const std::string& name : {"a" + unit, unit + "a"}) {
      VEKLightXmlElement element;
      element.SetTagName(VEKUnicodeString(name.data(), name.size()));
      std::string written;
      const bool taken = VEKWriteXml(element, written) == S_OK;
      const std::string tag = "<" + name + "/>";
      const VEKExpatResult read = VEKReadWithExpat(tag, true);
      const bool isName = read.accepted && read.elements.size() == 1 &&
                          read.elements[0].name == name; // not "a" of "<a />"
      if (taken != isName && !VEKIsFifthEditionNameDifference(tag)) {
        fail("name " + Printable(name) + (taken ? " written" : " refused") + ", expat differs");
      }
    }
    const std::string value = "x" + unit + "y";
    VEKLightXmlElement element;
    element.SetTagName("a");
    element.SetAttribute("b", VEKUnicodeString(value.data(), value.size()));
    std::string written;
    if (VEKWriteXml(element, written) == S_OK) {
      const VEKExpatResult back = VEKReadWithExpat(written, true);
      if (!back.accepted || back.elements.size() != 1 || back.elements[0].attributes.size() != 1 ||
          back.elements[0].attributes[0].second != value) {
        fail("value " + Printable(value) + " written as " + Printable(written) +
             ", which expat does not read back");
      }
    } else if (VEKReadWithExpat("<a>" + value + "</a>", false).accepted) {
      fail("value " + Printable(value) + " refused, expat takes it as text");
    }
  }
  EXPECT_EQ(failures, 0);
}

// The predicates recognise the differences they are meant for, and nothing
// close to them.
TEST(XmlAgainstExpat, AllowedDifferencesAreNarrow) {
  // A name character of the current recommendation that expat's older tables
  // lack.
  EXPECT_TRUE(VEKIsFifthEditionNameDifference("<a\xE2\x81\xB0 b\xF0\x90\x80\x80=\"1\"/>"));
  EXPECT_FALSE(VEKIsFifthEditionNameDifference("<a\xE2\x81\xB0 b=\"1\"></a>"));
  EXPECT_FALSE(VEKIsFifthEditionNameDifference("<a\xC2\xBF/>")); // U+00BF is no name character
  EXPECT_FALSE(VEKIsFifthEditionNameDifference("<a/>"));
  // The same in an entity's replacement text, which expat refuses at the reference.
  EXPECT_TRUE(
      VEKIsFifthEditionNameDifference("<!DOCTYPE r [<!ENTITY t '<\xEF\xBB\xBFo/>'>]><r>&t;</r>"));
  EXPECT_FALSE(
      VEKIsFifthEditionNameDifference("<!DOCTYPE r [<!ENTITY t '<\xC2\xBFo/>'>]><r>&t;</r>"));

  const std::string external = "<!DOCTYPE d SYSTEM \"d.dtd\"><d>&undeclared;</d>";
  const VEKExpatResult skipped = VEKReadWithExpat(external, false);
  EXPECT_TRUE(VEKIsUnreadEntityDifference(external, skipped, external.find('&')));
  EXPECT_TRUE(VEKIsUnreadEntityDifference(external, skipped, external.find(';')));
  EXPECT_FALSE(VEKIsUnreadEntityDifference(external, skipped, external.find("</d>")));
  const std::string standalone = "<!DOCTYPE d [<!ENTITY e 'x'>]><d>&e;</d>";
  const VEKExpatResult read = VEKReadWithExpat(standalone, false);
  EXPECT_FALSE(VEKIsUnreadEntityDifference(standalone, read, standalone.find("&e")));
  const std::string system = "<!DOCTYPE d [<!ENTITY e SYSTEM 'e.xml'><!ENTITY i '&e;'>]><d>&i;</d>";
  const VEKExpatResult nested = VEKReadWithExpat(system, false);
  EXPECT_TRUE(VEKIsUnreadEntityDifference(system, nested, system.find("&i")));

  // After a parameter entity it does not read, expat checks no declaration; the reader still
  // refuses a malformed one there, and only there.
  const std::string unchecked =
      "<!DOCTYPE d [<!ENTITY a '&b;'>%p;<!ENTITY b '&c;'><!ENTITY c '&c(1;'>]><d>&a;</d>";
  const VEKExpatResult past = VEKReadWithExpat(unchecked, false);
  EXPECT_TRUE(past.accepted);
  EXPECT_TRUE(VEKIsUncheckedDeclarationDifference(unchecked, past, unchecked.find("&c(")));
  EXPECT_FALSE(VEKIsUncheckedDeclarationDifference(unchecked, past, unchecked.find("%p")));
  const std::string internal = "<!DOCTYPE d [<!ENTITY % p ''>%p;<!ENTITY c '&c(1;'>]><d/>";
  EXPECT_FALSE(VEKIsUncheckedDeclarationDifference(internal, VEKReadWithExpat(internal, false),
                                                   internal.find("&c(")));
  VEKLightXmlDocument document;
  EXPECT_EQ(document.Parse(unchecked.data(), unchecked.size()), E_FAIL);
  EXPECT_NE(document.GetErrorMessage().ToUtf8(), std::string());

  // Expat takes any version number; only a refusal inside the literal is explained by it.
  const std::string version = "<?xml version='1.x'?><d/>";
  const VEKExpatResult lax = VEKReadWithExpat(version, false);
  EXPECT_TRUE(VEKIsVersionNumberDifference(version, lax, version.find('1')));
  EXPECT_FALSE(VEKIsVersionNumberDifference(version, lax, version.find("<d")));
  const std::string right = "<?xml version='1.10'?><d/>";
  EXPECT_FALSE(VEKIsVersionNumberDifference(right, VEKReadWithExpat(right, false), 15));
}

} // namespace
