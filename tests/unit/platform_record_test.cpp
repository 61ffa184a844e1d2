// SPDX-License-Identifier: MIT
// The visual property record and the thickness table: a new record holds nothing, setters
// store what they are given, inheritance flags stand per type, and the table's shape.
#include "VEKVisPropertiesValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// Pins down the contract of the visual property record and of the thickness lookup. The record
// tests drive setters, then take one snapshot of the getters through Read, so a change to one
// property also shows any effect on the others. Out-values start at sentinels, which lets a
// failing getter be checked for leaving its argument alone as well as for not returning S_OK.
// Inheritance flags are outside that snapshot and are queried per type. The thickness tests need
// no record and call the lookup function directly.
constexpr unsigned SENTINEL_S = 0xDEADBEEFu;
const VEKVisPropertyType ALL_TYPES_S[] = {
    VEK_PROPERTY_COLOR, VEK_PROPERTY_OPACITY, VEK_PROPERTY_SYMBOL, VEK_PROPERTY_LINE_TYPE,
    VEK_PROPERTY_WIDTH, VEK_PROPERTY_SHOW,    VEK_PROPERTY_PICK};

// What the getters give: a result and the out-values, preset to sentinels.
struct Reading {
  // These results have no initializer and are indeterminate until Read assigns them. A property
  // added here needs its getter call in Read as well, or a test would compare garbage.
  HRESULT color, opacity, lineType, width, symbol, show, pick;
  unsigned red = SENTINEL_S, green = SENTINEL_S, blue = SENTINEL_S, alpha = SENTINEL_S;
  unsigned code = SENTINEL_S, index = SENTINEL_S;
  // The sentinel is negative so that it differs from the small values the tests store; it is cast
  // because the getters take these out-values by enum type.
  VEKSymbolType symbolCode = static_cast<VEKSymbolType>(-99);
  VEKShowAttribut showState = static_cast<VEKShowAttribut>(-99);
  VEKPickAttribut pickState = static_cast<VEKPickAttribut>(-99);
};

Reading Read(const VEKVisPropertiesValues& record) {
  Reading r;
  r.color = record.GetColor(r.red, r.green, r.blue);
  r.opacity = record.GetOpacity(r.alpha);
  r.lineType = record.GetLineType(r.code);
  r.width = record.GetWidth(r.index);
  r.symbol = record.GetSymbolType(r.symbolCode);
  r.show = record.GetShowAttr(r.showState);
  r.pick = record.GetPickAttr(r.pickState);
  return r;
}

// Covers both halves of "not held" for the seven properties and for the flag of each named type.
// It serves a fresh record and also one emptied by assignment.
void ExpectHoldsNothing(const VEKVisPropertiesValues& record) {
  const Reading r = Read(record);
  EXPECT_NE(r.color, S_OK);
  EXPECT_NE(r.opacity, S_OK);
  EXPECT_NE(r.lineType, S_OK);
  EXPECT_NE(r.width, S_OK);
  EXPECT_NE(r.symbol, S_OK);
  EXPECT_NE(r.show, S_OK);
  EXPECT_NE(r.pick, S_OK);
  EXPECT_EQ(r.red, SENTINEL_S);
  EXPECT_EQ(r.green, SENTINEL_S);
  EXPECT_EQ(r.blue, SENTINEL_S);
  EXPECT_EQ(r.alpha, SENTINEL_S);
  EXPECT_EQ(r.code, SENTINEL_S);
  EXPECT_EQ(r.index, SENTINEL_S);
  EXPECT_EQ(r.symbolCode, -99);
  EXPECT_EQ(r.showState, -99);
  EXPECT_EQ(r.pickState, -99);
  for (const VEKVisPropertyType type : ALL_TYPES_S) {
    // Declared inside the loop so that each type starts from the sentinel; a value written for one
    // type cannot hide behind the next.
    unsigned flag = SENTINEL_S;
    EXPECT_NE(record.GetInheritance(type, flag), S_OK) << type;
    EXPECT_EQ(flag, SENTINEL_S) << type;
  }
}

TEST(VisPropertiesValues, ANewRecordHoldsNothing) {
  ExpectHoldsNothing(VEKVisPropertiesValues());
}

// Setters take any value, outside every range the module knows included, and the getters give
// it back unchanged; the last call counts and the mode argument changes nothing.
TEST(VisPropertiesValues, GettersGiveBackWhatTheSettersStored) {
  struct Values {
    unsigned red, green, blue, alpha, lineType, width, symbol;
    int show, pick, mode;
  };
  // The last two rows look for narrowing and clamping: 256 would come back as 0 if a channel were
  // kept in eight bits, 4000000000 does not fit a signed 32-bit int, and width 64 lies one past
  // the last index of the thickness table.
  const Values table[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 2, 3, 255, 1, 10, 8, 0, 1, 0},
      {255, 128, 7, 128, 7, 63, 9, 1, 0, 1},
      {256, 4000000000u, UINT_MAX, 4000000000u, 4000000000u, 4000000000u, 6, 7, -3, -1},
      {UINT_MAX, 0, 1000, UINT_MAX, UINT_MAX, 64, 4000000000u, INT_MIN, INT_MAX, INT_MAX},
  };
  // One record serves all rows, so from the second row on each setter overwrites a held value. A
  // setter that only worked the first time would leave the previous row's number to be read back.
  VEKVisPropertiesValues record;
  for (const Values& v : table) {
    EXPECT_EQ(record.SetColor(v.red, v.green, v.blue, v.mode), S_OK);
    EXPECT_EQ(record.SetOpacity(v.alpha, v.mode), S_OK);
    EXPECT_EQ(record.SetLineType(v.lineType, v.mode), S_OK);
    EXPECT_EQ(record.SetWidth(v.width, v.mode), S_OK);
    EXPECT_EQ(record.SetSymbol(v.symbol), S_OK);
    EXPECT_EQ(record.SetShowAttr(static_cast<VEKShowAttribut>(v.show)), S_OK);
    EXPECT_EQ(record.SetPickAttr(static_cast<VEKPickAttribut>(v.pick)), S_OK);
    const Reading r = Read(record);
    EXPECT_EQ(r.color, S_OK);
    EXPECT_EQ(r.red, v.red);
    EXPECT_EQ(r.green, v.green);
    EXPECT_EQ(r.blue, v.blue);
    EXPECT_EQ(r.opacity, S_OK);
    EXPECT_EQ(r.alpha, v.alpha);
    EXPECT_EQ(r.lineType, S_OK);
    EXPECT_EQ(r.code, v.lineType);
    EXPECT_EQ(r.width, S_OK);
    EXPECT_EQ(r.index, v.width);
    EXPECT_EQ(r.symbol, S_OK);
    // SetSymbol takes a number but the getter gives an enum, so the value is cast back to unsigned
    // before comparing; 4000000000 must survive both conversions.
    EXPECT_EQ(static_cast<unsigned>(r.symbolCode), v.symbol);
    EXPECT_EQ(r.show, S_OK);
    EXPECT_EQ(static_cast<int>(r.showState), v.show);
    EXPECT_EQ(r.pick, S_OK);
    EXPECT_EQ(static_cast<int>(r.pickState), v.pick);
  }
}

// Each setter makes its own property held and no other.
TEST(VisPropertiesValues, EachSetterHoldsOnlyItsProperty) {
  VEKVisPropertiesValues record;
  // Only the width is set, so the other six results must still be failures.
  record.SetWidth(5, 0);
  const Reading r = Read(record);
  EXPECT_EQ(r.width, S_OK);
  EXPECT_EQ(r.index, 5u);
  EXPECT_NE(r.color, S_OK);
  EXPECT_NE(r.opacity, S_OK);
  EXPECT_NE(r.lineType, S_OK);
  EXPECT_NE(r.symbol, S_OK);
  EXPECT_NE(r.show, S_OK);
  EXPECT_NE(r.pick, S_OK);
  EXPECT_EQ(r.red, SENTINEL_S);
  EXPECT_EQ(r.alpha, SENTINEL_S);
  EXPECT_EQ(r.code, SENTINEL_S);
}

TEST(VisPropertiesValues, ResetColorDropsTheColourOnly) {
  VEKVisPropertiesValues record;
  EXPECT_EQ(record.ResetColor(), S_OK); // nothing to drop: still fine
  record.SetColor(10, 20, 30, 0);
  record.SetOpacity(40, 0);
  // Set before the reset to show that dropping the colour leaves the colour's own inheritance flag
  // in place: it still reads 1 below.
  record.SetInheritance(VEK_PROPERTY_COLOR, 1);
  EXPECT_EQ(record.ResetColor(), S_OK);
  Reading r = Read(record);
  EXPECT_NE(r.color, S_OK);
  EXPECT_EQ(r.red, SENTINEL_S);
  EXPECT_EQ(r.green, SENTINEL_S);
  EXPECT_EQ(r.blue, SENTINEL_S);
  EXPECT_EQ(r.opacity, S_OK);
  EXPECT_EQ(r.alpha, 40u);
  unsigned flag = SENTINEL_S;
  EXPECT_EQ(record.GetInheritance(VEK_PROPERTY_COLOR, flag), S_OK);
  EXPECT_EQ(flag, 1u);

  // A reset is not final: the next SetColor makes the colour held again, with the new channels and
  // not 10, 20, 30.
  record.SetColor(1, 2, 3, 0);
  r = Read(record);
  EXPECT_EQ(r.color, S_OK);
  EXPECT_EQ(r.red, 1u);
  EXPECT_EQ(r.green, 2u);
  EXPECT_EQ(r.blue, 3u);
}

TEST(VisPropertiesValues, InheritanceFlagsStandPerType) {
  for (const VEKVisPropertyType set : ALL_TYPES_S) {
    // A fresh record for each type, so that only the flag under test is set when all seven types
    // are queried.
    VEKVisPropertiesValues record;
    EXPECT_EQ(record.SetInheritance(set, 4000000000u), S_OK);
    for (const VEKVisPropertyType type : ALL_TYPES_S) {
      unsigned flag = SENTINEL_S;
      const HRESULT hr = record.GetInheritance(type, flag);
      if (type == set) {
        EXPECT_EQ(hr, S_OK) << type;
        EXPECT_EQ(flag, 4000000000u) << type;
      } else {
        EXPECT_NE(hr, S_OK) << type << " after setting " << set;
        EXPECT_EQ(flag, SENTINEL_S) << type << " after setting " << set;
      }
    }
    // Zero is a flag like any other, and the last one set counts.
    EXPECT_EQ(record.SetInheritance(set, 0), S_OK);
    unsigned flag = SENTINEL_S;
    EXPECT_EQ(record.GetInheritance(set, flag), S_OK);
    EXPECT_EQ(flag, 0u);
  }

  VEKVisPropertiesValues record;
  for (const VEKVisPropertyType type : ALL_TYPES_S) {
    // Each type gets a different number, so two types sharing one slot would show up as the wrong
    // flag and not pass by coincidence.
    record.SetInheritance(type, 100u + static_cast<unsigned>(type));
  }
  for (const VEKVisPropertyType type : ALL_TYPES_S) {
    unsigned flag = SENTINEL_S;
    EXPECT_EQ(record.GetInheritance(type, flag), S_OK);
    EXPECT_EQ(flag, 100u + static_cast<unsigned>(type));
  }
  // Other properties are not held because a flag was set.
  EXPECT_NE(Read(record).color, S_OK);
}

// A type value outside the named ones keeps its own flag too, and nothing else changes.
TEST(VisPropertiesValues, InheritanceOfAnyTypeValueIsKept) {
  VEKVisPropertiesValues record;
  // Values on both sides of the named types, with the int extremes. A record that used the type
  // directly as an array index would reach outside its array for these.
  const int types[] = {-1, 7, 8, 1000, INT_MIN, INT_MAX};
  for (const int type : types) {
    unsigned flag = SENTINEL_S;
    EXPECT_NE(record.GetInheritance(static_cast<VEKVisPropertyType>(type), flag), S_OK) << type;
    EXPECT_EQ(flag, SENTINEL_S) << type;
  }
  for (const int type : types) {
    EXPECT_EQ(record.SetInheritance(static_cast<VEKVisPropertyType>(type), 5), S_OK) << type;
  }
  // Setting type 8 again must replace its 5 with 6 and leave the other five types at 5.
  record.SetInheritance(static_cast<VEKVisPropertyType>(8), 6);
  for (const int type : types) {
    unsigned flag = SENTINEL_S;
    EXPECT_EQ(record.GetInheritance(static_cast<VEKVisPropertyType>(type), flag), S_OK) << type;
    EXPECT_EQ(flag, type == 8 ? 6u : 5u) << type;
  }
  // Flags of unnamed types must travel with a copy too, wherever the record keeps them.
  const VEKVisPropertiesValues copy = record;
  unsigned flag = SENTINEL_S;
  EXPECT_EQ(copy.GetInheritance(static_cast<VEKVisPropertyType>(INT_MIN), flag), S_OK);
  EXPECT_EQ(flag, 5u);
  // The named types must still have no flag. As 7 was set above, this also requires
  // VEK_PROPERTY_TYPE_COUNT to be at most 7.
  for (int type = 0; type < VEK_PROPERTY_TYPE_COUNT; ++type) {
    EXPECT_NE(record.GetInheritance(static_cast<VEKVisPropertyType>(type), flag), S_OK) << type;
  }
}

TEST(VisPropertiesValues, CopiesAreIndependent) {
  VEKVisPropertiesValues original;
  original.SetColor(1, 2, 3, 0);
  original.SetWidth(4000000000u, 0);
  original.SetShowAttr(VEK_NO_SHOW);
  original.SetInheritance(VEK_PROPERTY_WIDTH, 9);

  VEKVisPropertiesValues copy(original);
  Reading r = Read(copy);
  EXPECT_EQ(r.color, S_OK);
  EXPECT_EQ(r.blue, 3u);
  EXPECT_EQ(r.width, S_OK);
  EXPECT_EQ(r.index, 4000000000u);
  EXPECT_EQ(r.show, S_OK);
  EXPECT_EQ(r.showState, VEK_NO_SHOW);
  EXPECT_NE(r.opacity, S_OK);
  unsigned flag = SENTINEL_S;
  EXPECT_EQ(copy.GetInheritance(VEK_PROPERTY_WIDTH, flag), S_OK);
  EXPECT_EQ(flag, 9u);

  // Changes the copy in three ways: a property dropped, one overwritten and a flag replaced. The
  // original must keep its colour, its width of 4000000000 and its flag of 9.
  copy.ResetColor();
  copy.SetWidth(1, 0);
  copy.SetInheritance(VEK_PROPERTY_WIDTH, 0);
  r = Read(original);
  EXPECT_EQ(r.color, S_OK);
  EXPECT_EQ(r.index, 4000000000u);
  EXPECT_EQ(original.GetInheritance(VEK_PROPERTY_WIDTH, flag), S_OK);
  EXPECT_EQ(flag, 9u);

  VEKVisPropertiesValues assigned;
  // Gives the target something the source lacks, so that an assignment which merged the two
  // records would be noticed.
  assigned.SetOpacity(7, 0);
  assigned = copy;
  r = Read(assigned);
  EXPECT_NE(r.color, S_OK);
  EXPECT_NE(r.opacity, S_OK); // the earlier opacity went with the assignment
  EXPECT_EQ(r.index, 1u);

  // Assigning a new record is a full clear, flags included: the width flag that came over from the
  // copy must be gone as well.
  assigned = VEKVisPropertiesValues();
  ExpectHoldsNothing(assigned);
}

// ---- Thickness table

TEST(MMThickness, RisesStrictlyOver1To63) {
  // Starting from zero makes the first comparison require a positive thickness at index 1.
  float previous = 0.0f;
  for (int index = 1; index <= 63; ++index) {
    const float mm = VEKGetMMThickness(index, 1);
    // The rise alone would accept infinity at index 63, since it is greater than any finite value.
    EXPECT_TRUE(std::isfinite(mm)) << index;
    EXPECT_GT(mm, previous) << index;
    EXPECT_EQ(VEKGetMMThickness(index, 1), mm) << index; // the same value every time
    previous = mm;
  }
}

TEST(MMThickness, HoldsTheCommonPenWidths) {
  for (const float wanted : {0.35f, 0.5f, 2.0f}) {
    int found = 0;
    for (int index = 1; index <= 63; ++index) {
      // Compared exactly, with float literals, so the table must hold the very same float.
      // Counting the matches also rejects a width that appears twice.
      found += VEKGetMMThickness(index, 1) == wanted ? 1 : 0;
    }
    EXPECT_EQ(found, 1) << wanted;
  }
}

TEST(MMThickness, IsZeroOutside1To63) {
  // Takes the neighbours of the range, 0 and 64, then values that careless index arithmetic would
  // let in: -63 would pass if the sign were dropped, and INT_MIN has no positive counterpart in an
  // int.
  for (const int index : {0, 64, 65, -1, -63, 1000, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1}) {
    EXPECT_EQ(VEKGetMMThickness(index, 1), 0.0f) << index;
  }
}

} // namespace
