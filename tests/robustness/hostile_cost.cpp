// SPDX-License-Identifier: MIT
// The work that hostile inputs cost, to be counted under callgrind: `hostile_cost CLASS N` makes
// the input of CLASS at size N and hands it to VEKMeasured, the one function whose instructions
// tests/checks/45-linear-cost.sh counts (making the input does not count). Each class is a shape
// that once made some part of the reader or the element do work out of proportion.
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKSceneDiff.h"
#include "VEKSceneEditor.h"
#include "VEKSceneReader.h"
#ifdef VEK_COST_TOOL
#include "VEKToolRun.h"
#endif
#include "VEKXmlStreamReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The reader or element that takes the input; the tool's commands dump, roundtrip and preview
// into /dev/null (when the tool is built), a scene compared with itself, and an edit of every
// attribute element.
enum class Way { STREAM, PARSE, ELEMENT, SCENE, DUMP, ROUNDTRIP, PREVIEW, DIFF, EDIT };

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

// n attributes of distinct names, as a start tag gives them after its name.
std::string Attributes(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text += " " + Name("a", i) + "='1'";
  }
  return text;
}

// A scene of n levels, an attribute element at every one, so that each element's path would
// be as long as its depth.
std::string DeepPaths(std::size_t n) {
  std::string text = "<Scene>";
  for (std::size_t i = 0; i < n; ++i) {
    text += "<Object><LineAttributes xsi:type='LineAttributes' thickness='0.5'/>";
  }
  for (std::size_t i = 0; i < n; ++i) {
    text += "</Object>";
  }
  return text + "</Scene>";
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
     [](std::size_t n) { return "<r><e" + Attributes(n) + "/></r>"; }},
    // The same on an element the scene reader's selector sees and does not choose: an open
    // ancestor of n attributes around an attribute element.
    {"scene-attributes-on-an-ancestor", Way::SCENE,
     [](std::size_t n) {
       return "<Scene><Object" + Attributes(n) + "><LineAttributes/></Object></Scene>";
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
    // An attribute element at each of n levels, read with paths and by each of the tool's
    // commands.
    {"scene-deep-paths", Way::SCENE, DeepPaths},
    {"scene-diff-deep-paths", Way::DIFF, DeepPaths},
    {"scene-edit-deep-paths", Way::EDIT, DeepPaths},
#ifdef VEK_COST_TOOL
    {"tool-dump-deep-paths", Way::DUMP, DeepPaths},
    {"tool-roundtrip-deep-paths", Way::ROUNDTRIP, DeepPaths},
    {"tool-preview-deep-paths", Way::PREVIEW, DeepPaths},
#endif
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
#ifdef VEK_COST_TOOL
  } else if (way == Way::DUMP || way == Way::ROUNDTRIP || way == Way::PREVIEW) {
    VEKSceneReader reader;
    reader.SetPaths(true);
    reader.OpenText("t.xml", input);
    VEKRunSettings settings;
    settings.command = way == Way::DUMP ? "dump" : way == Way::ROUNDTRIP ? "roundtrip" : "preview";
    settings.json = way == Way::ROUNDTRIP;
    settings.rows = 200;
    std::FILE* out = std::fopen("/dev/null", "w");
    found = out != nullptr && VEKRunCommand(reader, "t.xml", settings, out).status == 0;
    if (out != nullptr) {
      std::fclose(out);
    }
#endif
  } else if (way == Way::DIFF) {
    VEKSceneReader a;
    VEKSceneReader b;
    a.OpenText("a.xml", input);
    b.OpenText("b.xml", input);
    const VEKSceneDiffOutcome outcome = VEKCompareScenes(a, b);
    found = outcome.status == VEKSceneStatus::Loaded && outcome.changes.empty();
  } else if (way == Way::EDIT) {
    VEKSceneEditor editor;
    std::string out;
    const VEKSceneEditOutcome outcome = editor.EditText(
        "t.xml", input, &out,
        [](const VEKSceneElement& element, const VEKReadout&, VEKVisPropertiesValues& record) {
          record.SetWidth(element.path.size() % 2 == 0 ? 20 : 21, 0);
        });
    found = outcome.status == VEKSceneEditStatus::Done && outcome.changed != 0;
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
