// SPDX-License-Identifier: MIT
// The line and column counts eight and sixteen bytes at a time against the count byte by byte:
// random texts of CR, LF, CR LF, other control bytes and multi-byte characters, counted whole
// and cut at every offset (so that every byte lies at every place of a word and a block, and a
// CR LF falls across every boundary), from heap buffers that end where the counter may stop
// loading, so that AddressSanitizer sees any byte read past them.
#include "VEKLineCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>

// Every x86-64 has SSE2, so that the reader's count there goes sixteen bytes at a time.
#if defined(__x86_64__)
static_assert(VEK_LINE_COUNT_SSE2, "the count by vectors is built on x86-64");
#endif

namespace {

// A way of counting: the bytes, their end, and how far past the end it may load.
using Counter = void (*)(const char*, const char*, const char*, VEKLineCount&);

void ByBytes(const char* p, const char* end, const char*, VEKLineCount& count) {
  VEKCountLinesByBytes(p, end, count);
}

void ByWords(const char* p, const char* end, const char*, VEKLineCount& count) {
  VEKCountLinesByWords(p, end, count);
}

// The reader's way: a short stretch at once, anything else by the widest count.
void ByStretch(const char* p, const char* end, const char* readable, VEKLineCount& count) {
  if (!VEKCountShortStretch(p, end, readable, count)) {
    VEKCountLines(p, end, readable, count);
  }
}

std::string Describe(const VEKLineCount& count) {
  return std::to_string(count.line) + ":" + std::to_string(count.column) +
         (count.afterReturn ? " after CR" : "");
}

// Counts `text` in two pieces cut at `cut`, the second going on from the first. Each piece lies
// in a heap buffer of its own followed by `slack` bytes of line ends and continuation bytes that
// the counter may load but must not count.
VEKLineCount CountCut(Counter counter, const std::string& text, std::size_t cut,
                      std::size_t slack) {
  VEKLineCount count;
  for (const auto& piece : {text.substr(0, cut), text.substr(cut)}) {
    std::unique_ptr<char[]> bytes(new char[piece.size() + slack]);
    piece.copy(bytes.get(), piece.size());
    for (std::size_t i = 0; i < slack; ++i) {
      bytes[piece.size() + i] = "\r\n\x80"[i % 3];
    }
    counter(bytes.get(), bytes.get() + piece.size(), bytes.get() + piece.size() + slack, count);
  }
  return count;
}

TEST(LineCount, WideWaysAgreeWithTheCountByBytes) {
  const char* const pieces[] = {"a",
                                "abcdefgh",
                                "0123456789abcdef",
                                "\n",
                                "\r",
                                "\r\n",
                                "\t",
                                "\x01",
                                " ",
                                "\xC3\xA9",
                                "\xE2\x82\xAC",
                                "\xF0\x9F\x98\x80",
                                "\x7F",
                                "\x0D\x0D\x0A\x0A"};
  const struct {
    const char* name;
    Counter counter;
    std::size_t slack;
  } ways[] = {
    {"words", ByWords, 0},
#if VEK_LINE_COUNT_SSE2
    {"vectors, the last block gathered", VEKCountLinesByVectors, 0},
    {"vectors, the last block loaded in place", VEKCountLinesByVectors, 15},
#endif
    {"widest", VEKCountLines, 16},
    {"a short stretch at once", ByStretch, 128},
  };
  std::mt19937 random(21);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // A third of the texts clean (the first three pieces) but for one piece at most, so that
    // long clean runs come before and after it.
    const bool clean = round % 3 == 0;
    const int length = static_cast<int>(random() % 60);
    const int odd = static_cast<int>(random() % 80);
    for (int i = 0; i < length; ++i) {
      const bool any = !clean || i == odd;
      text += pieces[random() % (any ? sizeof pieces / sizeof pieces[0] : 3)];
    }
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      const VEKLineCount expected = CountCut(ByBytes, text, cut, 0);
      for (const auto& way : ways) {
        const VEKLineCount got = CountCut(way.counter, text, cut, way.slack);
        ASSERT_EQ(Describe(got), Describe(expected))
            << way.name << " on " << testing::PrintToString(text) << " cut at " << cut;
      }
    }
  }
}

// A short stretch is counted at once only when it is ASCII, 1 to 128 bytes long and 128 bytes
// from its start can be loaded; nothing is counted otherwise. Its line ends from its masks, in
// the first 64 bytes and the second, a CR LF across them, and an LF after a CR counted before.
TEST(LineCount, AShortStretchIsCountedAtOnce) {
  const std::string clean(128, 'x');
  const struct {
    std::string text;
    std::size_t size;     // of the stretch counted
    std::size_t readable; // bytes from its start that may be loaded
    const char* expected; // the count after it, from 3:5 after a CR; empty: not taken
  } cases[] = {
      {clean, 1, 128, "3:6"},
      {clean, 64, 128, "3:69"},
      {clean, 65, 128, "3:70"},
      {clean, 128, 128, "3:133"},
      {clean, 0, 128, ""},
      {clean + "x", 129, 129, ""},
      {clean, 20, 127, ""},
      {"ab\xC3\xA9" + clean, 4, 128, ""},
      {std::string(100, 'x') + "\xC3\xA9" + clean, 102, 128, ""},
      {"abc\tdef" + clean, 7, 128, "3:12"},
      {"abc\ndef" + clean, 7, 128, "4:3"},
      {"abc\rdef" + clean, 7, 128, "4:3"},
      {"abc\r\ndef" + clean, 8, 128, "4:3"},
      {"\nabc" + clean, 4, 128, "3:3"}, // the LF of the CR counted before
      {"\rabc" + clean, 4, 128, "4:3"},
      {"ab\r" + clean, 3, 128, "4:0 after CR"},
      {"a\nb\n\nc" + clean, 6, 128, "6:1"},
      {std::string(63, 'x') + "\r\n" + clean, 66, 128, "4:1"}, // CR LF across the halves
      {std::string(70, 'x') + "\n" + clean, 71, 128, "4:0"},
      {std::string(70, 'x') + "\n" + clean, 70, 128, "3:75"},
      {"abc\n\xC3\xA9" + clean, 3, 128, "3:8"}, // what lies past the stretch does not count
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    text.resize(std::max<std::size_t>(text.size(), 128), '\n');
    const std::unique_ptr<char[]> bytes(new char[text.size()]);
    text.copy(bytes.get(), text.size());
    VEKLineCount count{3, 5, true};
    const bool taken =
        VEKCountShortStretch(bytes.get(), bytes.get() + c.size, bytes.get() + c.readable, count);
    const std::string expected = VEK_LINE_COUNT_SSE2 ? c.expected : "";
    EXPECT_EQ(taken, !expected.empty()) << c.size << " of " << testing::PrintToString(c.text);
    EXPECT_EQ(Describe(count), taken ? expected : "3:5 after CR")
        << c.size << " of " << testing::PrintToString(c.text);
  }
}

// The first byte that is a line end, another byte below 0x0E or one above 0x7F, eight and 64
// bytes at a time against byte by byte: clean runs of every length up to 200 with one such byte at
// every place or none, in a buffer that may be loaded past its end (whose bytes must not count) or
// not.
TEST(LineCount, TheFirstUncleanByteIsFoundAtOnce) {
  const char odd[] = {'\n',
                      '\r',
                      '\t',
                      '\x01',
                      '\x0D',
                      static_cast<char>(0x80),
                      static_cast<char>(0xC3),
                      static_cast<char>(0xFF)};
  for (std::size_t size = 0; size <= 200; ++size) {
    for (std::size_t at = 0; at <= size; at += 1 + at / 16) {
      for (const char byte : odd) {
        std::string text(size, 'x');
        if (at < size) {
          text[at] = byte;
        }
        for (const std::size_t slack : {0, 64}) {
          std::unique_ptr<char[]> bytes(new char[size + slack + 1]);
          text.copy(bytes.get(), size);
          for (std::size_t i = 0; i <= slack; ++i) {
            bytes[size + i] = i % 2 == 0 ? 'y' : '\n';
          }
          const char* const begin = bytes.get();
          const char* const found[] = {
            VEKFindUncleanByBytes(begin, begin + size),
            VEKFindUncleanByWords(begin, begin + size),
#if VEK_LINE_COUNT_SSE2
            VEKFindUncleanByVectors(begin, begin + size, begin + size + slack),
#endif
            VEKFindUnclean(begin, begin + size, begin + size + slack),
          };
          for (std::size_t way = 0; way < std::size(found); ++way) {
            ASSERT_EQ(static_cast<std::size_t>(found[way] - begin), at)
                << "size " << size << ", byte " << static_cast<int>(byte) << ", slack " << slack
                << ", way " << way;
          }
        }
      }
    }
  }
}

// The plain count itself, on texts whose counts are known.
TEST(LineCount, CountsLineEndsAndCharacters) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", "1:0"},
      {"abc", "1:3"},
      {"a\nb", "2:1"},
      {"a\rb", "2:1"},
      {"a\r\nb", "2:1"},
      {"a\n\rb", "3:1"},
      {"a\r", "2:0 after CR"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "1:3"},
      {"\t\x01", "1:2"},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(Describe(CountCut(ByBytes, text, 0, 0)), c.expected) << c.text;
    EXPECT_EQ(Describe(CountCut(VEKCountLines, text, text.size() / 2, 16)), c.expected) << c.text;
  }
}

} // namespace
