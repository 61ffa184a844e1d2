// SPDX-License-Identifier: MIT
// The platform's text type: construction, exact comparison, length in code points, copy and move.
#include "VEKUnicodeString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

TEST(UnicodeString, NullAndDefaultAreEmpty) {
  const VEKUnicodeString byDefault;
  const VEKUnicodeString fromNull(static_cast<const char*>(nullptr));
  const VEKUnicodeString fromEmpty("");
  for (const VEKUnicodeString* text : {&byDefault, &fromNull, &fromEmpty}) {
    ASSERT_NE(text->ToUtf8(), nullptr);
    EXPECT_STREQ(text->ToUtf8(), "");
    EXPECT_EQ(text->GetLengthInChar(), 0);
    EXPECT_TRUE(*text == byDefault);
    EXPECT_FALSE(*text != byDefault);
  }
}

TEST(UnicodeString, KeepsTheBytesItWasGiven) {
  const char* const texts[] = {
      "a",       "Color", " lead", "trail ", "x\ty\nz", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80",
      "\xFF\xFE"};
  for (const char* text : texts) {
    EXPECT_STREQ(VEKUnicodeString(text).ToUtf8(), text);
  }
}

// Pairs that differ somewhere: case, blanks, one byte inside, a prefix, a composed accent.
TEST(UnicodeString, ComparesExactlyByteForByte) {
  struct Case {
    const char* left;
    const char* right;
    bool equal;
  };
  const Case cases[] = {
      {"Color", "Color", true},
      {"", "", true},
      {"\xC3\xA9", "\xC3\xA9", true},
      {"Color", "color", false},
      {"Color", "COLOR", false},
      {"Color", "Color ", false},
      {"Color", " Color", false},
      {"a b", "a  b", false},
      {"a b", "a\tb", false},
      {"dotDashed", "dotDasHed", false},
      {"dotDashed", "dotDashe", false},
      {"dotDashed", "dotDashedX", false},
      {"", " ", false},
      {"\xC3\xA9", "e\xCC\x81", false}, // precomposed and combined forms are different bytes
      {"\xC3\xA9", "\xC3\xA8", false},
  };
  for (const Case& c : cases) {
    const VEKUnicodeString left(c.left);
    const VEKUnicodeString right(c.right);
    EXPECT_EQ(left == right, c.equal) << '"' << c.left << "\" vs \"" << c.right << '"';
    EXPECT_EQ(right == left, c.equal) << '"' << c.left << "\" vs \"" << c.right << '"';
    EXPECT_EQ(left != right, !c.equal) << '"' << c.left << "\" vs \"" << c.right << '"';
  }
}

TEST(UnicodeString, LengthCountsCodePointsNotBytes) {
  struct Case {
    const char* text;
    int length;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 1},
      {"solid", 5},
      {" \t\n", 3},
      {"\xC3\xA9", 1},                               // é: two bytes
      {"\xC3\xA9t\xC3\xA9", 3},                      // été
      {"\xE2\x82\xAC", 1},                           // €: three bytes
      {"\xF0\x9F\x98\x80", 1},                       // an emoji: four bytes
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 5}, // one of each width
      {"e\xCC\x81", 2},                              // e and a combining accent
  };
  for (const Case& c : cases) {
    const VEKUnicodeString text(c.text);
    EXPECT_EQ(text.GetLengthInChar(), c.length) << '"' << c.text << '"';
  }
  // A long text: the count must not wrap or stop early.
  std::string many;
  for (int i = 0; i < 10000; ++i) {
    many += "\xE2\x82\xAC";
  }
  EXPECT_EQ(VEKUnicodeString(many.c_str()).GetLengthInChar(), 10000);
}

TEST(UnicodeString, CopiesAreIndependent) {
  VEKUnicodeString original("\xC3\xA9t\xC3\xA9");
  VEKUnicodeString copy(original);
  EXPECT_TRUE(copy == original);
  ASSERT_EQ(original.BuildFromNum(1.5), S_OK);
  EXPECT_STREQ(copy.ToUtf8(), "\xC3\xA9t\xC3\xA9");
  EXPECT_STREQ(original.ToUtf8(), "1.5");

  VEKUnicodeString assigned("old");
  assigned = copy;
  EXPECT_TRUE(assigned == copy);
  ASSERT_EQ(copy.BuildFromNum(2.5), S_OK);
  EXPECT_STREQ(assigned.ToUtf8(), "\xC3\xA9t\xC3\xA9");

  const VEKUnicodeString& self = assigned;
  assigned = self; // self-assignment keeps the text
  EXPECT_STREQ(assigned.ToUtf8(), "\xC3\xA9t\xC3\xA9");
}

TEST(UnicodeString, MovesCarryTheText) {
  // Long enough that the text lives on the heap and the move hands it over.
  const std::string longText(200, 'x');
  VEKUnicodeString source(longText.c_str());
  VEKUnicodeString moved(std::move(source));
  EXPECT_EQ(std::string(moved.ToUtf8()), longText);
  EXPECT_EQ(moved.GetLengthInChar(), 200);

  VEKUnicodeString target("short");
  target = std::move(moved);
  EXPECT_EQ(std::string(target.ToUtf8()), longText);

  // A moved-from text is still usable: it can be assigned and read.
  moved = VEKUnicodeString("again");
  EXPECT_STREQ(moved.ToUtf8(), "again");
}

} // namespace
