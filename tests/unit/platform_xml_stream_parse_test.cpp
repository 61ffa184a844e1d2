// SPDX-License-Identifier: MIT
// The stream reader against Parse of the same text: at every chunk size from 1
// to 80 and a few large ones, at depths 0, 1 and 2 and with a selector, it
// hands out the very elements (places included) and ancestors, and fails with
// the very message and place. Texts are exact-size heap buffers, so that
// AddressSanitizer sees a read past the end. Also: every prefix of a document
// refused, trailing faults after a large root, pipes, FIFOs, files and their
// byte counts.
#include "VEKXmlStreamReader.h"

#include "VEKDescribe.h"
#include "VEKLightXmlDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// An exact-size heap copy of a text: no terminating NUL, nothing readable past
// its end.
class ExactText {
public:
  explicit ExactText(const std::string& text)
      : size_(text.size()), bytes_(new char[text.size() == 0 ? 1 : text.size()]) {
    std::memcpy(bytes_.get(), text.data(), text.size());
  }
  const char* Data() const { return bytes_.get(); }
  std::size_t Size() const { return size_; }

private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

struct Reading {
  bool accepted = false;
  std::string message;
  VEKXmlPlace place;
  std::vector<std::string> handedOut; // ancestors' heads, then the subtree
  std::string Failure() const {
    return message + " at " + std::to_string(place.offset) + " (" + std::to_string(place.line) +
           ":" + std::to_string(place.column) + ")";
  }
};

// Which elements a reading hands out: those at `depth`, or those `selector`
// chooses.
struct Choice {
  std::size_t depth = 1;
  VEKXmlStreamReader::Selector selector = nullptr;
};

// Chooses elements whose tag name ends in 'x', at any depth.
bool EndsInX(void*, const VEKLightXmlParsedElement& element, std::size_t) {
  const VEKUnicodeString& name = element.GetTagName();
  return name.GetSizeInBytes() > 0 && name.ToUtf8()[name.GetSizeInBytes() - 1] == 'x';
}

// What the stream reader should hand out, from Parse's tree.
void Expected(const VEKLightXmlParsedElement& e, std::size_t depth, const Choice& choice,
              std::vector<std::string>& ancestors, std::vector<std::string>& out) {
  const bool chosen =
      choice.selector != nullptr ? choice.selector(nullptr, e, depth) : depth == choice.depth;
  if (chosen) {
    std::string text;
    for (const std::string& a : ancestors) {
      text += "^" + a + "\n";
    }
    text += VEKDescribeSubtree(e);
    out.push_back(text);
    return;
  }
  ancestors.push_back(VEKDescribeHead(e));
  ChildPosition position = e.GetFirstChildPosition();
  while (position != nullptr) {
    Expected(*static_cast<const VEKLightXmlParsedElement*>(e.GetNextChild(position)), depth + 1,
             choice, ancestors, out);
  }
  ancestors.pop_back();
}

Reading ReadWithParse(const std::string& text, const Choice& choice) {
  const ExactText exact(text);
  VEKLightXmlDocument document;
  Reading r;
  r.accepted = document.Parse(exact.Data(), exact.Size()) == S_OK;
  r.message = document.GetErrorMessage().ToUtf8();
  r.place = document.GetErrorPlace();
  if (r.accepted) {
    std::vector<std::string> ancestors;
    Expected(*document.GetRoot(), 0, choice, ancestors, r.handedOut);
  }
  return r;
}

// Reads to the end from an opened reader; `accepted` only on S_FALSE.
Reading ReadToEnd(VEKXmlStreamReader& reader) {
  Reading r;
  const VEKLightXmlParsedElement* element = nullptr;
  HRESULT result = S_OK;
  while ((result = reader.Next(element)) == S_OK) {
    std::string text;
    for (std::size_t i = 0; i < reader.GetAncestorCount(); ++i) {
      text += "^" + VEKDescribeHead(*reader.GetAncestor(i)) + "\n";
    }
    text += VEKDescribeSubtree(*element);
    r.handedOut.push_back(text);
  }
  EXPECT_TRUE(result == S_FALSE || result == E_FAIL) << result;
  r.accepted = result == S_FALSE;
  EXPECT_EQ(element, nullptr);
  r.message = reader.GetErrorMessage().ToUtf8();
  r.place = reader.GetErrorPlace();
  // The result stays as it was.
  EXPECT_EQ(reader.Next(element), result);
  return r;
}

Reading ReadWithStream(const std::string& text, std::size_t chunk, const Choice& choice) {
  const ExactText exact(text);
  VEKXmlStreamReader reader;
  EXPECT_EQ(reader.OpenText(exact.Data(), exact.Size()), S_OK);
  reader.SetChunkSize(chunk);
  if (choice.selector != nullptr) {
    reader.SetSelector(choice.selector, nullptr);
  } else {
    reader.SetDepth(choice.depth);
  }
  Reading r = ReadToEnd(reader);
  EXPECT_EQ(reader.GetTotalBytes(), text.size());
  if (r.accepted) {
    EXPECT_EQ(reader.GetBytesRead(), text.size());
  }
  EXPECT_LE(reader.GetBytesRead(), text.size());
  return r;
}

// Compares the stream reading with Parse's; gives the first difference, or "".
std::string Differs(const Reading& stream, const Reading& parse) {
  if (stream.accepted != parse.accepted) {
    return stream.accepted ? "stream accepts, Parse refuses: " + parse.Failure()
                           : "stream refuses: " + stream.Failure();
  }
  if (!parse.accepted) {
    // Elements handed out before a fault are not compared: Parse keeps no tree.
    return stream.Failure() == parse.Failure() ? ""
                                               : stream.Failure() + "; Parse: " + parse.Failure();
  }
  if (stream.handedOut.size() != parse.handedOut.size()) {
    return std::to_string(stream.handedOut.size()) + " elements handed out, expected " +
           std::to_string(parse.handedOut.size());
  }
  for (std::size_t i = 0; i < stream.handedOut.size(); ++i) {
    if (stream.handedOut[i] != parse.handedOut[i]) {
      return "element " + std::to_string(i) + ":\n" + stream.handedOut[i] + "expected:\n" +
             parse.handedOut[i];
    }
  }
  return "";
}

// Names of 17 to 24 bytes, some with a two- or three-byte character, so that
// chunk boundaries fall in every byte of names, values, references and markup.
std::string Name(int i) {
  static const char* const STEMS_S[] = {"LineAttributesElem", "Surface.Attribute_", "Point-Symbol",
                                        "Col\xC3\xB6rComponentVal", "Widt\xE2\x82\xAChOfTheLine"};
  std::string name = STEMS_S[i % 5];
  while (name.size() < static_cast<std::size_t>(17 + i % 8)) {
    name += static_cast<char>('a' + (i * 7 + static_cast<int>(name.size())) % 26);
  }
  return name;
}

std::string Value(int i) {
  static const char* const PIECES_S[] = {"0.35",        "&amp;",         "&#x20AC;", "\xE2\x82\xAC",
                                         "&lt;tag&gt;", "&ent;",         " \t",      "&#10;",
                                         "'",           "plain-text-run"};
  std::string value;
  for (int k = 0; k < i % 9; ++k) {
    value += PIECES_S[(i + k * 3) % 10];
  }
  return value;
}

// A scene-like document: a DTD with defaults and an entity, three levels of
// elements with attributes, names ending in 'x' here and there (for the
// selector), and every kind of markup between them.
std::string Scene(int elements) {
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE " + Name(0) +
                  " [\n<!ENTITY ent \"[entity &#x41; text]\">\n<!ATTLIST " + Name(3) +
                  " defaulted CDATA \"by default\">\n]>\n";
  t += "<" + Name(0) + " version=\"" + Value(4) + "\">\n";
  for (int i = 0; i < elements; ++i) {
    const std::string name = Name(i) + (i % 3 == 0 ? "x" : "");
    t += "  <" + name + " " + Name(i + 1) + "=\"" + Value(i) + "\" b=\"" + Value(i + 5) + "\"";
    if (i % 4 == 0) {
      t += "/>\n";
      continue;
    }
    t += ">";
    switch (i % 5) {
    case 0:
      t += "<!-- a comment - with a dash -->";
      break;
    case 1:
      t += "<![CDATA[<not> &markup;]]>";
      break;
    case 2:
      t += "<?pi-target " + Value(i) + "?>";
      break;
    case 3:
      t += "&ent;&#x10000;";
      break;
    default:
      t += "text &lt; more text\r\n";
      break;
    }
    t += "<" + Name(3) + " c=\"" + Value(i + 2) + "\"><" + Name(i + 2) + "x/></" + Name(3) + ">";
    t += "</" + name + "\n>\n";
  }
  return t + "</" + Name(0) + ">";
}

// The scene with a fault put in at `where` (a fraction of its size), of one of
// several kinds.
std::string Faulty(const std::string& scene, int kind) {
  std::string t = scene;
  const std::size_t at = t.find('<', t.size() * static_cast<std::size_t>(kind + 1) / 9);
  switch (kind % 6) {
  case 0:
    return t.insert(at, "</wrong>");
  case 1:
    return t.insert(at, "&undeclared;");
  case 2:
    return t.insert(at + 1, "\xC3");
  case 3:
    return t.insert(at, "<a b='1' b='2'/>");
  case 4:
    return t.insert(at, "<a x='<'/>");
  default:
    return t.insert(at, std::string("text\0", 5));
  }
}

std::vector<std::size_t> ChunkSizes() {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= 80; ++size) {
    sizes.push_back(size);
  }
  for (const std::size_t size : {127u, 4096u, 65536u, 1u << 20}) {
    sizes.push_back(size);
  }
  return sizes;
}

TEST(XmlStreamAgainstParse, EveryChunkSizeEveryChoiceAsParse) {
  std::vector<std::string> texts = {Scene(12), Scene(1), "<r/>", "<r\n a='1'>x</r>"};
  for (int kind = 0; kind < 8; ++kind) {
    texts.push_back(Faulty(texts[0], kind));
  }
  const Choice choices[] = {{0, nullptr}, {1, nullptr}, {2, nullptr}, {0, EndsInX}};
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string& text = texts[t];
    for (const Choice& choice : choices) {
      const Reading parse = ReadWithParse(text, choice);
      ASSERT_EQ(parse.accepted, t < 4) << parse.Failure() << "\n" << text;
      if (t == 0) {
        ASSERT_GT(parse.handedOut.size(),
                  choice.depth == 0 && choice.selector == nullptr ? 0u : 2u);
      }
      for (const std::size_t chunk : ChunkSizes()) {
        const std::string why = Differs(ReadWithStream(text, chunk, choice), parse);
        ASSERT_EQ(why, "") << "chunk " << chunk << ", depth " << choice.depth
                           << (choice.selector != nullptr ? " (selector)" : "") << ", text:\n"
                           << text;
      }
    }
  }
}

// A root of several chunks, then one fault after its end tag: no S_FALSE after
// the last element, the same failure as Parse.
TEST(XmlStreamAgainstParse, FaultAfterALargeRoot) {
  const std::string scene = Scene(2000);
  ASSERT_GT(scene.size(), 3 * VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S);
  for (const char* tail : {"x", "?>", "<!-- a -- b -->", "<r/>", "]]>", "&amp;"}) {
    const std::string text = scene + "\n" + tail + "\n";
    const Reading parse = ReadWithParse(text, Choice{});
    ASSERT_FALSE(parse.accepted) << tail;
    EXPECT_GT(parse.place.offset, scene.size()) << tail;
    for (const std::size_t chunk : {std::size_t{4096}, VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S}) {
      const Reading stream = ReadWithStream(text, chunk, Choice{});
      EXPECT_EQ(Differs(stream, parse), "") << tail;
      EXPECT_EQ(stream.handedOut.size(), 2000u) << tail;
    }
  }
}

// Every prefix of a document is refused, at a place no later than the cut, by
// both.
TEST(XmlStreamAgainstParse, EveryPrefixRefused) {
  const std::string scene = Scene(20);
  for (std::size_t cut = 0; cut < scene.size(); ++cut) {
    const std::string prefix = scene.substr(0, cut);
    const Reading parse = ReadWithParse(prefix, Choice{});
    ASSERT_FALSE(parse.accepted) << cut;
    ASSERT_FALSE(parse.message.empty()) << cut;
    ASSERT_LE(parse.place.offset, cut) << parse.Failure();
    const Reading stream = ReadWithStream(prefix, 1 + cut % 61, Choice{});
    ASSERT_EQ(Differs(stream, parse), "") << "cut at " << cut;
  }
}

// Writes `text` into `file` in small pieces, then closes it.
void WriteSlowly(std::FILE* file, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); i += 777) {
    std::fwrite(text.data() + i, 1, std::min<std::size_t>(777, text.size() - i), file);
    std::fflush(file);
  }
  std::fclose(file);
}

TEST(XmlStreamAgainstParse, PipeAsParse) {
  const std::string text = Scene(300);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* in = fdopen(ends[0], "rb");
  std::FILE* out = fdopen(ends[1], "wb");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  std::thread writer(WriteSlowly, out, text);
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenStream(in), S_OK);
  reader.SetChunkSize(1000);
  const Reading stream = ReadToEnd(reader);
  writer.join();
  EXPECT_EQ(Differs(stream, ReadWithParse(text, Choice{})), "");
  EXPECT_EQ(reader.GetBytesRead(), text.size());
  EXPECT_EQ(reader.GetTotalBytes(), 0u);
  std::fclose(in);
}

// A named pipe, through OpenStream and through OpenFile; then the same text as
// a regular file.
TEST(XmlStreamAgainstParse, FifoAndFileAsParse) {
  char folder[] = "/tmp/vek-stream-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The fault is the last byte, so that the writer never waits on a reader that
  // has stopped.
  const std::string text = Scene(200) + "\nx";
  const Reading parse = ReadWithParse(text, Choice{});
  ASSERT_FALSE(parse.accepted);
  for (const bool asFile : {false, true}) {
    std::thread writer([&] { WriteSlowly(std::fopen(fifo.c_str(), "wb"), text); });
    VEKXmlStreamReader reader;
    std::FILE* in = nullptr;
    if (asFile) {
      ASSERT_EQ(reader.OpenFile(fifo.c_str()), S_OK);
    } else {
      in = std::fopen(fifo.c_str(), "rb");
      ASSERT_NE(in, nullptr);
      ASSERT_EQ(reader.OpenStream(in), S_OK);
    }
    EXPECT_EQ(Differs(ReadToEnd(reader), parse), "") << asFile;
    EXPECT_EQ(reader.GetTotalBytes(), 0u);
    writer.join();
    if (in != nullptr) {
      std::fclose(in);
    }
  }
  unlink(fifo.c_str());

  const std::string path = std::string(folder) + "/scene.xml";
  const std::string good = Scene(200);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(good.data(), 1, good.size(), file);
  std::fclose(file);
  VEKXmlStreamReader reader;
  ASSERT_EQ(reader.OpenFile(path.c_str()), S_OK);
  EXPECT_EQ(reader.GetTotalBytes(), good.size());
  reader.SetChunkSize(100);
  const VEKLightXmlParsedElement* element = nullptr;
  ASSERT_EQ(reader.Next(element), S_OK);
  EXPECT_GT(reader.GetBytesRead(), 0u);
  EXPECT_LT(reader.GetBytesRead(), good.size() / 4);
  std::uint64_t before = reader.GetBytesRead();
  while (reader.Next(element) == S_OK) {
    EXPECT_GE(reader.GetBytesRead(), before);
    before = reader.GetBytesRead();
  }
  EXPECT_EQ(reader.GetBytesRead(), good.size());
  unlink(path.c_str());
  rmdir(folder);
}

TEST(XmlStreamAgainstParse, NothingOpenAndBadArguments) {
  VEKXmlStreamReader reader;
  const VEKLightXmlParsedElement* element = nullptr;
  EXPECT_EQ(reader.Next(element), E_INVALIDARG);
  EXPECT_EQ(reader.OpenFile(nullptr), E_INVALIDARG);
  EXPECT_EQ(reader.OpenStream(nullptr), E_INVALIDARG);
  EXPECT_EQ(reader.OpenText(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(reader.OpenFile("/nonexistent-folder/scene.xml"), E_FAIL);
  EXPECT_NE(reader.GetErrorMessage().ToUtf8(), std::string());
  // An empty text is open, and not a document.
  ASSERT_EQ(reader.OpenText(nullptr, 0), S_OK);
  EXPECT_EQ(reader.Next(element), E_FAIL);
  EXPECT_NE(reader.GetErrorMessage().ToUtf8(), std::string());
  // Opening again starts afresh.
  const ExactText text("<r><a/></r>");
  ASSERT_EQ(reader.OpenText(text.Data(), text.Size()), S_OK);
  EXPECT_EQ(reader.GetErrorMessage().ToUtf8(), std::string());
  ASSERT_EQ(reader.Next(element), S_OK);
  EXPECT_EQ(std::string(element->GetTagName().ToUtf8()), "a");
  ASSERT_EQ(reader.GetAncestorCount(), 1u);
  EXPECT_EQ(std::string(reader.GetAncestor(0)->GetTagName().ToUtf8()), "r");
  EXPECT_EQ(reader.Next(element), S_FALSE);
  EXPECT_EQ(reader.Next(element), S_FALSE);
}

// A NUL in character data stops the reader at it whatever the chunk size (it once read past it
// at small chunks, handed out the root of `<r>ab\0cd</r>` and failed at offset 11, not 5).
TEST(XmlStreamAgainstParse, NulAtEveryChunkSize) {
  const std::string texts[] = {std::string("<r>ab\0cd</r>", 12), Faulty(Scene(12), 5)};
  for (const std::string& text : texts) {
    for (const std::size_t depth : {0u, 1u}) {
      const Reading parse = ReadWithParse(text, Choice{depth, nullptr});
      ASSERT_FALSE(parse.accepted);
      for (const std::size_t chunk : ChunkSizes()) {
        EXPECT_EQ(Differs(ReadWithStream(text, chunk, Choice{depth, nullptr}), parse), "")
            << "chunk " << chunk << ", depth " << depth;
      }
    }
  }
}

// A failed OpenFile leaves nothing open, so Next gives E_INVALIDARG (it once gave E_FAIL).
TEST(XmlStreamAgainstParse, NothingOpenAfterAFailedOpenFile) {
  VEKXmlStreamReader reader;
  const VEKLightXmlParsedElement* element = nullptr;
  EXPECT_EQ(reader.OpenFile("/nonexistent-folder/scene.xml"), E_FAIL);
  EXPECT_EQ(reader.Next(element), E_INVALIDARG);
}

} // namespace
