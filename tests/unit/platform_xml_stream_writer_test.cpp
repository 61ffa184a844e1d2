// SPDX-License-Identifier: MIT
// The stream writer beside VEKWriteXml: a root begun, its children appended and the root ended
// give the very text VEKWriteXml gives for the whole tree, in every layout and to every kind of
// output; a refused call writes nothing; a failing output is reported and stays failed.
#include "VEKXmlStreamWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const TAGS_S[] = {"a", "Line", "xsi:type", "_x-y.z", "\xC3\xA9l\xC3\xA9ment"};
const char* const PIECES_S[] = {
    "0.35", "<", "&", "\"", "'", ">", "\t", "\n", "\r", " ", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
    "x",    ""};

template <typename T, std::size_t N> const T& Pick(std::mt19937& random, const T (&items)[N]) {
  return items[random() % N];
}

void Grow(std::mt19937& random, int depth, VEKLightXmlElement& element) {
  element.SetTagName(Pick(random, TAGS_S));
  const int attributes = static_cast<int>(random() % 5);
  for (int i = 0; i < attributes; ++i) {
    std::string value;
    for (int piece = static_cast<int>(random() % 4); piece > 0; --piece) {
      value += Pick(random, PIECES_S);
    }
    element.SetAttribute(("n" + std::to_string(i)).c_str(), value.c_str());
  }
  const int children = depth < 4 ? static_cast<int>(random() % 4) : 0;
  for (int i = 0; i < children; ++i) {
    VEKLightXmlElement child;
    Grow(random, depth + 1, child);
    element.AddChild(child);
  }
}

// The root with only its first `kept` children, the start of a streamed document.
VEKLightXmlElement Head(const VEKLightXmlElement& root, int kept) {
  VEKLightXmlElement head;
  head.SetTagName(root.GetTagName());
  for (int i = 0; i < root.GetAttributeCount(); ++i) {
    head.SetAttribute(root.GetAttributeName(i), root.GetAttributeValue(i));
  }
  for (int i = 0; i < kept; ++i) {
    VEKLightXmlElement child = *root.GetChild(i);
    head.AddChild(child);
  }
  return head;
}

// Streams `root`: its first `kept` children with BeginRoot, the others appended.
void Stream(VEKXmlStreamWriter& writer, const VEKLightXmlElement& root, int kept) {
  ASSERT_EQ(writer.BeginRoot(Head(root, kept)), S_OK);
  for (int i = kept; i < root.GetChildCount(); ++i) {
    ASSERT_EQ(writer.Append(*root.GetChild(i)), S_OK);
  }
  ASSERT_EQ(writer.EndRoot(), S_OK) << writer.GetErrorMessage().ToUtf8();
}

std::string Whole(const VEKLightXmlElement& root, unsigned flags) {
  std::string text;
  EXPECT_EQ(VEKWriteXml(root, text, flags), S_OK);
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string TempPath(const char* name) {
  return testing::TempDir() + "vek_stream_writer_" + name + "_" + std::to_string(getpid());
}

// A flat scene of `count` children, each with a colour child: big enough to be flushed on the way.
VEKLightXmlElement Scene(int count) {
  VEKLightXmlElement scene;
  scene.SetTagName("Scene");
  for (int i = 0; i < count; ++i) {
    VEKLightXmlElement color;
    color.SetTagName("Color");
    color.SetAttribute("red", std::to_string(i % 256).c_str());
    VEKLightXmlElement line;
    line.SetTagName("LineAttributes");
    line.SetAttribute("thickness", "0.35");
    line.AddChild(color);
    scene.AddChild(line);
  }
  return scene;
}

TEST(XmlStreamWriter, GivesVEKWriteXmlsTextForRandomTrees) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    VEKLightXmlElement root;
    Grow(random, 0, root);
    const int kept =
        root.GetChildCount() == 0 ? 0 : static_cast<int>(random() % (root.GetChildCount() + 1));
    for (const unsigned flags : {0u, 1u, 2u, 3u}) {
      std::string text = "before|";
      VEKXmlStreamWriter writer;
      ASSERT_EQ(writer.OpenString(text, flags), S_OK);
      Stream(writer, root, kept);
      ASSERT_EQ(text, "before|" + Whole(root, flags))
          << "round " << round << ", flags " << flags << ", kept " << kept;
    }
  }
}

TEST(XmlStreamWriter, EveryOutputGetsTheSameText) {
  const VEKLightXmlElement scene = Scene(5000); // several flushes
  for (const unsigned flags : {0u, 3u}) {
    const std::string expected = Whole(scene, flags);
    ASSERT_GT(expected.size(), std::size_t{3} * 64 * 1024);

    const std::string path = TempPath("file");
    {
      VEKXmlStreamWriter writer;
      ASSERT_EQ(writer.OpenFile(path.c_str(), flags), S_OK);
      Stream(writer, scene, 1);
    }
    EXPECT_EQ(ReadFile(path), expected);

    // The caller's stream stays open: more text may follow.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
      VEKXmlStreamWriter writer;
      ASSERT_EQ(writer.OpenStream(file, flags), S_OK);
      Stream(writer, scene, 0);
    }
    EXPECT_EQ(std::fputs("after", file), 1);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(ReadFile(path), expected + "after");
    std::remove(path.c_str());

    std::string text;
    VEKXmlStreamWriter writer;
    ASSERT_EQ(writer.OpenString(text, flags), S_OK);
    Stream(writer, scene, scene.GetChildCount());
    EXPECT_EQ(text, expected);
  }
}

TEST(XmlStreamWriter, AFailingOutputGivesEFailThenAlways) {
  std::signal(SIGPIPE, SIG_IGN); // a closed pipe then fails the write instead of ending the test
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  std::FILE* pipeEnd = fdopen(ends[1], "wb");
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(pipeEnd, nullptr);
  ASSERT_NE(full, nullptr);

  const VEKLightXmlElement small = Scene(2);
  const VEKLightXmlElement large = Scene(5000);
  struct Case {
    const char* what;
    std::FILE* stream; // null: /dev/full opened by the writer
    const VEKLightXmlElement* scene;
  };
  const Case cases[] = {{"/dev/full by path, small", nullptr, &small},
                        {"/dev/full by path, large", nullptr, &large},
                        {"/dev/full as a stream, small", full, &small},
                        {"/dev/full as a stream, large", full, &large},
                        {"closed pipe, large", pipeEnd, &large}};
  for (const Case& c : cases) {
    VEKXmlStreamWriter writer;
    ASSERT_EQ(c.stream ? writer.OpenStream(c.stream) : writer.OpenFile("/dev/full"), S_OK);
    HRESULT hr = writer.BeginRoot(VEKLightXmlElement(*c.scene));
    for (int i = 0; i < 10 && hr == S_OK; ++i) {
      hr = writer.Append(*c.scene);
    }
    if (hr == S_OK) {
      hr = writer.EndRoot();
    }
    EXPECT_EQ(hr, E_FAIL) << c.what;
    EXPECT_NE(std::string(writer.GetErrorMessage().ToUtf8()).find("cannot write"),
              std::string::npos)
        << c.what << ": " << writer.GetErrorMessage().ToUtf8();
    EXPECT_EQ(writer.Append(small), E_FAIL) << c.what;
    EXPECT_EQ(writer.EndRoot(), E_FAIL) << c.what;
    EXPECT_EQ(writer.BeginRoot(small), E_FAIL) << c.what;
  }
  std::fclose(pipeEnd);
  std::fclose(full);

  VEKXmlStreamWriter writer;
  EXPECT_EQ(writer.OpenFile("/nonexistent-folder/scene.xml"), E_FAIL);
  EXPECT_NE(std::string(writer.GetErrorMessage().ToUtf8()).find("/nonexistent-folder"),
            std::string::npos);
  EXPECT_EQ(writer.BeginRoot(small), E_FAIL);
  // A new output forgets the failure.
  std::string text;
  ASSERT_EQ(writer.OpenString(text), S_OK);
  Stream(writer, small, 0);
  EXPECT_EQ(text, Whole(small, 0));
}

TEST(XmlStreamWriter, CallsOutOfOrderAreRefusedAndWriteNothing) {
  VEKLightXmlElement root;
  root.SetTagName("r");
  // Each sequence, run on a writer opened on a string: B BeginRoot, A Append, E EndRoot; the
  // last call is refused and the text is what the calls before it wrote.
  const struct {
    const char* calls;
    const char* text;
  } cases[] = {{"A", ""},       {"E", ""},       {"BB", "<r"},      {"BEA", "<r/>"},
               {"BEE", "<r/>"}, {"BEB", "<r/>"}, {"BAB", "<r><r/>"}};
  for (const auto& c : cases) {
    std::string text;
    const std::string calls = c.calls;
    {
      VEKXmlStreamWriter writer;
      ASSERT_EQ(writer.OpenString(text), S_OK);
      for (std::size_t i = 0; i < calls.size(); ++i) {
        const HRESULT hr = calls[i] == 'B'   ? writer.BeginRoot(root)
                           : calls[i] == 'A' ? writer.Append(root)
                                             : writer.EndRoot();
        EXPECT_EQ(hr, i + 1 == calls.size() ? E_INVALIDARG : S_OK) << calls << " call " << i;
      }
      EXPECT_FALSE(std::string(writer.GetErrorMessage().ToUtf8()).empty()) << calls;
    } // the writer's end flushes what is buffered
    EXPECT_EQ(text, c.text) << calls;
  }

  VEKXmlStreamWriter writer;
  EXPECT_EQ(writer.BeginRoot(root), E_INVALIDARG); // nothing open
  EXPECT_EQ(writer.OpenFile(nullptr), E_INVALIDARG);
  EXPECT_EQ(writer.OpenStream(nullptr), E_INVALIDARG);
  EXPECT_EQ(writer.Append(root), E_INVALIDARG);

  // A writer moved from can be opened again; the one moved to goes on with the document.
  std::string text;
  ASSERT_EQ(writer.OpenString(text), S_OK);
  ASSERT_EQ(writer.BeginRoot(root), S_OK);
  VEKXmlStreamWriter taken(std::move(writer));
  EXPECT_EQ(writer.Append(root), E_INVALIDARG); // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(taken.Append(root), S_OK);
  EXPECT_EQ(taken.EndRoot(), S_OK);
  EXPECT_EQ(text, "<r><r/></r>");
  std::string other;
  ASSERT_EQ(writer.OpenString(other), S_OK);
  EXPECT_EQ(writer.BeginRoot(root), S_OK);
  EXPECT_EQ(writer.EndRoot(), S_OK);
  EXPECT_EQ(other, "<r/>");
}

TEST(XmlStreamWriter, WhatCannotBeWrittenIsRefusedAndLeavesNoTrace) {
  // A fault deep in a tree, after elements that were already written to the buffer.
  const struct {
    const char* what;
    const char* tag;
    const char* name;
    const char* value;
  } faults[] = {{"tag name", "1bad", "a", "v"},
                {"attribute name", "ok", "a b", "v"},
                {"value with a control character", "ok", "a", "x\x01"},
                {"value that is not UTF-8", "ok", "a", "\xC3("}};
  for (const unsigned flags : {0u, 3u}) {
    for (const auto& fault : faults) {
      VEKLightXmlElement bad;
      bad.SetTagName(fault.tag);
      bad.SetAttribute(fault.name, fault.value);
      VEKLightXmlElement tree = Scene(3);
      tree.AddChild(bad);

      std::string text;
      VEKXmlStreamWriter writer;
      ASSERT_EQ(writer.OpenString(text, flags), S_OK);
      EXPECT_EQ(writer.BeginRoot(tree), E_INVALIDARG) << fault.what;
      EXPECT_FALSE(std::string(writer.GetErrorMessage().ToUtf8()).empty());
      VEKLightXmlElement root;
      root.SetTagName("r");
      ASSERT_EQ(writer.BeginRoot(root), S_OK) << fault.what;
      // Refused while the root's start tag awaits its end, then after content.
      EXPECT_EQ(writer.Append(tree), E_INVALIDARG) << fault.what;
      VEKLightXmlElement empty;
      empty.SetTagName("e");
      ASSERT_EQ(writer.Append(empty), S_OK);
      EXPECT_EQ(writer.Append(tree), E_INVALIDARG) << fault.what;
      ASSERT_EQ(writer.EndRoot(), S_OK);
      root.AddChild(empty);
      EXPECT_EQ(text, Whole(root, flags)) << fault.what;
    }
  }
  // The root's start tag refused by itself gives an empty document.
  std::string text;
  VEKXmlStreamWriter writer;
  ASSERT_EQ(writer.OpenString(text, VEK_XML_WRITE_DECLARATION), S_OK);
  VEKLightXmlElement unnamed;
  EXPECT_EQ(writer.BeginRoot(unnamed), E_INVALIDARG);
  EXPECT_EQ(writer.EndRoot(), E_INVALIDARG);
  EXPECT_EQ(text, "");
}

} // namespace
