// SPDX-License-Identifier: MIT
// Hostile input at scale, through the stream reader and Parse: an element
// nested a million deep, a million attributes on one element, a million
// siblings, a 100 MB attribute value, entity expansion bombs, endless zeros and
// random bytes, broken UTF-8 and NUL bytes. Each must be read or refused with a
// message, without a crash, a stack overflow or an endless read; and streaming
// a large scene must hold little more than a chunk of the heap at a time, and
// the scene reader little more than the stream reader for each open level,
// which the replaced operator new of this program counts.
#include "VEKCountingAllocator.h"

#include "VEKLightXmlDocument.h"
#include "VEKSceneReader.h"
#include "VEKXmlStreamReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ASAN_S = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ASAN_S = true;
#else
constexpr bool ASAN_S = false;
#endif
#else
constexpr bool ASAN_S = false;
#endif

constexpr std::size_t MILLION_S = 1000000;

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

const VEKLightXmlParsedElement* FirstChild(const VEKLightXmlParsedElement& e) {
  ChildPosition position = e.GetFirstChildPosition();
  return position == nullptr
             ? nullptr
             : static_cast<const VEKLightXmlParsedElement*>(e.GetNextChild(position));
}

std::size_t Depth(const VEKLightXmlParsedElement* e) {
  std::size_t depth = 0;
  for (; e != nullptr; e = FirstChild(*e)) {
    ++depth;
  }
  return depth;
}

std::size_t ChildCount(const VEKLightXmlParsedElement& e) {
  std::size_t count = 0;
  ChildPosition position = e.GetFirstChildPosition();
  while (position != nullptr) {
    e.GetNextChild(position);
    ++count;
  }
  return count;
}

// Refusal by both readers, with a message; gives Parse's message.
std::string ExpectRefused(const std::string& text) {
  VEKLightXmlDocument document;
  EXPECT_EQ(document.Parse(text.data(), text.size()), E_FAIL);
  const std::string message = document.GetErrorMessage().ToUtf8();
  EXPECT_FALSE(message.empty());
  VEKXmlStreamReader reader;
  EXPECT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
  const VEKLightXmlParsedElement* element = nullptr;
  HRESULT result = S_OK;
  while ((result = reader.Next(element)) == S_OK) {
  }
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(reader.GetErrorMessage().ToUtf8(), message);
  EXPECT_EQ(reader.GetErrorPlace().offset, document.GetErrorPlace().offset);
  return message;
}

TEST(HostileInput, NestedAMillionDeep) {
  const std::string text = Repeat("<a>", MILLION_S) + Repeat("</a>", MILLION_S);
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK) << document.GetErrorMessage().ToUtf8();
  EXPECT_EQ(Depth(document.GetRoot()), MILLION_S);
  document = VEKLightXmlDocument(); // tears the deep tree down

  for (const std::size_t depth : {0u, 1u, 500000u}) {
    VEKXmlStreamReader reader;
    ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
    reader.SetDepth(depth);
    const VEKLightXmlParsedElement* element = nullptr;
    ASSERT_EQ(reader.Next(element), S_OK) << reader.GetErrorMessage().ToUtf8();
    EXPECT_EQ(Depth(element), MILLION_S - depth);
    EXPECT_EQ(reader.GetAncestorCount(), depth);
    EXPECT_EQ(reader.Next(element), S_FALSE);
  }
  // One end tag short: refused at the end.
  const std::string cut = text.substr(0, text.size() - 4);
  ExpectRefused(cut);
}

// The stream reader's heap beyond its text for `depth` open ancestors, each an <a> with `open`
// as the rest of its start tag, around the one element handed out.
std::size_t AncestorBytes(std::size_t depth, const std::string& open) {
  const std::string text = Repeat("<a" + open + ">", depth) + "<b/>" + Repeat("</a>", depth);
  VEKResetPeakHeapBytes();
  const std::size_t before = VEKLiveHeapBytes();
  VEKXmlStreamReader reader;
  EXPECT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
  reader.SetDepth(depth);
  const VEKLightXmlParsedElement* element = nullptr;
  EXPECT_EQ(reader.Next(element), S_OK) << reader.GetErrorMessage().ToUtf8();
  EXPECT_EQ(reader.GetAncestorCount(), depth);
  EXPECT_EQ(reader.Next(element), S_FALSE);
  return VEKPeakHeapBytes() - before;
}

// An open ancestor costs the stream reader at most 64 bytes, and an attribute of one the room
// of its name and value (32 bytes, the value inside them when short): measured between two
// depths, so that the chunk and the rest do not count.
TEST(HostileInput, AnOpenAncestorCostsAFewDozenBytes) {
  const std::size_t depth = ASAN_S ? 50000 : 250000;
  const struct {
    const char* open;
    std::size_t bound;
  } cases[] = {{"", 64}, {" k='v'", 64 + 32}, {" k='v' l='w'", 64 + 2 * 32}};
  for (const auto& c : cases) {
    const std::size_t once = AncestorBytes(depth, c.open);
    const std::size_t four = AncestorBytes(4 * depth, c.open);
    const double each = static_cast<double>(four - once) / static_cast<double>(3 * depth);
    std::printf("open ancestors <a%s>: %.1f bytes each\n", c.open, each);
    EXPECT_LE(each, static_cast<double>(c.bound)) << c.open;
  }
}

// How the elements of NewNamesBytes are read: handed out one by one, read past by a selector
// that chooses none (the whole text in one call of Next), or handed out and copied in batches
// of copies cleared in turn, as the tool's threaded run does.
enum class Taken { Handed, None, Copied };

// The stream reader's heap beyond its text for `count` elements of names never met before,
// each with an attribute of a new name too, taken as `taken` says.
std::size_t NewNamesBytes(std::size_t count, Taken taken) {
  const bool none = taken == Taken::None;
  std::string text = "<r>";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "<element" + n + " attribute" + n + "='v'/>";
  }
  text += "</r>";
  VEKResetPeakHeapBytes();
  const std::size_t before = VEKLiveHeapBytes();
  std::size_t handed = 0;
  {
    VEKXmlStreamReader reader;
    EXPECT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
    if (none) {
      reader.SetSelector([](void*, const VEKLightXmlParsedElement&, std::size_t) { return false; },
                         nullptr);
    }
    VEKLightXmlElementCopies copies;
    const VEKLightXmlParsedElement* element = nullptr;
    while (reader.Next(element) == S_OK) {
      if (taken == Taken::Copied) {
        if (handed % 1024 == 0) {
          copies.Clear();
        }
        copies.Add(*element);
      }
      ++handed;
    }
    EXPECT_EQ(reader.GetBytesRead(), text.size()) << reader.GetErrorMessage().ToUtf8();
  }
  EXPECT_EQ(handed, none ? 0 : count);
  return VEKPeakHeapBytes() - before;
}

// The names met are forgotten between the elements handed out once they are many, and the
// copies' names as the copies are cleared: four times the new names cost no more room (the
// tables' bounds are their own, a few megabytes).
TEST(HostileInput, EverNewNamesKeepTheNameTableBounded) {
  const std::size_t count = ASAN_S ? 100000 : 500000;
  const char* const ways[] = {"", ", none chosen", ", copied"};
  for (const Taken taken : {Taken::Handed, Taken::None, Taken::Copied}) {
    const std::size_t once = NewNamesBytes(count, taken);
    const std::size_t four = NewNamesBytes(4 * count, taken);
    const char* way = ways[static_cast<int>(taken)];
    std::printf("%zu and %zu new names%s: peak heap %zu and %zu bytes\n", 2 * count, 8 * count, way,
                once, four);
    EXPECT_LT(four, once + 512 * 1024) << way;
    EXPECT_LT(four, std::size_t{16} << 20) << way;
  }
}

TEST(HostileInput, AMillionAttributes) {
  // A tenth under AddressSanitizer: the name index still grows and is rebuilt many times over
  // and the duplicate is still one among many, at a tenth of the time; the other builds run
  // the full million.
  const std::size_t count = ASAN_S ? MILLION_S / 10 : MILLION_S;
  std::string text = "<r";
  for (std::size_t i = 0; i < count; ++i) {
    text += " a" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"";
  }
  const std::string good = text + "/>";
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(good.data(), good.size()), S_OK);
  ASSERT_EQ(document.GetRoot()->GetAttributeCount(), static_cast<int>(count));
  EXPECT_EQ(std::string(document.GetRoot()->GetAttributeName(static_cast<int>(count - 1)).ToUtf8()),
            "a" + std::to_string(count - 1));
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenText(good.data(), good.size()), S_OK);
  reader.SetDepth(0);
  const VEKLightXmlParsedElement* element = nullptr;
  ASSERT_EQ(reader.Next(element), S_OK);
  EXPECT_EQ(element->GetAttributeCount(), static_cast<int>(count));
  // The same names with one repeated at the end: the duplicate found among them all.
  const std::string message = ExpectRefused(text + " a12345=\"x\"/>");
  EXPECT_NE(message.find("a12345"), std::string::npos) << message;
}

TEST(HostileInput, AMillionSiblings) {
  const std::string text = "<r>" + Repeat("<c k=\"v\"/>", MILLION_S) + "</r>";
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK);
  EXPECT_EQ(ChildCount(*document.GetRoot()), MILLION_S);
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
  const VEKLightXmlParsedElement* element = nullptr;
  std::size_t count = 0;
  while (reader.Next(element) == S_OK) {
    ++count;
  }
  EXPECT_EQ(count, MILLION_S);
  EXPECT_TRUE(reader.GetErrorMessage().ToUtf8()[0] == '\0');
}

TEST(HostileInput, AHugeAttributeValue) {
  const std::size_t size = (ASAN_S ? 20 : 100) * MILLION_S;
  std::string text = "<r v=\"";
  text.append(size, 'x');
  text += "&amp;\"/>";
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK);
  EXPECT_EQ(document.GetRoot()->GetAttributeValue(0).GetSizeInBytes(), size + 1);
  document = VEKLightXmlDocument();
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
  reader.SetDepth(0);
  const VEKLightXmlParsedElement* element = nullptr;
  ASSERT_EQ(reader.Next(element), S_OK);
  EXPECT_EQ(element->GetAttributeValue(0).GetSizeInBytes(), size + 1);
}

// Entities that expand to far more than the document: nested ten by ten, or one
// long text many times over, in content and in an attribute value.
TEST(HostileInput, EntityExpansionBombs) {
  std::string laughs = "<!DOCTYPE l [<!ENTITY e0 \"ha\">";
  for (int i = 1; i <= 10; ++i) {
    laughs += "<!ENTITY e" + std::to_string(i) + " \"" +
              Repeat("&e" + std::to_string(i - 1) + ";", 10) + "\">";
  }
  laughs += "]>";
  const std::string quadratic = "<!DOCTYPE q [<!ENTITY big \"" + std::string(100000, 'x') + "\">]>";
  const std::string bombs[] = {
      laughs + "<l>&e10;</l>",
      laughs + "<l a=\"&e10;\"/>",
      quadratic + "<q>" + Repeat("&big;", 100000) + "</q>",
      quadratic + "<q a=\"" + Repeat("&big;", 100000) + "\"/>",
  };
  for (const std::string& bomb : bombs) {
    const std::string message = ExpectRefused(bomb);
    EXPECT_NE(message.find("expansion"), std::string::npos) << message;
  }
}

// Refuses an endless device within the first chunk or two.
void ExpectQuickRefusal(const char* device) {
  for (const std::size_t chunk : {std::size_t{4096}, VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S}) {
    VEKXmlStreamReader reader;
    ASSERT_EQ(reader.OpenFile(device), S_OK) << device;
    reader.SetChunkSize(chunk);
    const VEKLightXmlParsedElement* element = nullptr;
    EXPECT_EQ(reader.Next(element), E_FAIL) << device;
    EXPECT_FALSE(reader.GetErrorMessage().ToUtf8()[0] == '\0') << device;
    EXPECT_LE(reader.GetBytesRead(), 2 * chunk) << device << ", chunk " << chunk;
    EXPECT_EQ(reader.GetTotalBytes(), 0u) << device;
  }
}

TEST(HostileInput, EndlessZerosAndRandomText) {
  ExpectQuickRefusal("/dev/zero");
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(1 << 16, '\0');
    for (char& c : bytes) {
      c = static_cast<char>(random());
    }
    if (round % 2 == 0) {
      bytes.replace(0, 3, "<a>"); // past the first byte at least
    }
    VEKLightXmlDocument document;
    ASSERT_EQ(document.Parse(bytes.data(), bytes.size()), E_FAIL);
    EXPECT_LT(document.GetErrorPlace().offset, 4096u);
  }
}

// Random bytes are refused within two chunks (a NUL in them once had some 16 MB read first).
TEST(HostileInput, EndlessRandomBytes) {
  ExpectQuickRefusal("/dev/urandom");
}

// Broken UTF-8 and NUL bytes in every place: refused at the first byte of the broken sequence,
// or, inside a name, at the start of the name (of the tag, for an end tag).
const char* const BROKEN_UTF8_S[] = {
    "\xC0\xAF",         "\xC1\xBF",         "\xE0\x80\xAF", "\xE0\x9F\xBF",
    "\xF0\x80\x80\xAF", "\xF0\x8F\xBF\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
    "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\x80",         "\xBF",
    "\xE2\x82",         "\xF0\x9F\x98",     "\xFE",         "\xFF",
    "\xEF\xBF\xBE",     "\xEF\xBF\xBF",     "\x01",         "\x1F",
};

struct BrokenPlace {
  const char* before;
  const char* after;
  std::size_t nameStart; // where the name (end tag) holding the bytes starts; else their place
};

std::vector<std::string> BrokenBytes() {
  std::vector<std::string> all(std::begin(BROKEN_UTF8_S), std::end(BROKEN_UTF8_S));
  all.emplace_back(1, '\0');
  return all;
}

TEST(HostileInput, BrokenUtf8AndNul) {
  const BrokenPlace PLACES_S[] = {
      {"", "<r/>", 0},
      {"<r", "/>", 1},
      {"<r a", "='1'/>", 3},
      {"<r a='", "'/>", 6},
      {"<r>", "</r>", 3},
      {"<r><!--", "--></r>", 7},
      {"<r><?p ", "?></r>", 7},
      {"<r><![CDATA[", "]]></r>", 12},
      {"<r/>", "", 4},
      {"<r></r", ">", 3},
      {"<!DOCTYPE r [<!ENTITY e '", "'>]><r/>", 25},
  };
  for (const BrokenPlace& place : PLACES_S) {
    for (const std::string& bad : BrokenBytes()) {
      const std::string text = std::string(place.before) + bad + place.after;
      VEKLightXmlDocument document;
      ASSERT_EQ(document.Parse(text.data(), text.size()), E_FAIL) << text;
      const std::uint64_t offset = document.GetErrorPlace().offset;
      EXPECT_TRUE(offset == std::strlen(place.before) || offset == place.nameStart)
          << text << ": " << document.GetErrorMessage().ToUtf8() << " at " << offset;
      ExpectRefused(text);
    }
  }
}

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// Messages stay UTF-8: broken bytes quoted from the text are written as \xNN.
TEST(HostileInput, MessagesAreUtf8) {
  for (const std::string& bad : BrokenBytes()) {
    for (const std::string& text :
         {"<r></r" + bad + ">", "<r" + bad + "/>", "<r a" + bad + "='1'/>", "<r>&e" + bad + ";</r>",
          "<?xml version='1.0' encoding='x" + bad + "'?><r/>"}) {
      const std::string message = ExpectRefused(text);
      EXPECT_TRUE(IsUtf8(message)) << message;
      EXPECT_EQ(message.find('\0'), std::string::npos) << message;
    }
  }
  EXPECT_EQ(ExpectRefused("<r></r\xC0\xAF>"),
            "End tag </r\\xC0\\xAF> does not match start tag <r>");
}

// A name in a message is cut after 40 characters, however long it is in the text.
TEST(HostileInput, MessagesQuoteAShortPiece) {
  const std::string name = "n" + std::string(10 * MILLION_S, 'x');
  const std::string head = "n" + std::string(39, 'x') + "...";
  const std::string texts[] = {
      "<" + name + "></r>",
      "<r></" + name + ">",
      "<r " + name + "='1' " + name + "='2'/>",
      "<r>&" + name + ";</r>",
      "<!DOCTYPE r [<!ENTITY " + name + " '<a>'>]><r>&" + name + ";</r>",
  };
  for (const std::string& text : texts) {
    const std::string message = ExpectRefused(text);
    EXPECT_LT(message.size(), 200u) << message.substr(0, 200);
    EXPECT_NE(message.find(head), std::string::npos) << message.substr(0, 200);
  }
}

// Writes a scene of about `size` bytes to `file`, a piece at a time.
void WriteScene(std::FILE* file, std::size_t size) {
  std::fputs("<?xml version=\"1.0\"?>\n<Scene>\n", file);
  std::string piece;
  for (std::size_t written = 0, i = 0; written < size; written += piece.size(), ++i) {
    piece = "  <Line xsi:type=\"LineAttributes\" id=\"" + std::to_string(i) +
            "\" lineType=\"dashed\">\n    <Color red=\"10\" green=\"20\" "
            "blue=\"30\"/>\n"
            "    <Width value=\"0.35\"/><!-- note -->\n  </Line>\n";
    std::fwrite(piece.data(), 1, piece.size(), file);
  }
  std::fputs("</Scene>\n", file);
}

// Streams a generated scene of about 50 MB from a file at each chunk size; gives the peak heap
// bytes of each reading beyond what was live before it.
std::vector<std::size_t> StreamingPeaks(const std::vector<std::size_t>& chunks) {
  char path[] = "/tmp/vek-scene-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  std::FILE* file = fdopen(fd, "wb");
  WriteScene(file, (ASAN_S ? 10 : 50) * MILLION_S);
  std::fclose(file);
  std::vector<std::size_t> peaks;
  for (const std::size_t chunk : chunks) {
    VEKResetPeakHeapBytes();
    const std::size_t before = VEKLiveHeapBytes();
    std::size_t count = 0;
    {
      VEKXmlStreamReader reader;
      EXPECT_EQ(reader.OpenFile(path), S_OK);
      reader.SetChunkSize(chunk);
      const VEKLightXmlParsedElement* element = nullptr;
      HRESULT result = S_OK;
      while ((result = reader.Next(element)) == S_OK) {
        ++count;
      }
      EXPECT_EQ(result, S_FALSE) << reader.GetErrorMessage().ToUtf8();
      EXPECT_EQ(reader.GetBytesRead(), reader.GetTotalBytes());
    }
    EXPECT_GT(count, 50000u);
    peaks.push_back(VEKPeakHeapBytes() - before);
    std::printf("chunk %zu: %zu elements, peak heap %zu bytes\n", chunk, count, peaks.back());
  }
  unlink(path);
  return peaks;
}

// What the reader holds does not grow with the document: a few chunks and a small rest.
TEST(HostileInput, StreamingALargeSceneHoldsAFewChunks) {
  const std::vector<std::size_t> chunks = {4096, VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S,
                                           std::size_t{1} << 20};
  const std::vector<std::size_t> peaks = StreamingPeaks(chunks);
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    EXPECT_LT(peaks[i], 5 * chunks[i] + 256 * 1024) << "chunk " << chunks[i];
  }
}

// One chunk and a small rest (once four chunks: 4.2 MB at 1 MiB chunks).
TEST(HostileInput, StreamingALargeSceneHoldsAChunk) {
  const std::vector<std::size_t> chunks = {std::size_t{1} << 20};
  const std::vector<std::size_t> peaks = StreamingPeaks(chunks);
  EXPECT_LT(peaks[0], chunks[0] + 256 * 1024);
}

// A scene `depth` levels deep with an attribute element at every level, and a name on each
// level when `named`.
std::string DeepScene(std::size_t depth, bool named) {
  return "<Scene xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>" +
         Repeat(std::string(named ? "<Object name='part'>" : "<Object>") +
                    "<LineAttributes xsi:type='LineAttributes' thickness='0.5'/>",
                depth) +
         Repeat("</Object>", depth) + "</Scene>";
}

// The peak heap bytes of reading `text` with the scene reader, paths and owners and all
// (`scene`), or with the stream reader choosing the same elements.
std::size_t PeakOfReading(const std::string& text, bool scene) {
  VEKResetPeakHeapBytes();
  const std::size_t before = VEKLiveHeapBytes();
  std::size_t count = 0;
  if (scene) {
    VEKSceneReader reader;
    reader.SetPaths(true);
    EXPECT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
    VEKSceneElement element;
    while (reader.Next(element)) {
      ++count;
    }
    EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded) << reader.Message();
  } else {
    const std::string copy = text; // as the scene reader reads a copy of its own
    VEKXmlStreamReader reader;
    EXPECT_EQ(reader.OpenText(copy.data(), copy.size()), S_OK);
    reader.SetSelector(
        [](void*, const VEKLightXmlParsedElement& element, std::size_t) {
          return element.GetTagName() == VEKUnicodeString("LineAttributes");
        },
        nullptr);
    const VEKLightXmlParsedElement* element = nullptr;
    while (reader.Next(element) == S_OK) {
      ++count;
    }
  }
  EXPECT_GT(count, 1000u);
  return VEKPeakHeapBytes() - before;
}

// The scene reader's own heap for each open level, beyond the stream reader's: measured as the
// growth of the difference of their peaks between two depths, in a scene of an attribute
// element at every level (two kinds of child a level), with no names and with one on each.
TEST(HostileInput, TheSceneReaderCostsAFewDozenBytesAnOpenLevel) {
  const std::size_t small = ASAN_S ? 20000 : 100000;
  const std::size_t large = 3 * small;
  struct Case {
    bool named;
    double bound; // bytes a level
  };
  // 24 a level and two kinds of child of 32; a name of 4 bytes adds 16 and about twice its
  // bytes, thrice while the names' text moves. Beyond that, a margin of 8 bytes, and of 16 more
  // with names, whose growth shifts the peak against the stream reader's own.
  const Case cases[] = {{false, 24 + 2 * 32 + 8}, {true, 24 + 2 * 32 + 16 + 3 * 4 + 24}};
  for (const Case& c : cases) {
    std::size_t own[2];
    for (const std::size_t depth : {small, large}) {
      const std::string text = DeepScene(depth, c.named);
      const std::size_t scene = PeakOfReading(text, true);
      const std::size_t stream = PeakOfReading(text, false);
      own[depth == small ? 0 : 1] = scene > stream ? scene - stream : 0;
      std::printf("%s depth %zu: scene reader %zu, stream reader %zu bytes\n",
                  c.named ? "named" : "unnamed", depth, scene, stream);
    }
    const double perLevel = (static_cast<double>(own[1]) - static_cast<double>(own[0])) /
                            static_cast<double>(large - small);
    std::printf("%s: %.1f bytes a level\n", c.named ? "named" : "unnamed", perLevel);
    EXPECT_LE(perLevel, c.bound) << (c.named ? "named" : "unnamed");
  }
}

} // namespace
