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

} // namespace

TEST(ColorReaderComponents, ReachTheSettersAsTheColourReaderGaveThem) {
  for (const Reading& reading : READINGS_S) {
    for (const Row& row : ROWS_S) {
      SCOPED_TRACE(std::string(reading.name) + ": " + row.what);
      VEKColorScript script;
      script.result = row.result;
      script.red = row.red;
      script.green = row.green;
      script.blue = row.blue;
      script.alpha = row.alpha;
      VEKColorStandIn installed(script);
      VEKFakeElement color("Color");
      VEKFakeElement element("Any", reading.attributes);
      element.children = {&color};
      VEKRecordDouble record;
      EXPECT_EQ(reading.read(&element, record), S_OK);
      Calls expected = row.*reading.expected;
      expected.insert(expected.end(), reading.after.begin(), reading.after.end());
      EXPECT_THAT(record.calls, ElementsAreArray(expected));
      EXPECT_THAT(script.calls, ElementsAre(reading.colorReader));
    }
  }
}

TEST(ColorReaderComponents, ANegativeResultStopsTheReaderBeforeAnySetter) {
  for (const Reading& reading : READINGS_S) {
    for (const HRESULT result : {E_INVALIDARG, E_FAIL, static_cast<HRESULT>(INT_MIN), -1}) {
      SCOPED_TRACE(std::string(reading.name) + ": " + std::to_string(result));
      VEKColorScript script;
      script.result = result;
      script.red = 1;
      script.green = 2;
      script.blue = 3;
      script.alpha = 4;
      VEKColorStandIn installed(script);
      VEKFakeElement color("Color");
      VEKFakeElement element("Any", reading.attributes);
      element.children = {&color};
      VEKRecordDouble record;
      EXPECT_EQ(reading.read(&element, record), E_FAIL);
      EXPECT_THAT(record.calls, ::testing::IsEmpty());
      EXPECT_THAT(element.attributeReads, ::testing::IsEmpty());
      EXPECT_THAT(script.calls, ElementsAre(reading.colorReader));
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
