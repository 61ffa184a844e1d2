// SPDX-License-Identifier: MIT
// The line reader takes the table's way of the nearest-width search when the VEKGetMMThickness
// it calls is the platform's own: this program puts a table of its own in front of the
// platform's (VEK_THICKNESS_TABLE_S, with the platform's function), every entry 0.03 mm above the
// platform's, and the reader follows that table instead of the calls. Beyond the table's way (a
// target farther than 16 mm from 0), the calls answer.
#include "VEKElementDouble.h"
#include "VEKOrvoBaseServices.h"
#include "VEKRecordDouble.h"
#include "VEKThicknessTable.h"

#include <gtest/gtest.h>

namespace {

constexpr VEKThicknessTable VEKShiftedTable() {
  VEKThicknessTable table{&VEKGetMMThickness, {}};
  for (int index = 1; index < 64; ++index) {
    table.mm[index] = static_cast<float>(index) * 0.05f + 0.03f;
  }
  return table;
}

// The width the reader leaves in the platform's record for this thickness text.
unsigned int WidthRead(const char* text) {
  VEKFakeElement element("Line", {{"thickness", text}});
  VEKVisPropertiesValues record;
  EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(&element, record), S_OK);
  unsigned int width = 0;
  EXPECT_EQ(record.GetWidth(width), S_OK) << text;
  return width;
}

} // namespace

// Defined here, it comes before the platform's for the module.
const VEKThicknessTable VEK_THICKNESS_TABLE_S = VEKShiftedTable();

TEST(LineThicknessTable, TheTablesWayIsTakenForThePlatformsOwnFunction) {
  ASSERT_EQ(VEKGetMMThickness(8, 1), 0.40f); // the platform's function, unshifted
  // 0.38 mm: index 8 by the platform's function (0.40), index 7 by this table (0.38).
  EXPECT_EQ(WidthRead("0.38"), 7u);
  // A record that logs its calls gets each nearer index, by this table too.
  VEKFakeElement element("Line", {{"thickness", "0.13"}});
  VEKRecordDouble logged;
  EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(&element, logged), S_OK);
  EXPECT_EQ(logged.calls,
            (std::vector<std::string>{"SetLineType(1,0)", "SetWidth(1,0)", "SetWidth(2,0)"}));
  // Beyond 16 mm the calls answer: the same nearest index as the table's here, 63 or 1.
  EXPECT_EQ(WidthRead("20"), 63u);
  EXPECT_EQ(WidthRead("-20"), 1u);
}
