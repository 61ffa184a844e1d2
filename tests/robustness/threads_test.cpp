// SPDX-License-Identifier: MIT
// All eight converters, the colour services and XML text in and out, at once on many threads.
// Each thread works on records and elements of its own; all share the vocabulary constants,
// the thickness table and the empty text. Every result must equal the one computed on a single
// thread beforehand. Run under ThreadSanitizer by tests/checks/30-tsan.sh.
#include "VEKConverters.h"
#include "VEKDescribe.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const int ROUNDS_S = 50;
const unsigned MIN_THREADS_S = 8;
const unsigned MAX_THREADS_S = 32;

// A record with the given seed's properties: every branch of the writers is reached by some seed.
VEKVisPropertiesValues MakeRecord(unsigned seed) {
  VEKVisPropertiesValues record;
  if (seed % 3 != 0) {
    record.SetColor(seed * 7 % 256, seed * 13 % 256, seed % 5 == 0 ? 300 : seed % 256, 0);
  }
  if (seed % 4 != 1) {
    record.SetOpacity(seed % 7 == 0 ? 255 : seed * 11 % 256, 0);
  }
  if (seed % 5 != 2) {
    record.SetLineType(seed % 10, 0);
  }
  if (seed % 6 != 3) {
    record.SetWidth(seed % 66, 0);
  }
  record.SetSymbol(seed % 11);
  record.SetShowAttr(static_cast<VEKShowAttribut>(seed % 3));
  record.SetPickAttr(static_cast<VEKPickAttribut>(seed % 2));
  record.SetInheritance(VEK_PROPERTY_COLOR, seed % 2);
  record.SetInheritance(VEK_PROPERTY_OPACITY, seed / 2 % 2);
  record.SetInheritance(VEK_PROPERTY_LINE_TYPE, seed % 3);
  record.SetInheritance(VEK_PROPERTY_WIDTH, seed / 3 % 2);
  return record;
}

const char* const TEXTS_S[] = {
    "<General xsi:type='GeneralAttributes' visible='false' selectable='true'/>",
    "<Surface><Other/><Color red='10' green='20' blue='30' alpha='128'/></Surface>",
    "<Surface><Material/><Color red='1' green='2' blue='3'/></Surface>",
    "<Line lineType='smallDotted' thickness='1.234'><Color alpha='9'/></Line>",
    "<Line lineType='dotted' thickness='0.35'><Color red='4' green='5' blue='6' alpha='7'/></Line>",
    "<Point symbol='fullCircle'><Color red='8' green='9' blue='10'/></Point>",
    "<Any><Color red='bad'/></Any>",
};

// One unit of work: everything it touches is made inside it, except the shared constants.
// Gives a text that tells the whole outcome.
using Case = std::function<std::string()>;

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int w = 0; w < 4; ++w) {
    for (int kind = -1; kind <= 6; ++kind) {
      for (unsigned seed = 0; seed < 4; ++seed) {
        cases.push_back([w, kind, seed] {
          VEKVisPropertiesValues record = MakeRecord(seed * 8 + static_cast<unsigned>(kind + 1));
          VEKLightXmlElement element;
          const HRESULT hr = CONVERTERS_S[w].write(record, kind, "Attributes", element);
          std::string text;
          VEKWriteXml(element, text); // an untouched element has no tag name and writes nothing
          // Read back what was written, with the matching reader.
          VEKVisPropertiesValues back;
          const HRESULT read = CONVERTERS_S[w].read(&element, back);
          return std::to_string(hr) + " " + VEKDescribe(element) + " | " + text + " | " +
                 std::to_string(read) + " " + VEKRecordSnapshot::Of(back).ToString();
        });
      }
    }
  }
  for (int r = 0; r < 4; ++r) {
    for (const char* source : TEXTS_S) {
      cases.push_back([r, source] {
        VEKLightXmlDocument document;
        const HRESULT parsed = document.Parse(VEKUnicodeString(source));
        VEKVisPropertiesValues record = MakeRecord(5);
        const HRESULT hr = CONVERTERS_S[r].read(document.GetRoot(), record);
        return std::to_string(parsed) + " " + std::to_string(hr) + " " +
               VEKRecordSnapshot::Of(record).ToString();
      });
    }
  }
  cases.push_back([] {
    VEKLightXmlElement color;
    int red = 0, green = 0, blue = 0, alpha = 0;
    const HRESULT made =
        VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(1, 2, 3, 4, COLOR_S, color);
    const HRESULT read =
        VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(&color, red, green, blue, alpha);
    return std::to_string(made) + std::to_string(read) + " " + std::to_string(red) +
           std::to_string(green) + std::to_string(blue) + std::to_string(alpha);
  });
  cases.push_back([] {
    VEKUnicodeString text;
    text.BuildFromNum(static_cast<double>(VEKGetMMThickness(7, 1)), "%g");
    double value = 0.0;
    text.ConvertToNum(&value, "%le");
    return std::string(text.ToUtf8()) + " " + std::to_string(value);
  });
  return cases;
}

} // namespace

TEST(Threads, AllConvertersAtOnceGiveTheSingleThreadedResults) {
  const std::vector<Case> cases = Cases();
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    expected.push_back(c());
  }

  const unsigned threads =
      std::min(std::max(MIN_THREADS_S, std::thread::hardware_concurrency()), MAX_THREADS_S);
  std::atomic<unsigned> waiting{threads};
  std::atomic<long> mismatches{0};
  std::atomic<long> calls{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // Start together, so that the threads really overlap.
      --waiting;
      while (waiting.load() != 0) {
        std::this_thread::yield();
      }
      for (int round = 0; round < ROUNDS_S; ++round) {
        // Each thread starts at another case, so that different converters run at once.
        for (std::size_t i = 0; i < cases.size(); ++i) {
          const std::size_t c = (i + t * cases.size() / threads) % cases.size();
          if (cases[c]() != expected[c]) {
            ++mismatches;
          }
          ++calls;
        }
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  std::printf("%u threads, %d rounds of %zu cases: %ld calls, %ld mismatches\n", threads, ROUNDS_S,
              cases.size(), calls.load(), mismatches.load());
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(calls.load(), static_cast<long>(threads) * ROUNDS_S * static_cast<long>(cases.size()));
}
