// SPDX-License-Identifier: MIT
// Runs one benchmark case a given number of times and nothing else, for instruction counts under
// valgrind --tool=callgrind, which are steadier than times on a busy machine:
//   vek_profile writer/Line/module 100000
//   vek_profile scene_read/pugixml 100000    (one scene of that many line elements)
//   vek_profile scene_text/module 100000     (what scene_read makes first: its text)
//   vek_profile scene_read/module 100000 20  (the reading 20 times over, timed)
// Instructions per call: the difference of two counts (N and 2N calls) divided by N.
#include "VEKBenchBaselines.h"
#include "VEKBenchFixtures.h"
#include "VEKLightXmlDocument.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reports the time per call of `count` calls of `run` on standard error, for quick looks.
template <typename Run> void Timed(long count, Run run) {
  // `run` makes all the calls itself; `count` is only the divisor. 100000 calls in 50 ms are
  // reported as 500 ns per call.
  const auto start = std::chrono::steady_clock::now();
  run();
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
  // For writer/Line/module the slashes are at 6 and 11: the group is the first 6 characters, the
  // kind the 4 from index 7, the side the rest from 12. With one slash both searches find the same
  // place, which selects a scene.
  const std::size_t first = what.find('/');
  const std::size_t last = what.rfind('/');
  // Without a slash, `last` is npos and `last + 1` wraps to 0, so the whole argument is compared
  // and also becomes the group. Plain scene_text therefore works. Any side but "module" means the
  // pugixml one.
  const bool module = what.substr(last + 1) == "module";
  const std::string group = what.substr(0, first);
  const int status =
      first == last ? RunScene(group, module, count, repeats)
                    : RunConverter(group, what.substr(first + 1, last - first - 1), module, count);
  if (status != 0) {
    std::fprintf(stderr, "unknown case %s\n", argv[1]);
  }
  return status;
}
