// SPDX-License-Identifier: MIT
// Lines and columns of UTF-8 text, counted forward from where the last count stopped: a line
// ends at CR, at LF, or at CR LF taken together; a column is a character (a byte that is not a
// UTF-8 continuation byte). Three ways that give the same counts: byte by byte (the plain way),
// eight bytes at a time (any machine) and sixteen at a time with SSE2 (every x86-64).
// VEKCountLines picks the widest the machine has. Internal to the platform library.
#ifndef VEK_LINE_COUNT_H
#define VEK_LINE_COUNT_H

#include "VEKSmallBytes.h"

#include <algorithm>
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

// True when no byte of `word` is below 0x0E (so no line end) or above 0x7F, in one test.
inline bool VEKIsCleanWord(std::uint64_t word) {
  constexpr std::uint64_t low = 0x0101010101010101u;
  constexpr std::uint64_t high = 0x8080808080808080u;
  return ((word | ((word - low * 0x0E) & ~word)) & high) == 0;
}

// Eight bytes at a time: a clean word is eight more columns; other words byte by byte.
inline void VEKCountLinesByWords(const char* p, const char* end, VEKLineCount& count) {
  while (end - p >= 8) {
    if (VEKIsCleanWord(VEKLoadWord<std::uint64_t>(p))) {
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

// The first byte of [p, end) below 0x0E (so a line end, or a tab) or above 0x7F, or `end` when
// there is none, byte by byte from `p` (the plain way, and the end of the wider ways).
inline const char* VEKFindUncleanByBytes(const char* p, const char* end) {
  while (p < end && static_cast<unsigned char>(*p) >= 0x0E &&
         static_cast<unsigned char>(*p) < 0x80) {
    ++p;
  }
  return p;
}

// The same, eight bytes at a time (any machine).
inline const char* VEKFindUncleanByWords(const char* p, const char* end) {
  while (end - p >= 8 && VEKIsCleanWord(VEKLoadWord<std::uint64_t>(p))) {
    p += 8;
  }
  return VEKFindUncleanByBytes(p, end);
}

#if VEK_LINE_COUNT_SSE2
// The same, 64 bytes a test with SSE2; the bytes up to `readable` may be loaded.
inline const char* VEKFindUncleanByVectors(const char* p, const char* end, const char* readable) {
  // Clean bytes are the signed bytes above 0x0D: one compare each, the four blocks' masks
  // taken together.
  const __m128i limit = _mm_set1_epi8(0x0D);
  const auto clean = [&limit](const char* at) {
    return _mm_cmpgt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), limit);
  };
  while (p < end && readable - p >= 64) {
    const __m128i all = _mm_and_si128(_mm_and_si128(clean(p), clean(p + 16)),
                                      _mm_and_si128(clean(p + 32), clean(p + 48)));
    if (_mm_movemask_epi8(all) != 0xFFFF) {
      break;
    }
    p += 64;
  }
  return VEKFindUncleanByBytes(p < end ? p : end, end);
}
#endif

// The same, the widest way the machine has.
inline const char* VEKFindUnclean(const char* p, const char* end, const char* readable) {
#if VEK_LINE_COUNT_SSE2
  return VEKFindUncleanByVectors(p, end, readable);
#else
  (void)readable;
  return VEKFindUncleanByWords(p, end);
#endif
}

// The bits set in `bits`, a few at most most often: one step a bit.
inline unsigned VEKBitsSetSparse(std::uint64_t bits) {
  unsigned n = 0;
  for (; bits != 0; bits &= bits - 1) {
    ++n;
  }
  return n;
}

#if VEK_LINE_COUNT_SSE2
// The bytes of the 64 at `from` below 0x0E or above 0x7F (VEKUncleanBytes), as a word's bits.
inline std::uint64_t VEKUncleanBits64(const char* from) {
  std::uint64_t word = 0;
  for (std::size_t b = 0; b < 4; ++b) {
    word |= static_cast<std::uint64_t>(
                VEKUncleanBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * b))))
            << (16 * b);
  }
  return word;
}

// The rest of VEKCountShortStretch, for a stretch with a byte below 0x0E or above 0x7F: masks
// of its bytes above 0x7F, CRs and LFs in one pass over its blocks; the lines and the columns
// after the last line end from them. False when a byte is above 0x7F.
inline bool VEKCountStretchLines(const char* p, std::size_t size, const std::uint64_t (&valid)[2],
                                 VEKLineCount& count) {
  std::uint64_t high[2] = {0, 0};
  std::uint64_t lfs[2] = {0, 0};
  std::uint64_t crs[2] = {0, 0};
  const auto bits = [](__m128i test, std::size_t b) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(test)))
           << (16 * (b % 4));
  };
  for (std::size_t b = 0; b < (size + 15) / 16; ++b) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * b));
    high[b / 4] |= bits(v, b);
    lfs[b / 4] |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), b);
    crs[b / 4] |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), b);
  }
  if (((high[0] & valid[0]) | (high[1] & valid[1])) != 0) {
    return false; // continuation bytes are no columns: counted the long way
  }
  for (std::size_t half = 0; half < 2; ++half) {
    lfs[half] &= valid[half];
    crs[half] &= valid[half];
  }
  const std::uint64_t ends[2] = {lfs[0] | crs[0], lfs[1] | crs[1]};
  if ((ends[0] | ends[1]) == 0) { // tabs and the like, but no line end
    count.column += size;
    count.afterReturn = false;
    return true;
  }
  // An LF right after a CR (in the stretch, or the last byte counted before it) ends no line.
  const std::uint64_t joined[2] = {lfs[0] & ((crs[0] << 1) | (count.afterReturn ? 1u : 0u)),
                                   lfs[1] & ((crs[1] << 1) | (crs[0] >> 63))};
  count.line += VEKBitsSetSparse(ends[0]) + VEKBitsSetSparse(ends[1]) -
                VEKBitsSetSparse(joined[0]) - VEKBitsSetSparse(joined[1]);
  const std::size_t last = ends[1] != 0 ? 127 - static_cast<std::size_t>(__builtin_clzll(ends[1]))
                                        : 63 - static_cast<std::size_t>(__builtin_clzll(ends[0]));
  count.column = size - 1 - last;
  const std::size_t final = size - 1;
  count.afterReturn = ((crs[final / 64] >> (final % 64)) & 1u) != 0;
  return true;
}
#endif

// Counts the short stretch [p, end) (1 to 128 bytes) onto `count` when all of its bytes are
// ASCII, without a loop over its bytes: four loads and a test for each 64 bytes when none is
// below 0x0E or above 0x7F (the columns are the bytes); otherwise VEKCountStretchLines. True
// then. False, with nothing counted, when a byte is above 0x7F or when the 128 bytes from `p`
// are not all before `readable`.
inline bool VEKCountShortStretch(const char* p, const char* end, const char* readable,
                                 VEKLineCount& count) {
#if VEK_LINE_COUNT_SSE2
  const auto size = static_cast<std::size_t>(end - p);
  if (size == 0 || size > 128 || readable - p < 128) {
    return false;
  }
  const auto mask = [](std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  };
  const std::uint64_t valid[2] = {mask(size), size > 64 ? mask(size - 64) : 0};
  if ((VEKUncleanBits64(p) & valid[0]) == 0 &&
      (size <= 64 || (VEKUncleanBits64(p + 64) & valid[1]) == 0)) {
    count.column += size;
    count.afterReturn = false;
    return true;
  }
  return VEKCountStretchLines(p, size, valid, count);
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
