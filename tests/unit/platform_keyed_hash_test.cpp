// SPDX-License-Identifier: MIT
// The keyed hash of the tables of names: SipHash as its authors give it (their vectors, with
// the function's round counts at theirs), a key that differs from process to process, and names
// made alike spread over the slots of a table as random ones would.
#include "VEKKeyedHash.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(KeyedHash, SipHashGivesItsAuthorsVectors) {
  // Key 00 01 .. 0F; message 00 01 .. (n - 1); SipHash-2-4.
  const VEKHashKey key{0x0706050403020100u, 0x0F0E0D0C0B0A0908u};
  unsigned char message[15];
  for (unsigned i = 0; i < sizeof message; ++i) {
    message[i] = static_cast<unsigned char>(i);
  }
  EXPECT_EQ((VEKSipHash<2, 4>(key, message, 0)), 0x726FDB47DD0E0E31u);
  EXPECT_EQ((VEKSipHash<2, 4>(key, message, 1)), 0x74F839C593DC67FDu);
  EXPECT_EQ((VEKSipHash<2, 4>(key, message, 15)), 0xA129CA6149BE45E5u);
}

// The hash of `name` in a process of its own.
std::uint64_t HashInAChild(const std::string& name) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const std::uint64_t hash = VEKKeyedHash(name.data(), name.size());
    const bool written = write(ends[1], &hash, sizeof hash) == static_cast<ssize_t>(sizeof hash);
    close(ends[1]);
    _exit(written ? 0 : 1);
  }
  close(ends[1]);
  std::uint64_t hash = 0;
  EXPECT_EQ(read(ends[0], &hash, sizeof hash), static_cast<ssize_t>(sizeof hash));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return hash;
}

TEST(KeyedHash, EachProcessHasAKeyOfItsOwn) {
  // A child made before this process has drawn its key draws one of its own.
  const std::uint64_t first = HashInAChild("Color");
  const std::uint64_t second = HashInAChild("Color");
  EXPECT_NE(first, second);
  // Within a process the hash stays what it was.
  EXPECT_EQ(VEKKeyedHash("Color", 5), VEKKeyedHash("Color", 5));
  EXPECT_NE(VEKKeyedHash("Color", 5), VEKKeyedHash("Colour", 6));
}

TEST(KeyedHash, NamesMadeAlikeSpreadOverTheSlots) {
  // 2^14 names into 2^15 slots by the low bits, as the element's index takes them: names that
  // count up, and long names that differ in a few bytes far apart.
  std::vector<std::string> families[2];
  for (std::size_t i = 0; i < (std::size_t{1} << 14); ++i) {
    families[0].push_back("a" + std::to_string(i));
    std::string name(32, 'n');
    for (std::size_t digit = 0, rest = i; digit < 4; ++digit, rest /= 26) {
      name[3 + 8 * digit] = static_cast<char>('a' + rest % 26);
    }
    families[1].push_back(name);
  }
  for (const auto& names : families) {
    std::vector<int> slots(std::size_t{1} << 15);
    for (const std::string& name : names) {
      ++slots[VEKKeyedHash(name.data(), name.size()) & (slots.size() - 1)];
    }
    // At random, the fullest of the slots holds about 7; a fixed, weak hash would put hundreds
    // of such names in one.
    EXPECT_LE(*std::max_element(slots.begin(), slots.end()), 14);
  }
}

} // namespace
