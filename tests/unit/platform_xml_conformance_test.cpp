// SPDX-License-Identifier: MIT
// The XML conformance cases: every well-formed case is accepted and every other refused, by
// VEKLightXmlDocument::Parse and by VEKXmlStreamReader reading the file in small chunks, with the
// same message and place; and the cases paired with a canonical output read to the same elements
// and attributes (entities expanded, defaults supplied, values normalised) as that output.
#include "VEKLightXmlDocument.h"
#include "VEKXmlStreamReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string DATA_S = VEK_XMLCONF_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::pair<std::string, std::string>> Pairs(const std::string& list) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::ifstream in(DATA_S + "/" + list);
  std::string first;
  std::string second;
  while (in >> first >> second) {
    pairs.emplace_back(first, second);
  }
  return pairs;
}

// One line for an element and its descendants: tag, attributes ordered by name, children.
std::string Describe(const VEKLightXmlParsedElement& element) {
  std::vector<std::pair<std::string, std::string>> attributes;
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    attributes.emplace_back(element.GetAttributeName(i).ToUtf8(),
                            std::string(element.GetAttributeValue(i).ToUtf8(),
                                        element.GetAttributeValue(i).GetSizeInBytes()));
  }
  std::sort(attributes.begin(), attributes.end());
  std::string out = std::string("<") + element.GetTagName().ToUtf8();
  for (const auto& [name, value] : attributes) {
    out += " " + name + "=[" + value + "]";
  }
  out += ">";
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    out += Describe(*static_cast<const VEKLightXmlParsedElement*>(element.GetNextChild(position)));
  }
  return out + "</>";
}

struct Outcome {
  HRESULT result = E_FAIL;
  std::string message;
  VEKXmlPlace place;
  std::string tree;
};

Outcome ParseText(const std::string& text) {
  VEKLightXmlDocument document;
  Outcome outcome;
  outcome.result = document.Parse(text.data(), text.size());
  outcome.message = document.GetErrorMessage().ToUtf8();
  outcome.place = document.GetErrorPlace();
  if (document.GetRoot() != nullptr) {
    outcome.tree = Describe(*document.GetRoot());
  }
  return outcome;
}

// The file read by the stream reader, `chunk` bytes at a time, with the root handed out.
Outcome StreamFile(const std::string& path, std::size_t chunk) {
  VEKXmlStreamReader reader;
  reader.SetChunkSize(chunk);
  reader.SetDepth(0);
  Outcome outcome;
  if (reader.OpenFile(path.c_str()) != S_OK) {
    outcome.message = "cannot open";
    return outcome;
  }
  const VEKLightXmlParsedElement* root = nullptr;
  outcome.result = reader.Next(root);
  if (outcome.result == S_OK) {
    outcome.tree = Describe(*root);
    const VEKLightXmlParsedElement* none = nullptr;
    outcome.result = reader.Next(none);
    outcome.result = outcome.result == S_FALSE ? S_OK : outcome.result;
    if (outcome.result != S_OK) {
      outcome.tree.clear(); // a failure in the epilog leaves no tree, as Parse does
    }
  }
  outcome.message = reader.GetErrorMessage().ToUtf8();
  outcome.place = reader.GetErrorPlace();
  return outcome;
}

std::string Where(const VEKXmlPlace& place) {
  return std::to_string(place.offset) + " (" + std::to_string(place.line) + ":" +
         std::to_string(place.column) + ")";
}

TEST(XmlConformance, EveryCaseIsJudgedRightByBothWays) {
  const auto cases = Pairs("manifest.txt");
  ASSERT_EQ(cases.size(), 400u);
  int wrong = 0;
  for (const auto& [type, file] : cases) {
    const std::string path = DATA_S + "/" + file;
    const bool wellFormed = type != "not-wf";
    const Outcome parsed = ParseText(ReadFile(path));
    const bool accepted = parsed.result == S_OK;
    if (accepted != wellFormed) {
      ++wrong;
      ADD_FAILURE() << file << " (" << type << ") " << (accepted ? "accepted" : "refused: ")
                    << parsed.message << " at " << Where(parsed.place);
      continue;
    }
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64} * 1024}) {
      const Outcome streamed = StreamFile(path, chunk);
      EXPECT_EQ(streamed.result, parsed.result) << file << " chunk " << chunk;
      EXPECT_EQ(streamed.message, parsed.message) << file << " chunk " << chunk;
      EXPECT_EQ(Where(streamed.place), Where(parsed.place)) << file << " chunk " << chunk;
      EXPECT_EQ(streamed.tree, parsed.tree) << file << " chunk " << chunk;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(XmlConformance, TreesAreThoseOfTheCanonicalOutputs) {
  const auto pairs = Pairs("outputs.txt");
  ASSERT_EQ(pairs.size(), 132u);
  for (const auto& [input, output] : pairs) {
    const Outcome read = ParseText(ReadFile(DATA_S + "/" + input));
    const Outcome canonical = ParseText(ReadFile(DATA_S + "/" + output));
    ASSERT_EQ(canonical.result, S_OK) << output << ": " << canonical.message;
    EXPECT_EQ(read.tree, canonical.tree) << input;
  }
}

} // namespace
