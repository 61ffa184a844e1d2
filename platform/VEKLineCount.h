// SPDX-License-Identifier: MIT
// Lines and columns of UTF-8 text, counted forward from where the last count stopped: a line
// ends at CR, at LF, or at CR LF taken together; a column is a character (a byte that is not a
// UTF-8 continuation byte). Three ways that give the same counts: byte by byte (the plain way),
// eight bytes at a time (any machine) and sixteen at a time with SSE2 (every x86-64).
// VEKCountLines picks the widest the machine has. Internal to the platform library.
#ifndef VEK_LINE_COUNT_H
#define VEK_LINE_COUNT_H

#include "VEKSmallBytes.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VEK_LINE_COUNT_SSE2 1
#else
#define VEK_LINE_COUNT_SSE2 0
#endif

struct VEKLineCount {
  std::uint64_t line = 1;
  std::uint64_t column = 0; // characters since the line began
  bool afterReturn = false; // the last byte counted was a CR, so that an LF next ends no line
};

// The plain way: one byte at a time.
inline void VEKCountLinesByBytes(const char* p, const char* end, VEKLineCount& count) {
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\n') {
      count.line += count.afterReturn ? 0 : 1;
      count.column = 0;
      count.afterReturn = false;
    } else if (c == '\r') {
      ++count.line;
      count.column = 0;
      count.afterReturn = true;
    } else {
      count.afterReturn = false;
      count.column += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
  }
}

// Eight bytes at a time: a word with no byte below 0x0E (so no line end) and none above 0x7F is
// eight more columns, in one test; other words byte by byte.
inline void VEKCountLinesByWords(const char* p, const char* end, VEKLineCount& count) {
  constexpr std::uint64_t low = 0x0101010101010101u;
  constexpr std::uint64_t high = 0x8080808080808080u;
  while (end - p >= 8) {
    const auto word = VEKLoadWord<std::uint64_t>(p);
    if (((word | ((word - low * 0x0E) & ~word)) & high) == 0) {
      count.column += 8;
      count.afterReturn = false;
    } else {
      VEKCountLinesByBytes(p, p + 8, count);
    }
    p += 8;
  }
  VEKCountLinesByBytes(p, end, count);
}

#if VEK_LINE_COUNT_SSE2
// The bits set in the low 16 bits of `bits`, without the POPCNT instruction (not in every
// x86-64).
inline unsigned VEKBitsSet16(unsigned bits) {
  bits = bits - ((bits >> 1) & 0x5555u);
  bits = (bits & 0x3333u) + ((bits >> 2) & 0x3333u);
  bits = (bits + (bits >> 4)) & 0x0F0Fu;
  return (bits + (bits >> 8)) & 0x1Fu;
}

// The bytes of `v` below 0x0E (line ends among them) or above 0x7F, as a mask.
inline unsigned VEKUncleanBytes(__m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(0x0E), v)));
}

// The same for the few bits a block has most often: none or one (a line end a line) in a test.
inline unsigned VEKBitsSetFew(unsigned bits) {
  return (bits & (bits - 1)) == 0 ? (bits != 0 ? 1u : 0u) : VEKBitsSet16(bits);
}

// Counts the first `n` (1 to 16) bytes of `v`, some of which are below 0x0E or above 0x7F:
// the line ends are counted (an LF right after a CR, in the block or just before it, ends no
// line of its own), the columns start again after the last, and continuation bytes are no
// columns.
inline void VEKCountUncleanBlock(__m128i v, unsigned n, VEKLineCount& count) {
  const unsigned valid = (1u << n) - 1;
  // Continuation bytes 0x80 to 0xBF are the signed bytes below -64.
  const unsigned following =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-64), v))) & valid;
  const unsigned lf =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))) & valid;
  const unsigned cr =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))) & valid;
  const unsigned ends = lf | cr;
  if (ends == 0) {
    count.column += n - VEKBitsSet16(following);
    count.afterReturn = false;
    return;
  }
  const unsigned joined = lf & ((cr << 1) | (count.afterReturn ? 1u : 0u));
  count.line += VEKBitsSetFew(ends) - VEKBitsSetFew(joined);
  const unsigned last = 31 - static_cast<unsigned>(__builtin_clz(ends)); // the last line end
  // The characters after the last line end: the bytes when none is a continuation byte.
  count.column =
      following == 0 ? n - 1 - last : VEKBitsSet16(valid & ~((2u << last) - 1) & ~following);
  count.afterReturn = ((cr >> (n - 1)) & 1u) != 0;
}

// Counts the first `n` (1 to 16) bytes of `v`: a block without a byte below 0x0E (so no line
// end) or above 0x7F is n columns, in one test.
inline void VEKCountLineBlock(__m128i v, unsigned n, VEKLineCount& count) {
  if ((VEKUncleanBytes(v) & ((1u << n) - 1)) == 0) {
    count.column += n;
    count.afterReturn = false;
  } else {
    VEKCountUncleanBlock(v, n, count);
  }
}

// Sixteen bytes at a time, block by block. The bytes up to `readable` (at or past `end`) may be
// loaded, so that the last block is loaded in place when 16 bytes fit before `readable` (the
// bytes past `end` left out by their mask); otherwise it is gathered into a block of its own.
[[gnu::noinline]] inline void VEKCountLinesByBlocks(const char* p, const char* end,
                                                    const char* readable, VEKLineCount& count) {
  for (; end - p >= 16; p += 16) {
    VEKCountLineBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 16, count);
  }
  const auto rest = static_cast<std::size_t>(end - p) & 15; // fewer than 16 bytes here
  if (rest == 0) {
    return;
  }
  if (readable - p >= 16) {
    VEKCountLineBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                      static_cast<unsigned>(rest), count);
    return;
  }
  char tail[16] = {};
  VEKPutBytes(tail, p, rest);
  VEKCountLineBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)),
                    static_cast<unsigned>(rest), count);
}

// Sixteen bytes at a time: first the whole text is tested for a byte below 0x0E (so a line
// end) or above 0x7F, without a branch a block (the last block overlapping the one before, or
// loaded in place past `end` when the text is shorter than a block and `readable` leaves room);
// when there is none, the columns are the bytes. Otherwise it is counted block by block.
inline void VEKCountLinesByVectors(const char* p, const char* end, const char* readable,
                                   VEKLineCount& count) {
  const std::ptrdiff_t size = end - p;
  if (size == 0) {
    return;
  }
  const __m128i limit = _mm_set1_epi8(0x0E);
  unsigned unclean = 1;
  if (size >= 16) {
    __m128i any = _mm_setzero_si128();
    for (const char* q = p; end - q > 16; q += 16) {
      any = _mm_or_si128(
          any, _mm_cmpgt_epi8(limit, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q))));
    }
    any = _mm_or_si128(
        any, _mm_cmpgt_epi8(limit, _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16))));
    unclean = static_cast<unsigned>(_mm_movemask_epi8(any));
  } else if (readable - p >= 16) {
    unclean =
        VEKUncleanBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) & ((1u << size) - 1);
  }
  if (unclean == 0) {
    count.column += static_cast<std::uint64_t>(size);
    count.afterReturn = false;
    return;
  }
  VEKCountLinesByBlocks(p, end, readable, count);
}
#endif

// Counts the short stretch [p, end) (1 to 128 bytes) onto `count` when none of its bytes is
// below 0x0E (so no line end) or above 0x7F: four loads and a test for each 64 bytes, no loop;
// true then. False, with nothing counted, otherwise, or when the 128 bytes from `p` are not all
// before `readable`.
inline bool VEKCountCleanStretch(const char* p, const char* end, const char* readable,
                                 VEKLineCount& count) {
#if VEK_LINE_COUNT_SSE2
  const auto size = static_cast<std::size_t>(end - p);
  if (size == 0 || size > 128 || readable - p < 128) {
    return false;
  }
  // The bytes of the 64 at `from` that are not clean, as the bits of a word.
  const auto unclean = [](const char* from) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      bits |= static_cast<std::uint64_t>(
                  VEKUncleanBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i))))
              << (16 * i);
    }
    return bits;
  };
  const auto first = (size >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1);
  if ((unclean(p) & first) != 0) {
    return false;
  }
  if (size > 64) {
    const std::size_t rest = size - 64;
    const auto second = (rest == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rest) - 1);
    if ((unclean(p + 64) & second) != 0) {
      return false;
    }
  }
  count.column += size;
  count.afterReturn = false;
  return true;
#else
  (void)p;
  (void)end;
  (void)readable;
  (void)count;
  return false;
#endif
}

// Counts the bytes [p, end) onto `count`, the widest way the machine has; the bytes from `end`
// up to `readable` may be loaded too (their values do not count).
inline void VEKCountLines(const char* p, const char* end, const char* readable,
                          VEKLineCount& count) {
#if VEK_LINE_COUNT_SSE2
  VEKCountLinesByVectors(p, end, readable, count);
#else
  (void)readable;
  VEKCountLinesByWords(p, end, count);
#endif
}

#endif
