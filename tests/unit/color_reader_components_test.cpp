// SPDX-License-Identifier: MIT
// What the surface, line and point readers do with the components the platform's colour reader
// gives, through a stand-in for the colour reader: any components, those no colour element
// could give included. Only -1 means "no colour" and only an alpha of 255 is held back; every
// other component reaches SetColor, and every other alpha SetOpacity, as the reader gave it.
// Any result that is not negative is a success; a negative one stops the reader.
#include "VEKColorStandIn.h"
#include "VEKElementDouble.h"
#include "VEKOrvoBaseServices.h"
#include "VEKRecordDouble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Calls = std::vector<std::string>;

struct Row {
  const char* what;
  HRESULT result; // what the colour reader returns
  int red, green, blue, alpha;
  Calls surface; // the setters each reader calls on the record, before its own attributes'
  Calls line;
  Calls point;
};

const Row ROWS_S[] = {
    {"components outside 0..255",
     S_OK,
     -2,
     256,
     INT_MIN,
     255,
     {"SetColor(4294967294,256,2147483648,0)"},
     {"SetColor(4294967294,256,2147483648,0)"},
     {"SetColor(4294967294,256,2147483648,0)"}},
    {"INT_MAX and 1000",
     S_OK,
     INT_MAX,
     1000,
     0,
     255,
     {"SetColor(2147483647,1000,0,0)"},
     {"SetColor(2147483647,1000,0,0)"},
     {"SetColor(2147483647,1000,0,0)"}},
    {"alpha above 255",
     S_OK,
     10,
     20,
     30,
     256,
     {"SetColor(10,20,30,0)", "SetOpacity(256,0)"},
     {"SetColor(10,20,30,0)", "SetOpacity(256,0)"},
     {"SetColor(10,20,30,0)"}},
    {"alpha -2 and INT_MIN components",
     S_OK,
     INT_MIN,
     INT_MIN,
     INT_MIN,
     -2,
     {"SetColor(2147483648,2147483648,2147483648,0)", "SetOpacity(4294967294,0)"},
     {"SetColor(2147483648,2147483648,2147483648,0)", "SetOpacity(4294967294,0)"},
     {"SetColor(2147483648,2147483648,2147483648,0)"}},
    {"alpha -1 is no marker",
     S_OK,
     1,
     2,
     3,
     -1,
     {"SetColor(1,2,3,0)", "SetOpacity(4294967295,0)"},
     {"SetColor(1,2,3,0)", "SetOpacity(4294967295,0)"},
     {"SetColor(1,2,3,0)"}},
    {"one -1 among other components",
     S_OK,
     -2,
     -1,
     256,
     300,
     {"SetOpacity(300,0)"},
     {"ResetColor"},
     {}},
    {"a result above zero is a success",
     1,
     7,
     8,
     256,
     128,
     {"SetColor(7,8,256,0)", "SetOpacity(128,0)"},
     {"SetColor(7,8,256,0)", "SetOpacity(128,0)"},
     {"SetColor(7,8,256,0)"}},
};

// The element each reader reads: its own attributes, and one colour child.
struct Reading {
  const char* name;
  HRESULT (*read)(VEKLightXmlElementItf*, VEKVisPropertiesValues&);
  std::vector<std::pair<std::string, std::string>> attributes;
  Calls Row::*expected;
  const char* colorReader; // the one colour reader it asks
  Calls after;             // the setters of its own attributes
};

const Reading READINGS_S[] = {
    {"surface",
     &VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes,
     {},
     &Row::surface,
     "TranslateOrvoRGBAColor(Color)",
     {}},
    {"line",
     &VEKOrvoTranslatorServices::TranslateOrvoLineAttributes,
     {{"lineType", "dashed"}},
     &Row::line,
     "TranslateOrvoRGBAColor(Color)",
     {"SetLineType(3,0)"}},
    {"point",
     &VEKOrvoTranslatorServices::TranslateOrvoPointAttributes,
     {{"symbol", "star"}},
     &Row::point,
     "TranslateOrvoRGBColor(Color)",
     {"SetSymbol(7)"}},
};

// What a reader did with the colour reader's answer.
struct Outcome {
  HRESULT result;
  Calls settings;       // the calls on the record
  Calls attributeReads; // the attributes of its own it asked for
  Calls colorCalls;     // the calls on the colour readers
};

// Runs `reading`'s reader on its element, whose colour child the stand-in reads as given.
Outcome Read(const Reading& reading, HRESULT result, int red, int green, int blue, int alpha) {
  VEKColorScript script;
  script.result = result;
  script.red = red;
  script.green = green;
  script.blue = blue;
  script.alpha = alpha;
  VEKColorStandIn installed(script);
  VEKFakeElement color("Color");
  VEKFakeElement element("Any", reading.attributes);
  element.children = {&color};
  VEKRecordDouble record;
  const HRESULT read = reading.read(&element, record);
  return {read, record.calls, element.attributeReads, script.calls};
}

} // namespace

TEST(ColorReaderComponents, ReachTheSettersAsTheColourReaderGaveThem) {
  for (const Reading& reading : READINGS_S) {
    for (const Row& row : ROWS_S) {
      SCOPED_TRACE(std::string(reading.name) + ": " + row.what);
      const Outcome outcome = Read(reading, row.result, row.red, row.green, row.blue, row.alpha);
      EXPECT_EQ(outcome.result, S_OK);
      Calls expected = row.*reading.expected;
      expected.insert(expected.end(), reading.after.begin(), reading.after.end());
      EXPECT_THAT(outcome.settings, ElementsAreArray(expected));
      EXPECT_THAT(outcome.colorCalls, ElementsAre(reading.colorReader));
    }
  }
}

TEST(ColorReaderComponents, ANegativeResultStopsTheReaderBeforeAnySetter) {
  for (const Reading& reading : READINGS_S) {
    for (const HRESULT result : {E_INVALIDARG, E_FAIL, static_cast<HRESULT>(INT_MIN), -1}) {
      SCOPED_TRACE(std::string(reading.name) + ": " + std::to_string(result));
      const Outcome outcome = Read(reading, result, 1, 2, 3, 4);
      EXPECT_EQ(outcome.result, E_FAIL);
      EXPECT_THAT(outcome.settings, IsEmpty());
      EXPECT_THAT(outcome.attributeReads, IsEmpty());
      EXPECT_THAT(outcome.colorCalls, ElementsAre(reading.colorReader));
    }
  }
}

TEST(ColorReaderComponents, WithoutAScriptThePlatformsColourReaderAnswers) {
  VEKFakeElement color("Color", {{"red", "1"}, {"green", "2"}, {"blue", "3"}, {"alpha", "4"}});
  VEKFakeElement element("Surface");
  element.children = {&color};
  VEKRecordDouble record;
  EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(&element, record), S_OK);
  EXPECT_THAT(record.calls, ElementsAre("SetColor(1,2,3,0)", "SetOpacity(4,0)"));
  EXPECT_THAT(color.attributeReads, ElementsAre("red", "green", "blue", "alpha"));
}
