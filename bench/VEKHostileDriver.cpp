// SPDX-License-Identifier: MIT
// The platform calls that bench/hostile_table.sh measures beside the tool, built by the script
// against each tree it compares, so that it uses only calls every one of them has:
//   VEKHostileDriver parse FILE        Parse of the whole text
//   VEKHostileDriver set-attribute FILE  one name a line, each set on one element
//   VEKHostileDriver chunk SIZE FILE   a stream read of FILE at a chunk of SIZE bytes
// Prints what it found; exits 0 when the call succeeded, 1 when it was refused.
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKXmlStreamReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "parse") == 0) {
    const std::string text = ReadFile(argv[2]);
    VEKLightXmlDocument document;
    const HRESULT result = document.Parse(text.data(), text.size());
    std::printf("parse: %s\n", result == S_OK ? "S_OK" : document.GetErrorMessage().ToUtf8());
    return result == S_OK ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "set-attribute") == 0) {
    const std::string names = ReadFile(argv[2]);
    VEKLightXmlElement element;
    const VEKUnicodeString value("1");
    for (std::size_t from = 0; from < names.size();) {
      const std::size_t end = names.find('\n', from);
      element.SetAttribute(VEKUnicodeString(names.substr(from, end - from).c_str()), value);
      from = end + 1;
    }
    std::printf("set-attribute: %d attributes\n", element.GetAttributeCount());
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "chunk") == 0) {
    VEKXmlStreamReader reader;
    if (reader.OpenFile(argv[3]) != S_OK) {
      std::printf("chunk: %s\n", reader.GetErrorMessage().ToUtf8());
      return 1;
    }
    reader.SetChunkSize(std::strtoull(argv[2], nullptr, 0));
    const VEKLightXmlParsedElement* element = nullptr;
    HRESULT result = S_OK;
    std::size_t count = 0;
    while ((result = reader.Next(element)) == S_OK) {
      ++count;
    }
    std::printf("chunk: %zu elements, %s\n", count,
                result == S_FALSE ? "S_FALSE" : reader.GetErrorMessage().ToUtf8());
    return result == S_FALSE ? 0 : 1;
  }
  std::fprintf(stderr, "usage: VEKHostileDriver parse FILE | set-attribute FILE | "
                       "chunk SIZE FILE\n");
  return 2;
}
