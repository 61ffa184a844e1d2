// SPDX-License-Identifier: MIT
// XML text in and out: parse errors with message and offset, trees in document order, escaping
// on write, and names and values that cannot be written.
#include "VEKDescribe.h"
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"
#include "VEKXmlStreamReader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Builds an element with a tag and nothing else; the tests add attributes and children to the
// returned value before writing it.
VEKLightXmlElement Leaf(const char* tag) {
  VEKLightXmlElement element;
  element.SetTagName(tag);
  return element;
}

// ---- Parsing

TEST(LightXmlDocument, ParsesATreeWithAttributesInDocumentOrder) {
  // The input mixes the kinds of markup the tree leaves out: declaration, DOCTYPE, comments, text,
  // a processing instruction and CDATA. None of them shows up in the description expected below,
  // which holds elements and attributes only. Both quote styles are used on the root.
  const char* const text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE Line>\n"
                           "<!-- before -->\n"
                           "<Line xsi:type='LineAttributes' lineType=\"solid\" thickness='0.35'>\n"
                           "  <Color red='1' green='2' blue='3'/>\n"
                           "  text <!-- inside --> <?pi data?> <![CDATA[ raw ]]>\n"
                           "  <Other><Inner a='&lt;&amp;&gt;&quot;&apos;&#233;&#x20AC;'/></Other>\n"
                           "</Line>\n"
                           "<!-- after -->";
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(text), S_OK) << document.GetErrorMessage().ToUtf8();
  const VEKLightXmlParsedElement* root = document.GetRoot();
  ASSERT_NE(root, nullptr);
  // References are resolved before the value is stored: &#233; becomes the bytes C3 A9 and
  // &#x20AC; becomes E2 82 AC. The prefix in xsi:type stays part of the attribute name.
  EXPECT_EQ(VEKDescribe(*root), "Line xsi:type=LineAttributes lineType=solid thickness=0.35 "
                                "{Color red=1 green=2 blue=3} "
                                "{Other {Inner a=<&>\"'\xC3\xA9\xE2\x82\xAC}}");
  EXPECT_STREQ(root->GetAttribute("lineType").ToUtf8(), "solid");
  EXPECT_STREQ(root->GetAttribute("absent").ToUtf8(), "");
  // The root has three attributes, indexes 0 to 2, so 3 is one past the end and -1 lies below the
  // start. Both read as empty text, so a caller cannot tell a bad index from an empty value.
  EXPECT_STREQ(root->GetAttributeName(3).ToUtf8(), "");
  EXPECT_STREQ(root->GetAttributeValue(-1).ToUtf8(), "");
  EXPECT_STREQ(document.GetErrorMessage().ToUtf8(), "");
  EXPECT_EQ(document.GetErrorOffset(), 0u);
}

// Whitespace characters written as references survive; literal ones in an attribute value are
// normalised to blanks, as XML requires.
TEST(LightXmlDocument, AttributeWhitespace) {
  VEKLightXmlDocument document;
  // In n, the tab, the newline and the pair \r\n each give one blank, because XML turns \r\n into
  // a single newline before it normalises the value. The result is "1 2 3 4", not two blanks
  // before the 4.
  ASSERT_EQ(document.Parse("<a v='x&#9;y&#10;z&#13;w' n='1\t2\n3\r\n4'/>"), S_OK);
  EXPECT_STREQ(document.GetRoot()->GetAttribute("v").ToUtf8(), "x\ty\nz\rw");
  EXPECT_STREQ(document.GetRoot()->GetAttribute("n").ToUtf8(), "1 2 3 4");
}

TEST(LightXmlDocument, ParseErrorsGiveAMessageAnOffsetAndNoTree) {
  struct Case {
    const char* name;
    // A std::string rather than a char pointer, because two rows hold a null byte that would end a
    // C string early. Their length of 11 counts it: "<a b='1'/>" is 10 bytes and the null is the
    // last one.
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"blanks only", " \n\t "},
      {"not XML", "hello"},
      {"truncated", "<Line><Color red='1'/>"},
      {"truncated tag", "<Line"},
      {"truncated attribute", "<Line a='1"},
      {"mismatched tags", "<Line><Color></Line></Color>"},
      {"wrong end tag", "<a></b>"},
      {"end tag only", "</a>"},
      {"two roots", "<a/><b/>"},
      {"text after the root", "<a/>text"},
      {"text before the root", "text<a/>"},
      {"declaration only", "<?xml version='1.0'?>"},
      {"comment only", "<!-- nothing -->"},
      {"unquoted value", "<a x=1/>"},
      {"attribute without value", "<a x/>"},
      {"duplicate attribute", "<a x='1' x='2'/>"},
      {"name starts with a digit", "<1a/>"},
      {"name with a non-name character", "<a\xC2\xA0/>"},
      {"attribute name with a non-name character", "<a b\xC2\xA0='1'/>"},
      {"control character in a value", "<a b='\x01'/>"},
      {"reference to a control character", "<a b='&#1;'/>"},
      {"reference to U+FFFE", "<a b='&#xFFFE;'/>"},
      {"invalid UTF-8 in a value", "<a b='\xFF'/>"},
      {"invalid UTF-8 in a name", "<a\xFF/>"},
      {"truncated UTF-8 in a value", "<a b='\xC3'/>"},
      {"null byte inside", std::string("<a b='1'/>\0", 11)},
      {"null byte in a value", std::string("<a b='1\0'/>", 11)},
  };
  for (const Case& c : cases) {
    VEKLightXmlDocument document;
    // The length is passed along so that the parser sees the bytes after an embedded null. Cut at
    // the null, the row "null byte inside" would be well-formed and parse without error.
    EXPECT_EQ(document.Parse(c.text.data(), c.text.size()), E_FAIL) << c.name;
    EXPECT_EQ(document.GetRoot(), nullptr) << c.name;
    EXPECT_STRNE(document.GetErrorMessage().ToUtf8(), "") << c.name;
    // An offset equal to the size is allowed, since truncated text may only be found wrong at its
    // end. For the empty text this leaves 0 as the one accepted offset.
    EXPECT_LE(document.GetErrorOffset(), c.text.size()) << c.name;
  }
}

// The offset lands on the construct at fault: its first byte, or the name after its '<'.
TEST(LightXmlDocument, ErrorOffsetPointsAtTheFault) {
  struct Case {
    const char* text;
    std::size_t first;
    std::size_t last;
  };
  // Offsets count bytes from 0. In "<root><x></y></root>" the wrong end tag starts at 9 and its
  // name is at 11. The duplicate attribute allows anything from the element's start to the second
  // b at 9. In the last row the element starts at 4, the control byte is at 10 and the closing
  // quote at 11, so the newline has to be counted too.
  const Case cases[] = {{"<a/><b/>", 4, 5},
                        {"<a/>text", 4, 4},
                        {"<root><x></y></root>", 9, 11},
                        {"<a b='1' b='2'/>", 0, 9},
                        {"<a>\n<b c='\x01'/></a>", 4, 11}};
  for (const Case& c : cases) {
    VEKLightXmlDocument document;
    ASSERT_EQ(document.Parse(c.text), E_FAIL) << c.text;
    // Both ends of the range are accepted, which leaves the parser free to report the construct or
    // the exact byte within it.
    EXPECT_GE(document.GetErrorOffset(), c.first) << c.text;
    EXPECT_LE(document.GetErrorOffset(), c.last) << c.text;
  }
}

// Each parse replaces the outcome of the last: a failure leaves no earlier tree behind, and a
// success clears the earlier error.
TEST(LightXmlDocument, ParseReplacesTheLastOutcome) {
  // One document is used for the whole sequence on purpose; a fresh one for each parse could not
  // show state left over from the call before.
  VEKLightXmlDocument document;
  EXPECT_EQ(document.GetRoot(), nullptr);
  ASSERT_EQ(document.Parse("<a x='1'/>"), S_OK);
  ASSERT_NE(document.GetRoot(), nullptr);
  ASSERT_EQ(document.Parse("<a>"), E_FAIL);
  EXPECT_EQ(document.GetRoot(), nullptr);
  EXPECT_STRNE(document.GetErrorMessage().ToUtf8(), "");
  ASSERT_EQ(document.Parse("<b/>"), S_OK);
  ASSERT_NE(document.GetRoot(), nullptr);
  EXPECT_STREQ(document.GetRoot()->GetTagName().ToUtf8(), "b");
  EXPECT_STREQ(document.GetErrorMessage().ToUtf8(), "");
  EXPECT_EQ(document.GetErrorOffset(), 0u);

  // A null pointer with a length of 3 is a caller's mistake and gets its own result, E_INVALIDARG.
  // With length 0 there is nothing to read through the pointer, so the call fails like any other
  // empty text.
  EXPECT_EQ(document.Parse(nullptr, 3), E_INVALIDARG);
  EXPECT_EQ(document.Parse(nullptr, 0), E_FAIL); // no text at all: an empty document

  // A moved document keeps its tree.
  ASSERT_EQ(document.Parse("<c><d/></c>"), S_OK);
  const VEKLightXmlParsedElement* root = document.GetRoot();
  VEKLightXmlDocument moved(std::move(document));
  // The address taken before the move is still the root's address afterwards, so the move hands
  // the nodes over instead of rebuilding them. Pointers obtained from GetRoot stay usable as long
  // as the new owner lives.
  EXPECT_EQ(moved.GetRoot(), root);
  EXPECT_EQ(VEKDescribe(*moved.GetRoot()), "c {d}");
}

// A copy is the element with its subtree, places included, once the document it came from has
// gone; a deep one takes no stack.
TEST(LightXmlElementCopies, ACopyOutlivesItsDocument) {
  VEKLightXmlElementCopies copies;
  const VEKLightXmlParsedElement* copy = nullptr;
  const VEKLightXmlParsedElement* deep = nullptr;
  std::string original;
  {
    VEKLightXmlDocument document;
    ASSERT_EQ(document.Parse("<a x='1' y='a value longer than a short text holds'>\n"
                             "  <b z='2'><c/></b><d/></a>"),
              S_OK);
    original = VEKDescribeSubtree(*document.GetRoot());
    copies.Add(*document.GetRoot()); // the next copy finds its names among this one's
    copy = &copies.Add(*document.GetRoot());
    std::string nested;
    for (int i = 0; i < 100000; ++i) {
      nested += "<e>";
    }
    for (int i = 0; i < 100000; ++i) {
      nested += "</e>";
    }
    ASSERT_EQ(document.Parse(nested.data(), nested.size()), S_OK);
    deep = &copies.Add(*document.GetRoot());
  }
  EXPECT_EQ(VEKDescribeSubtree(*copy), original);
  EXPECT_NE(original.find("a value longer"), std::string::npos);
  std::size_t depth = 0;
  for (const VEKLightXmlParsedElement* e = deep; e != nullptr; ++depth) {
    ChildPosition position = e->GetFirstChildPosition();
    e = static_cast<const VEKLightXmlParsedElement*>(e->GetNextChild(position));
  }
  EXPECT_EQ(depth, 100000u);
  copies.Clear();
  VEKLightXmlDocument again;
  ASSERT_EQ(again.Parse("<a x='1'/>"), S_OK);
  EXPECT_EQ(VEKDescribeSubtree(copies.Add(*again.GetRoot())), VEKDescribeSubtree(*again.GetRoot()));
}

// Copies of the elements a stream reader hands out, all into one set of copies, are the
// elements as they were handed out: names repeat from one element to the next, and the reader
// forgets the names of those gone, giving their entries to new names of the same size (the
// same address with other bytes).
TEST(LightXmlElementCopies, CopiesOfAStreamAreItsElementsAsTheyWereHandedOut) {
  const int count = 40000; // twice the names a reader keeps before it forgets some
  std::string text = "<s>\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(100000 + i);
    text += " <e a='" + n + "' n" + n + "='1'><c" + n + " a='2' b='3'/><d/></e>\n";
  }
  text += "</s>";
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
  VEKLightXmlElementCopies copies;
  std::vector<std::string> handedOut;
  std::vector<const VEKLightXmlParsedElement*> copied;
  const VEKLightXmlParsedElement* element = nullptr;
  while (reader.Next(element) == S_OK) {
    handedOut.push_back(VEKDescribeSubtree(*element));
    copied.push_back(&copies.Add(*element));
  }
  ASSERT_EQ(copied.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < copied.size(); ++i) {
    ASSERT_EQ(VEKDescribeSubtree(*copied[i]), handedOut[i]) << i;
  }
}

// ---- Writing

// Writes `element`, parses the text back and gives the parsed tree's description.
std::string WriteAndParse(const VEKLightXmlElement& element, unsigned flags = 0) {
  std::string text;
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be used
  // in a function that returns a string.
  EXPECT_EQ(VEKWriteXml(element, text, flags), S_OK);
  VEKLightXmlDocument document;
  EXPECT_EQ(document.Parse(text.data(), text.size()), S_OK)
      << document.GetErrorMessage().ToUtf8() << " in " << text;
  // When the parse gave no root, the empty string makes the caller's comparison fail as well,
  // instead of following a null pointer.
  return document.GetRoot() != nullptr ? VEKDescribe(*document.GetRoot()) : std::string();
}

TEST(WriteXml, EscapedValuesParseBackToTheSameText) {
  // Values that already look escaped must not be resolved once too often: "&amp;" has to come back
  // as those five characters, not as a lone ampersand. Tabs and line ends have to come back as
  // themselves, although literal ones in an attribute would be read as blanks.
  const char* const values[] = {"<",
                                "&",
                                "\"",
                                "'",
                                ">",
                                "<&\"'>",
                                "a\tb",
                                "a\nb",
                                "a\rb",
                                "a\r\nb",
                                "\t\n\r",
                                "  two  blanks  ",
                                "]]>",
                                "&amp;",
                                "&#233;",
                                "\xC3\xA9t\xC3\xA9",
                                "\xE2\x82\xAC",
                                "\xF0\x9F\x98\x80",
                                "\xEF\xBF\xBD",
                                "\x7F",
                                ""};
  for (const char* value : values) {
    VEKLightXmlElement element = Leaf("a");
    element.SetAttribute("v", value);
    // The second attribute shows that the value before it ended where it should. An unescaped
    // double quote or apostrophe could close the value early and damage what follows.
    element.SetAttribute("w", "after");
    EXPECT_EQ(WriteAndParse(element), std::string("a v=") + value + " w=after")
        << '"' << value << '"';
  }
}

TEST(WriteXml, TreesParseBackTheSameInEveryLayout) {
  VEKLightXmlElement root = Leaf("Line");
  root.SetAttribute("xsi:type", "LineAttributes");
  root.SetAttribute("lineType", "dotDashed");
  VEKLightXmlElement color = Leaf("Color");
  color.SetAttribute("red", "1");
  color.SetAttribute("alpha", "255");
  VEKLightXmlElement inner = Leaf("\xC3\xA9l\xC3\xA9ment");
  inner.SetAttribute("_x-y.z", "\xE4\xB8\xAD");
  // The tree is put together from the leaves up, with color completed before root takes it, so the
  // result does not depend on whether AddChild copies its argument. The same inner element hangs
  // at two depths.
  color.AddChild(inner);
  root.AddChild(color);
  root.AddChild(inner);
  // Taken from the tree in memory before anything is written, so each layout is compared with the
  // source and not with another layout's output.
  const std::string tree = VEKDescribe(root);
  // The numbers 0 to 3 cover every combination of the two lowest flag bits. Whatever they add
  // around the elements must not change the parsed tree.
  for (const unsigned flags : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(WriteAndParse(root, flags), tree) << flags;
  }
  std::string text;
  ASSERT_EQ(VEKWriteXml(root, text, VEK_XML_WRITE_DECLARATION), S_OK);
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix:
  // the declaration must be the first thing in the text.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
  ASSERT_EQ(VEKWriteXml(Leaf("a"), text), S_OK);
  // With the default flags the output is a single line without a closing newline.
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

TEST(WriteXml, AcceptsXmlNames) {
  // Some characters are allowed only after the first one, such as the middle dot in "A\xC2\xB7"
  // and the combining accent in "a\xCC\x81". Colons are accepted anywhere, even in front, with no
  // check for a declared namespace prefix.
  const char* const names[] = {"a",        "_a",        ":a",       "a:b",          "xsi:type",
                               "a-b.c_d1", "A\xC2\xB7", "\xC3\xA9", "\xE4\xB8\xAD", "a\xCC\x81"};
  for (const char* name : names) {
    VEKLightXmlElement element = Leaf(name);
    // The name serves as tag and as attribute name, so both places must follow the same rule. For
    // "_a" the expected description is "_a _a=1".
    element.SetAttribute(name, "1");
    EXPECT_EQ(WriteAndParse(element), std::string(name) + " " + name + "=1") << name;
  }
}

// Names that are not XML names, and values that are not XML text, anywhere in the tree: the
// writer refuses them and leaves the output string as it was.
TEST(WriteXml, RefusesWhatCannotBeWrittenAsXml) {
  // Strings with a length, so that the last entry keeps its three bytes. Digits, hyphens and dots
  // are refused only as the first character; the test above writes "a-b.c_d1" without trouble.
  const std::string badNames[] = {"",
                                  "1a",
                                  "-a",
                                  ".a",
                                  "a b",
                                  "a<b",
                                  "a>b",
                                  "a=b",
                                  "a'b",
                                  "a\"b",
                                  "a&b",
                                  "a/b",
                                  "a\tb",
                                  "\xC2\xA0",     // no-break space
                                  "\xFF",         // not UTF-8
                                  "a\xC3",        // truncated sequence
                                  "\xC0\xAF",     // overlong form
                                  "\xED\xA0\x80", // a surrogate
                                  std::string("a\0b", 3)};
  // Besides control characters and broken UTF-8, the list holds well-formed sequences that XML
  // does not allow: U+FFFE and U+FFFF. The sequence starting with F4 90 lies beyond U+10FFFF, the
  // last code point.
  const std::string badValues[] = {
      "\x01", "a\x1F", "\x0B",     "\x0C",         "\xEF\xBF\xBE",     "\xEF\xBF\xBF",
      "\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", std::string("a\0b", 3)};
  // Where the fault sits: the root's tag, an attribute name or value, or a grandchild's.
  enum Where { TAG, ATTRIBUTE_NAME, ATTRIBUTE_VALUE, DEEP_TAG, DEEP_NAME, DEEP_VALUE };
  // Returns a three-level tree that is valid except for one text put at the chosen place. A
  // refusal can therefore come only from that text.
  auto build = [](Where where, const std::string& bad) {
    // Built from pointer and length: if "a\0b" were cut to "a", it would be a valid name and the
    // refusal expected below would not happen.
    const VEKUnicodeString text(bad.data(), bad.size());
    VEKLightXmlElement root = Leaf("Root");
    // A valid attribute comes before the faulty one, so the writer meets something it could write
    // before it reaches the fault.
    root.SetAttribute("ok", "1");
    VEKLightXmlElement child = Leaf("Child");
    VEKLightXmlElement grandchild = Leaf("Grandchild");
    switch (where) {
    case TAG:
      root.SetTagName(text);
      break;
    case ATTRIBUTE_NAME:
      root.SetAttribute(text, "1");
      break;
    case ATTRIBUTE_VALUE:
      root.SetAttribute("v", text);
      break;
    case DEEP_TAG:
      grandchild.SetTagName(text);
      break;
    case DEEP_NAME:
      grandchild.SetAttribute(text, "1");
      break;
    case DEEP_VALUE:
      grandchild.SetAttribute("v", text);
      break;
    }
    child.AddChild(grandchild);
    root.AddChild(child);
    return root;
  };
  for (const std::string& bad : badNames) {
    for (const Where where : {TAG, ATTRIBUTE_NAME, DEEP_TAG, DEEP_NAME}) {
      // A fresh, non-empty string for each try, so that partial output, or a string that was
      // merely emptied, is noticed too.
      std::string text = "untouched";
      EXPECT_EQ(VEKWriteXml(build(where, bad), text), E_INVALIDARG)
          << "name \"" << bad << "\" at " << where;
      EXPECT_EQ(text, "untouched");
    }
  }
  for (const std::string& bad : badValues) {
    // Only the two places for values are tried, because most of these texts would be refused as
    // names anyway and prove nothing about values.
    for (const Where where : {ATTRIBUTE_VALUE, DEEP_VALUE}) {
      std::string text = "untouched";
      EXPECT_EQ(VEKWriteXml(build(where, bad), text), E_INVALIDARG)
          << "value \"" << bad << "\" at " << where;
      EXPECT_EQ(text, "untouched");
    }
  }
}

} // namespace

// The parsed element's attribute search (short names compared by their words, long names out of
// line) against the plain search over its attributes by index, for names of every size across
// the string's short capacity, names asked for that differ from them in one byte or in size, and
// names that are absent.
TEST(ParsedElement, GetAttributeFindsWhatThePlainSearchFinds) {
  std::vector<std::string> names;
  for (std::size_t size = 1; size <= 40; size += (size < 26 ? 1 : 7)) {
    std::string name;
    for (std::size_t i = 0; i < size; ++i) {
      name += static_cast<char>('a' + (i * 7 + size) % 26);
    }
    names.push_back(name);
  }
  std::string text = "<e";
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += " " + names[i] + "=\"v" + std::to_string(i) + "\"";
  }
  text += "/>";
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK);
  const VEKLightXmlParsedElement& element = *document.GetRoot();
  ASSERT_EQ(element.GetAttributeCount(), static_cast<int>(names.size()));
  std::vector<std::string> asked = {"", "x", "zz"};
  for (const std::string& name : names) {
    asked.push_back(name);
    asked.push_back(name + "a");                      // one longer
    asked.push_back(name.substr(0, name.size() - 1)); // one shorter
    for (std::size_t i = 0; i < name.size(); i += 5) {
      std::string changed = name;
      changed[i] = 'Z'; // a byte of any of the three words
      asked.push_back(changed);
    }
    std::string last = name;
    last.back() = 'Z';
    asked.push_back(last);
  }
  for (const std::string& name : asked) {
    const VEKUnicodeString wanted(name.data(), name.size());
    const VEKUnicodeString* plain = &VEKEmptyString();
    for (int i = 0; i < element.GetAttributeCount(); ++i) {
      if (element.GetAttributeName(i) == wanted) {
        plain = &element.GetAttributeValue(i);
        break;
      }
    }
    EXPECT_EQ(&element.GetAttribute(wanted), plain) << '"' << name << '"';
  }
}
