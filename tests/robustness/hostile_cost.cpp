// SPDX-License-Identifier: MIT
// The work that hostile inputs cost, to be counted under callgrind: `hostile_cost CLASS N` makes
// the input of CLASS at size N and hands it to VEKMeasured, the one function whose instructions
// tests/checks/45-linear-cost.sh counts (making the input does not count). Each class is a shape
// that once made some part of the reader or the element do work out of proportion.
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKSceneReader.h"
#include "VEKXmlStreamReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class Way { STREAM, PARSE, ELEMENT, SCENE };

struct Class {
  const char* name;
  Way way;
  std::string (*make)(std::size_t n);
};

std::string Name(const char* prefix, std::size_t i) {
  return prefix + std::to_string(i);
}

// A root `root` with n children of distinct names.
std::string Siblings(const std::string& root, std::size_t n) {
  std::string text = "<" + root + ">";
  for (std::size_t i = 0; i < n; ++i) {
    text += "<" + Name("e", i) + "/>";
  }
  return text + "</" + root + ">";
}

const Class CLASSES_S[] = {
    // Attribute defaults: one declared for each of n element types, each used once.
    {"dtd-a-default-per-type", Way::STREAM,
     [](std::size_t n) {
       std::string text = "<!DOCTYPE r [";
       for (std::size_t i = 0; i < n; ++i) {
         text += "<!ATTLIST " + Name("e", i) + " a CDATA 'v'>";
       }
       text += "]><r>";
       for (std::size_t i = 0; i < n; ++i) {
         text += "<" + Name("e", i) + "/>";
       }
       return text + "</r>";
     }},
    // n attributes declared for one element type, one with a default; the type used n times.
    {"dtd-one-default-among-many", Way::STREAM,
     [](std::size_t n) {
       std::string text = "<!DOCTYPE r [<!ATTLIST e a CDATA 'v'>";
       for (std::size_t i = 0; i < n; ++i) {
         text += "<!ATTLIST e " + Name("b", i) + " CDATA #IMPLIED>";
       }
       text += "]><r>";
       for (std::size_t i = 0; i < n; ++i) {
         text += "<e/>";
       }
       return text + "</r>";
     }},
    // n attributes of distinct names on one element.
    {"attributes-on-one-element", Way::STREAM,
     [](std::size_t n) {
       std::string text = "<r><e";
       for (std::size_t i = 0; i < n; ++i) {
         text += " " + Name("a", i) + "='1'";
       }
       return text + "/></r>";
     }},
    // n siblings of distinct names, streamed, parsed whole, and read as a scene (whose paths
    // count siblings by name).
    {"sibling-names", Way::STREAM, [](std::size_t n) { return Siblings("r", n); }},
    {"sibling-names-parsed", Way::PARSE, [](std::size_t n) { return Siblings("r", n); }},
    {"scene-sibling-names", Way::SCENE, [](std::size_t n) { return Siblings("Scene", n); }},
    // n entities declared, each referenced once.
    {"entity-names", Way::STREAM,
     [](std::size_t n) {
       std::string text = "<!DOCTYPE r [";
       for (std::size_t i = 0; i < n; ++i) {
         text += "<!ENTITY " + Name("x", i) + " 'v'>";
       }
       text += "]><r a='";
       for (std::size_t i = 0; i < n; ++i) {
         text += "&" + Name("x", i) + ";";
       }
       return text + "'/>";
     }},
    // n levels of elements.
    {"nesting", Way::STREAM,
     [](std::size_t n) {
       std::string text;
       for (std::size_t i = 0; i < n; ++i) {
         text += "<e>";
       }
       for (std::size_t i = 0; i < n; ++i) {
         text += "</e>";
       }
       return text;
     }},
    // n attribute names set on one built element (the input is the names, a line each).
    {"set-attribute", Way::ELEMENT,
     [](std::size_t n) {
       std::string names;
       for (std::size_t i = 0; i < n; ++i) {
         names += Name("a", i) + "\n";
       }
       return names;
     }},
};

// Reads `input` the class's way; what it finds goes to the exit status, so that nothing is
// optimised away.
__attribute__((noinline)) int VEKMeasured(Way way, const std::string& input) {
  int found = 0;
  if (way == Way::STREAM) {
    VEKXmlStreamReader reader;
    reader.SetDepth(0);
    reader.OpenText(input.data(), input.size());
    const VEKLightXmlParsedElement* element = nullptr;
    while (reader.Next(element) == S_OK) {
      found += 1 + element->GetAttributeCount();
    }
  } else if (way == Way::SCENE) {
    VEKSceneReader reader;
    reader.SetPaths(true);
    reader.OpenText("t.xml", input);
    VEKSceneElement element;
    while (reader.Next(element)) {
      ++found;
    }
    found += static_cast<int>(reader.SkippedCount()) + (reader.Status() == VEKSceneStatus::Loaded);
  } else if (way == Way::PARSE) {
    VEKLightXmlDocument document;
    found = document.Parse(input.data(), input.size()) == S_OK ? 1 : 0;
  } else {
    VEKLightXmlElement element;
    for (std::size_t from = 0; from < input.size();) {
      const std::size_t end = input.find('\n', from);
      element.SetAttribute(input.substr(from, end - from).c_str(), "1");
      from = end + 1;
    }
    found = element.GetAttributeCount();
  }
  return found;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hostile_cost CLASS N\nclasses:");
    for (const Class& c : CLASSES_S) {
      std::fprintf(stderr, " %s", c.name);
    }
    std::fprintf(stderr, "\n");
    return 2;
  }
  for (const Class& c : CLASSES_S) {
    if (std::strcmp(argv[1], c.name) == 0) {
      const std::string input = c.make(std::strtoull(argv[2], nullptr, 10));
      return VEKMeasured(c.way, input) > 0 ? 0 : 1;
    }
  }
  std::fprintf(stderr, "hostile_cost: no class %s\n", argv[1]);
  return 2;
}
