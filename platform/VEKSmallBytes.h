// SPDX-License-Identifier: MIT
// Loads, copies and comparisons of a few bytes, for the names, numbers and markup that the XML
// reader and writer move a handful of bytes at a time: fixed-size moves that the compiler folds
// into single loads and stores, where memcpy or memcmp of a size it cannot see is a call each.
// Internal and header-only: the platform library and the scene reader's paths use it, and no
// installed header (VEKUnicodeString.h keeps its own loads) can include it.
#ifndef VEK_SMALL_BYTES_H
#define VEK_SMALL_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// The sizeof(Word) bytes at `p`, at any alignment, as one unsigned word in the machine's order.
template <typename Word> Word VEKLoadWord(const char* p) {
  Word word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Copies the `size` bytes at `text` to `out` (the two do not overlap) and gives the end of the
// copy. Up to 16 bytes go by two overlapping moves of 1, 2, 4 or 8 bytes, without a call.
inline char* VEKPutBytes(char* out, const char* text, std::size_t size) {
  if (size >= 8 && size <= 16) {
    std::memcpy(out, text, 8);
    std::memcpy(out + size - 8, text + size - 8, 8);
  } else if (size >= 4 && size < 8) {
    std::memcpy(out, text, 4);
    std::memcpy(out + size - 4, text + size - 4, 4);
  } else if (size >= 2 && size < 4) {
    std::memcpy(out, text, 2);
    std::memcpy(out + size - 2, text + size - 2, 2);
  } else if (size == 1) {
    *out = *text;
  } else if (size != 0) {
    std::memcpy(out, text, size);
  }
  return out + size;
}

// True when the `size` bytes at `a` and `b` are the same. Up to 16 bytes are compared in two
// overlapping loads of 1, 2, 4 or 8 bytes on each side, without a call.
inline bool VEKSameBytes(const char* a, const char* b, std::size_t size) {
  if (size >= 8 && size <= 16) {
    const std::size_t last = size - 8;
    return ((VEKLoadWord<std::uint64_t>(a) ^ VEKLoadWord<std::uint64_t>(b)) |
            (VEKLoadWord<std::uint64_t>(a + last) ^ VEKLoadWord<std::uint64_t>(b + last))) == 0;
  }
  if (size >= 4 && size < 8) {
    const std::size_t last = size - 4;
    return ((VEKLoadWord<std::uint32_t>(a) ^ VEKLoadWord<std::uint32_t>(b)) |
            (VEKLoadWord<std::uint32_t>(a + last) ^ VEKLoadWord<std::uint32_t>(b + last))) == 0;
  }
  if (size >= 2 && size < 4) {
    const std::size_t last = size - 2;
    return ((VEKLoadWord<std::uint16_t>(a) ^ VEKLoadWord<std::uint16_t>(b)) |
            (VEKLoadWord<std::uint16_t>(a + last) ^ VEKLoadWord<std::uint16_t>(b + last))) == 0;
  }
  if (size == 1) {
    return *a == *b;
  }
  return size == 0 || std::memcmp(a, b, size) == 0;
}

#endif
