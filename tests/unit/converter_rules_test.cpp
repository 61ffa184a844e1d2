// SPDX-License-Identifier: MIT
// Rules common to every converter, one table over the eight entry points: a reader given no
// element refuses it before any call; a writer given a kind it does not act on (any int, by
// ranges) gives the result and element the kind table says, asking the record nothing; the name
// goes to SetTagName unchanged, an empty one included, and plays no other part; a reader reads no
// tag name or type attribute of its element, so that an element of another kind's tag or type
// reads the same.
#include "VEKConverters.h"
#include "VEKDescribe.h"
#include "VEKElementDouble.h"
#include "VEKRecordDouble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Calls = std::vector<std::string>;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// For each entry of CONVERTERS_S: the kinds its writer acts on, what it does with any other
// kind, and what its reader sets from an element holding its own attributes and a colour child.
struct Rules {
  std::vector<int> kinds;
  HRESULT otherKindResult;
  Calls otherKindCalls; // with the name "A"
  Attributes attributes;
  Calls reads;    // the attributes the reader asks for, in order
  Calls settings; // the setters it calls
};

const Rules RULES_S[] = {
    {{0},
     S_OK,
     {"SetTagName(A)", "SetAttribute(xsi:type=GeneralAttributes)"},
     {{"visible", "false"}, {"selectable", "false"}},
     {"visible", "selectable"},
     {"SetShowAttr(1)", "SetPickAttr(0)"}},
    {{1, 5}, S_FALSE, {}, {}, {}, {"SetColor(10,20,30,0)", "SetOpacity(9,0)"}},
    {{2, 3, 5},
     S_FALSE,
     {},
     {{"lineType", "phantom"}, {"thickness", "0.1"}},
     {"lineType", "thickness"},
     {"SetColor(10,20,30,0)", "SetOpacity(9,0)", "SetLineType(5,0)", "SetWidth(1,0)",
      "SetWidth(2,0)"}},
    {{4},
     S_OK,
     {"SetTagName(A)"},
     {{"symbol", "cross"}},
     {"symbol"},
     {"SetColor(10,20,30,0)", "SetSymbol(1)"}},
};
static_assert(std::size(RULES_S) == std::size(CONVERTERS_S), "one row a converter pair");

// Records that give everything, a colour alone, or nothing.
struct Records {
  const char* what;
  VEKRecordDouble (*make)();
};
const Records RECORDS_S[] = {
    {"full record", &VEKFullRecordDouble},
    {"colour only",
     [] {
       VEKRecordDouble record;
       record.GiveColor(10, 20, 30);
       return record;
     }},
    {"empty record", [] { return VEKRecordDouble(); }},
};

const int KINDS_S[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, INT_MAX};

// Every kind from INT_MIN to INT_MAX by ranges: each kind from -300 to 300 (the table's rows, the
// kinds just outside them, and 7 to 215 among the rest); the edges of the int range; and the
// kinds whose low byte or low bits are those of a row or of a kind beside the table (2^n + k and
// -2^n + k, INT_MIN + k, INT_MAX - k), which a lookup cut to fewer bits would take for that row.
std::vector<int> KindsByRanges() {
  std::vector<int> kinds;
  for (int kind = -300; kind <= 300; ++kind) {
    kinds.push_back(kind);
  }
  for (int bit = 8; bit < 31; ++bit) {
    for (int k = -1; k <= 6; ++k) {
      kinds.push_back((1 << bit) + k);
      kinds.push_back(-(1 << bit) + k);
    }
  }
  for (int k = 0; k <= 6; ++k) {
    kinds.push_back(INT_MIN + k);
    kinds.push_back(INT_MAX - k);
  }
  return kinds;
}

bool Acts(const Rules& rules, int kind) {
  for (const int acting : rules.kinds) {
    if (acting == kind) {
      return true;
    }
  }
  return false;
}

} // namespace

TEST(ConverterRules, AReaderRefusesANullElementBeforeAnyCall) {
  for (const VEKConverterPair& converter : CONVERTERS_S) {
    SCOPED_TRACE(converter.name);
    VEKRecordDouble record = VEKFullRecordDouble();
    EXPECT_EQ(converter.read(nullptr, record), E_INVALIDARG);
    EXPECT_THAT(record.calls, IsEmpty());
  }
}

TEST(ConverterRules, AWriterGivenAKindItDoesNotActOnFollowsTheKindTable) {
  const std::vector<int> kinds = KindsByRanges();
  for (std::size_t c = 0; c < std::size(CONVERTERS_S); ++c) {
    for (const int kind : kinds) {
      if (Acts(RULES_S[c], kind)) {
        continue;
      }
      SCOPED_TRACE(std::string(CONVERTERS_S[c].name) + ", kind " + std::to_string(kind));
      VEKRecordDouble record = VEKFullRecordDouble();
      VEKElementDouble element;
      EXPECT_EQ(CONVERTERS_S[c].write(record, kind, "A", element), RULES_S[c].otherKindResult);
      EXPECT_THAT(element.calls, ElementsAreArray(RULES_S[c].otherKindCalls));
      if (RULES_S[c].otherKindCalls.empty()) {
        EXPECT_EQ(VEKDescribe(element), "");
      }
      EXPECT_THAT(record.calls, IsEmpty());
    }
  }
}

TEST(ConverterRules, TheNameGoesToSetTagNameUnchangedAndNowhereElse) {
  for (const VEKConverterPair& converter : CONVERTERS_S) {
    for (const int kind : KINDS_S) {
      for (const Records& records : RECORDS_S) {
        SCOPED_TRACE(std::string(converter.name) + ", kind " + std::to_string(kind) + ", " +
                     records.what);
        VEKRecordDouble named = records.make();
        VEKElementDouble withName;
        const HRESULT result = converter.write(named, kind, "Name", withName);

        VEKRecordDouble unnamed = records.make();
        VEKElementDouble withEmptyName;
        withEmptyName.SetTagName("Old"); // the writer names the element afresh
        withEmptyName.calls.clear();
        EXPECT_EQ(converter.write(unnamed, kind, VEKUnicodeString(), withEmptyName), result);
        EXPECT_EQ(unnamed.calls, named.calls);
        if (withName.calls.empty()) {
          EXPECT_THAT(withEmptyName.calls, IsEmpty());
          EXPECT_EQ(withEmptyName.GetTagName(), VEKUnicodeString("Old"));
          continue;
        }
        // The same calls, the first being SetTagName with the name as it was given.
        Calls expected = withName.calls;
        ASSERT_EQ(expected.front(), "SetTagName(Name)");
        expected.front() = "SetTagName()";
        EXPECT_THAT(withEmptyName.calls, ElementsAreArray(expected));
        EXPECT_EQ(withEmptyName.GetTagName(), VEKUnicodeString());
      }
    }
  }
}

TEST(ConverterRules, AReaderLooksAtNoTagNameOrTypeAttribute) {
  const char* const TAGS_S[] = {"Line", "Surface", "General", "Point", "Color", ""};
  const char* const TYPES_S[] = {
      "LineAttributes", "SurfaceAttributes", "GeneralAttributes", "", "Other", nullptr};
  for (std::size_t c = 0; c < std::size(CONVERTERS_S); ++c) {
    const Rules& rules = RULES_S[c];
    for (const char* tag : TAGS_S) {
      for (const char* type : TYPES_S) {
        SCOPED_TRACE(std::string(CONVERTERS_S[c].name) + ", tag \"" + tag + "\", type " +
                     (type != nullptr ? std::string("\"") + type + "\"" : "absent"));
        Attributes attributes = rules.attributes;
        if (type != nullptr) {
          attributes.insert(attributes.begin(), {"xsi:type", type});
        }
        VEKFakeElement color("Color",
                             {{"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "9"}});
        VEKFakeElement element(tag, attributes);
        element.children = {&color};
        VEKRecordDouble record;
        EXPECT_EQ(CONVERTERS_S[c].read(&element, record), S_OK);
        EXPECT_THAT(record.calls, ElementsAreArray(rules.settings));
        EXPECT_THAT(element.attributeReads, ElementsAreArray(rules.reads));
      }
    }
  }
}
