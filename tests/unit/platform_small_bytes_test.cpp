// SPDX-License-Identifier: MIT
// The small-bytes helpers of the XML reader and writer against memcpy and memcmp: every size
// from 0 to 40 (across each width of their overlapping moves) at every alignment, in exact-size
// heap buffers so that AddressSanitizer sees any byte touched past either end, and a difference
// in every byte position, which one of the overlapping loads must see.
#include "VEKSmallBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

namespace {

TEST(SmallBytes, CopyCompareAndLoadAsTheCLibraryDoes) {
  std::mt19937 random(11);
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      std::unique_ptr<char[]> text(new char[offset + size]);
      std::unique_ptr<char[]> copy(new char[offset + size]);
      for (std::size_t i = 0; i < offset + size; ++i) {
        text[i] = static_cast<char>(random());
        copy[i] = static_cast<char>(~text[i]);
      }
      const char* from = text.get() + offset;
      char* to = copy.get() + offset;
      ASSERT_EQ(VEKPutBytes(to, from, size), to + size) << size;
      ASSERT_EQ(std::memcmp(to, from, size), 0) << size << " at " << offset;
      ASSERT_TRUE(VEKSameBytes(from, to, size)) << size << " at " << offset;
      for (std::size_t i = 0; i < size; ++i) {
        to[i] = static_cast<char>(to[i] ^ (1 << (i % 8)));
        ASSERT_FALSE(VEKSameBytes(from, to, size)) << size << ", byte " << i << " differs";
        to[i] = from[i];
      }
      if (size >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, from + size - 8, sizeof word);
        ASSERT_EQ(VEKLoadWord<std::uint64_t>(from + size - 8), word);
      }
    }
  }
}

} // namespace
