// SPDX-License-Identifier: MIT
// Runs one benchmark case a given number of times and nothing else, for instruction counts under
// valgrind --tool=callgrind, which are steadier than times on a busy machine:
//   vek_profile writer/Line/module 100000
//   vek_profile scene_read/pugixml 100000    (one scene of that many line elements)
//   vek_profile scene_text/module 100000     (what scene_read makes first: its text)
//   vek_profile scene_read/module 100000 20  (the reading 20 times over, timed)
//   vek_profile stream_read/module 100000    (a file of that many objects of the four kinds,
//                                             read by the stream reader and the four readers;
//                                             stream_read/pugixml loads and walks it,
//                                             stream_parse/module parses it whole and walks it)
//   vek_profile stream_write/module 100000   (that many objects appended to a stream writer;
//                                             stream_write/fprintf writes the same bytes)
// Only what runs inside VEKProfiledPart is counted (callgrind --toggle-collect), so that making
// the inputs does not count; instructions per call: the difference of two counts (N and 2N
// calls) divided by N.
#include "VEKBenchBaselines.h"
#include "VEKBenchFixtures.h"
#include "VEKLightXmlDocument.h"
#include "VEKXmlStreamReader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// What is measured runs inside this function, which callgrind is told to count alone.
__attribute__((noinline)) void VEKProfiledPart(const std::function<void()>& run) {
  run();
}

namespace {

// Reports the time per call of `count` calls of `run` on standard error, for quick looks.
template <typename Run> void Timed(long count, Run run) {
  const auto start = std::chrono::steady_clock::now();
  VEKProfiledPart(run);
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "%.1f ns per call\n", spent.count() / static_cast<double>(count));
}

// Looks for the case of the wanted kind, runs one side of it `count` times and returns 0. If no
// case has that kind it returns 2, which main reports as an unknown case.
int RunConverter(const std::string& group, const std::string& kind, bool module, long count) {
  for (VEKConverterCase& entry : VEKConverterCases()) {
    // LineBetween borrows the entry of Line: for that kind, the Line entry passes the test below
    // although the names differ, and the flag later picks the other text to read.
    const bool between = kind == "LineBetween" && std::string(entry.kindName) == "Line";
    if (kind != entry.kindName && !between) {
      continue;
    }
    if (group == "writer" && module) {
      // Set-up like this costs the same for N and for 2N calls, so it drops out when the two
      // counts are subtracted.
      const VEKUnicodeString name(entry.kindName);
      Timed(count, [&] {
        for (long i = 0; i < count; ++i) {
          VEKLightXmlElement element;
          entry.write(entry.record, entry.kind, name, element);
        }
      });
      return 0;
    }
    if (group == "writer") {
      pugi::xml_document document;
      Timed(count, [&] {
        for (long i = 0; i < count; ++i) {
          // writeByHand returns the node it appended and remove_child takes it out at once, so the
          // document does not grow with `count`.
          document.remove_child(entry.writeByHand(entry.record, entry.kindName, document));
        }
      });
      return 0;
    }
    const std::string text = between ? VEKLineBetweenText() : VEKWrittenText(entry);
    if (module) {
      VEKLightXmlDocument document;
      document.Parse(text.data(), text.size());
      Timed(count, [&] {
        for (long i = 0; i < count; ++i) {
          VEKVisPropertiesValues values;
          entry.read(document.GetRoot(), values);
        }
      });
      return 0;
    }
    pugi::xml_document document;
    // load_string reads up to the terminating null, hence c_str() and no size.
    document.load_string(text.c_str());
    Timed(count, [&] {
      for (long i = 0; i < count; ++i) {
        VEKVisPropertiesValues values;
        entry.readByHand(document.document_element(), values);
      }
    });
    return 0;
  }
  return 2;
}

// Here `count` is the number of elements in one scene, not a number of calls, and `repeats`
// matters to scene_read alone. Returns 2 for a group it does not know.
int RunScene(const std::string& group, bool module, long count, int repeats) {
  const auto n = static_cast<std::size_t>(count);
  if (group == "scene_write") {
    // Making the records is part of the instruction count and grows with N, so it stays in the
    // difference of two counts, for both sides alike.
    std::vector<VEKVisPropertiesValues> records;
    for (std::size_t i = 0; i < n; ++i) {
      records.push_back(VEKSceneRecord(i));
    }
    std::string text;
    if (module) {
      const VEKUnicodeString lineName("Line");
      VEKLightXmlElement scene;
      scene.SetTagName("Scene");
      for (VEKVisPropertiesValues& record : records) {
        VEKLightXmlElement line;
        VEKOrvoGeneratorServices::CreateOrvoLineAttributes(record, 2, lineName, line);
        scene.AddChild(line);
      }
      VEKWriteXml(scene, text);
    } else {
      pugi::xml_document document;
      pugi::xml_node scene = document.append_child("Scene");
      for (const VEKVisPropertiesValues& record : records) {
        VEKWriteLineByHand(record, "Line", scene);
      }
      VEKBenchStringWriter writer(text);
      document.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
    }
    // The size lets the output of the two sides be compared.
    std::printf("%zu bytes\n", text.size());
    return 0;
  }
  if (group == "scene_text") {
    // The set-up of scene_read alone, to subtract from its count.
    std::printf("%zu bytes\n", VEKSceneText(n).size());
    return 0;
  }
  if (group == "scene_read") {
    const std::string text = VEKSceneText(n);
    // Sized in advance, because the loops below store by index and never append; the text must
    // hold no more than n elements.
    std::vector<VEKVisPropertiesValues> records(n);
    std::size_t i = 0;
    // Each repeat reads n elements, so 100000 elements read 20 times are divided by 2000000.
    Timed(static_cast<long>(n) * repeats, [&] {
      for (int repeat = 0; repeat < repeats; ++repeat) {
        // Each repeat overwrites the same records from the start. `i` lives outside the lambda so
        // that the count of the last repeat can be printed.
        i = 0;
        if (module) {
          VEKLightXmlDocument document;
          document.Parse(text.data(), text.size());
          ChildPosition position = document.GetRoot()->GetFirstChildPosition();
          // GetNextChild hands back the child at `position` and moves `position` on; null ends the
          // loop.
          while (position != nullptr) {
            VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(
                document.GetRoot()->GetNextChild(position), records[i++]);
          }
        } else {
          pugi::xml_document document;
          document.load_buffer(text.data(), text.size());
          for (pugi::xml_node line : document.document_element().children()) {
            VEKReadLineByHand(line, records[i++]);
          }
        }
      }
    });
    std::printf("%zu elements\n", i);
    return 0;
  }
  return 2;
}

// A scene file of `count` objects of the four kinds, removed when done with.
struct SceneFile {
  explicit SceneFile(std::size_t count)
      : path("/tmp/vek_profile_" + std::to_string(count) + "_" + std::to_string(getpid()) +
             ".xml") {
    VEKWriteMixedScene(path, count);
  }
  ~SceneFile() { std::remove(path.c_str()); }
  SceneFile(const SceneFile&) = delete;
  SceneFile& operator=(const SceneFile&) = delete;
  std::string path;
};

int ReadStream(const std::string& group, bool module, long count) {
  const auto n = static_cast<std::size_t>(count);
  const SceneFile scene(n);
  const std::vector<VEKConverterCase> cases = VEKConverterCases();
  std::vector<VEKVisPropertiesValues> records(n);
  std::size_t i = 0;
  if (group == "stream_read" && module) {
    Timed(count, [&] {
      VEKXmlStreamReader reader;
      reader.OpenFile(scene.path.c_str());
      const VEKLightXmlParsedElement* object = nullptr;
      while (i < n && reader.Next(object) == S_OK) {
        ChildPosition position = object->GetFirstChildPosition();
        cases[i % 4].read(object->GetNextChild(position), records[i]);
        ++i;
      }
    });
  } else if (group == "stream_read") {
    Timed(count, [&] {
      pugi::xml_document document;
      document.load_file(scene.path.c_str(), pugi::parse_default, pugi::encoding_utf8);
      for (pugi::xml_node object = document.document_element().first_child(); object && i < n;
           object = object.next_sibling()) {
        cases[i % 4].readByHand(object.first_child(), records[i]);
        ++i;
      }
    });
  } else if (group == "stream_parse" && module) {
    Timed(count, [&] {
      // The file read whole into room of its size, as pugixml's load_file reads it into its
      // buffer: no copy or fill in between (callgrind counts a `rep movsb` or `rep stosb` a
      // byte an instruction).
      std::unique_ptr<char[]> text;
      std::size_t size = 0;
      if (std::FILE* file = std::fopen(scene.path.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        const auto length = static_cast<std::size_t>(std::ftell(file));
        std::fseek(file, 0, SEEK_SET);
        text.reset(new char[length]);
        size = std::fread(text.get(), 1, length, file);
        std::fclose(file);
      }
      VEKLightXmlDocument document;
      document.Parse(text.get(), size);
      ChildPosition position = document.GetRoot()->GetFirstChildPosition();
      while (position != nullptr && i < n) {
        VEKLightXmlElementItf* object = document.GetRoot()->GetNextChild(position);
        ChildPosition inner = object->GetFirstChildPosition();
        cases[i % 4].read(object->GetNextChild(inner), records[i]);
        ++i;
      }
    });
  } else {
    return 2;
  }
  std::printf("%zu objects\n", i);
  return i == n ? 0 : 1;
}

// The text of one attribute of `element`, as a C string for fprintf.
const char* Attribute(const VEKLightXmlElement& element, const char* name) {
  return element.GetAttribute(VEKUnicodeString(name)).ToUtf8();
}

int WriteStream(bool module, long count) {
  constexpr std::size_t period = 4096;
  const auto n = static_cast<std::size_t>(count);
  const VEKUnicodeString lineName("LineAttributes");
  std::vector<VEKLightXmlElement> objects(period);
  for (std::size_t i = 0; i < period; ++i) {
    VEKVisPropertiesValues record = VEKSceneRecord(i);
    VEKLightXmlElement line;
    VEKOrvoGeneratorServices::CreateOrvoLineAttributes(record, 2, lineName, line);
    objects[i].SetTagName("Object");
    objects[i].AddChild(line);
  }
  const std::string path =
      "/tmp/vek_profile_write_" + std::to_string(count) + "_" + std::to_string(getpid()) + ".xml";
  const char xsi[] = "http://www.w3.org/2001/XMLSchema-instance";
  if (module) {
    Timed(count, [&] { VEKStreamScene(path, objects, n); });
  } else {
    // The same bytes by fprintf, from the same attribute texts.
    struct Texts {
      const char* lineType;
      const char* thickness;
      const char* red;
      const char* green;
      const char* blue;
      const char* alpha;
    };
    std::vector<Texts> texts;
    for (const VEKLightXmlElement& object : objects) {
      const VEKLightXmlElement& line = *object.GetChild(0);
      const VEKLightXmlElement& color = *line.GetChild(0);
      texts.push_back(Texts{Attribute(line, "lineType"), Attribute(line, "thickness"),
                            Attribute(color, "red"), Attribute(color, "green"),
                            Attribute(color, "blue"), Attribute(color, "alpha")});
    }
    Timed(count, [&] {
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file == nullptr) {
        return;
      }
      std::fprintf(file, "<Scene xmlns:xsi=\"%s\">", xsi);
      for (std::size_t i = 0; i < n; ++i) {
        const Texts& t = texts[i % period];
        std::fprintf(file,
                     "<Object><LineAttributes xsi:type=\"LineAttributes\" lineType=\"%s\" "
                     "thickness=\"%s\"><Color red=\"%s\" green=\"%s\" blue=\"%s\" "
                     "alpha=\"%s\"/></LineAttributes></Object>",
                     t.lineType, t.thickness, t.red, t.green, t.blue, t.alpha);
      }
      std::fprintf(file, "</Scene>");
      std::fclose(file);
    });
  }
  if (std::getenv("VEK_PROFILE_KEEP") == nullptr) {
    std::remove(path.c_str());
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s GROUP/KIND/SIDE COUNT  or  SCENE_GROUP/SIDE COUNT [REPEATS]\n",
                 argv[0]);
    return 2;
  }
  const int repeats = argc == 4 ? std::atoi(argv[3]) : 1;
  const std::string what = argv[1];
  const long count = std::atol(argv[2]);
  const std::size_t first = what.find('/');
  const std::size_t last = what.rfind('/');
  const bool module = what.substr(last + 1) == "module";
  const std::string group = what.substr(0, first);
  int status = 2;
  if (group == "stream_read" || group == "stream_parse") {
    status = ReadStream(group, module, count);
  } else if (group == "stream_write") {
    status = WriteStream(module, count);
  } else if (first == last) {
    status = RunScene(group, module, count, repeats);
  } else {
    status = RunConverter(group, what.substr(first + 1, last - first - 1), module, count);
  }
  if (status != 0) {
    std::fprintf(stderr, "unknown case %s\n", argv[1]);
  }
  return status;
}
