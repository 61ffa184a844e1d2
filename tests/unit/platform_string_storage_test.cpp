// SPDX-License-Identifier: MIT
// The platform's text type across the size it holds inside the object (23 bytes) and on the
// heap beyond: every copy, move and assignment between the two forms keeps the bytes, null bytes
// included, and comparison sees every byte and the size.
#include "VEKUnicodeString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Texts on both sides of the inside size, some sharing a prefix, some with null bytes.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const std::size_t size : {0, 1, 15, 16, 22, 23, 24, 25, 100}) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
      text += static_cast<char>('a' + i % 26);
    }
    texts.push_back(text);
  }
  texts.push_back(std::string("ab\0cd", 5));
  texts.push_back(std::string("ab\0ce", 5));
  texts.push_back(std::string(23, '\0'));
  texts.push_back(std::string(24, '\0'));
  texts.push_back(std::string(22, 'z') + '\0');
  return texts;
}

VEKUnicodeString Make(const std::string& text) {
  return VEKUnicodeString(text.data(), text.size());
}

std::string Bytes(const VEKUnicodeString& text) {
  EXPECT_EQ(text.ToUtf8()[text.GetSizeInBytes()], '\0'); // always null-terminated
  return std::string(text.ToUtf8(), text.GetSizeInBytes());
}

TEST(UnicodeStringStorage, CopiesMovesAndAssignmentsKeepTheBytes) {
  const std::vector<std::string> texts = Texts();
  for (const std::string& from : texts) {
    const VEKUnicodeString source = Make(from);
    EXPECT_EQ(Bytes(source), from);
    VEKUnicodeString copy(source);
    EXPECT_EQ(Bytes(copy), from);
    VEKUnicodeString moved(std::move(copy));
    EXPECT_EQ(Bytes(moved), from);
    for (const std::string& to : texts) {
      VEKUnicodeString assigned = Make(to);
      assigned = source;
      EXPECT_EQ(Bytes(assigned), from) << to.size() << " <- " << from.size();
      VEKUnicodeString moveAssigned = Make(to);
      VEKUnicodeString temporary = Make(from);
      moveAssigned = std::move(temporary);
      EXPECT_EQ(Bytes(moveAssigned), from) << to.size() << " <- " << from.size();
    }
  }
}

TEST(UnicodeStringStorage, ComparisonSeesEveryByteAndTheSize) {
  const std::vector<std::string> texts = Texts();
  for (const std::string& left : texts) {
    for (const std::string& right : texts) {
      EXPECT_EQ(Make(left) == Make(right), left == right) << left.size() << " vs " << right.size();
      EXPECT_EQ(Make(left) != Make(right), left != right) << left.size() << " vs " << right.size();
    }
  }
  // A text that was long and is now short compares as one made short.
  VEKUnicodeString reused = Make(std::string(40, 'x'));
  reused = Make("abc");
  EXPECT_TRUE(reused == Make("abc"));
  ASSERT_EQ(reused.BuildFromNum(0.35), S_OK);
  EXPECT_TRUE(reused == Make("0.35"));
}

} // namespace
