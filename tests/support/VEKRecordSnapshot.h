// SPDX-License-Identifier: MIT
// Everything a property record holds, read through its getters: each property and each
// inheritance flag of the named types, held or not. Comparable (values that are not held play
// no part), printable, and able to fill a record with what it holds.
#ifndef VEK_RECORD_SNAPSHOT_H
#define VEK_RECORD_SNAPSHOT_H

#include "VEKVisPropertiesValues.h"

#include <ostream>
#include <string>

struct VEKRecordSnapshot {
  bool hasColor = false;
  unsigned int color[3] = {0, 0, 0};
  bool hasOpacity = false;
  unsigned int opacity = 0;
  bool hasLineType = false;
  unsigned int lineType = 0;
  bool hasWidth = false;
  unsigned int width = 0;
  bool hasSymbol = false;
  int symbol = 0;
  bool hasShow = false;
  int show = 0;
  bool hasPick = false;
  int pick = 0;
  bool hasFlag[VEK_PROPERTY_TYPE_COUNT] = {};
  unsigned int flag[VEK_PROPERTY_TYPE_COUNT] = {};

  // What `record` holds.
  static VEKRecordSnapshot Of(const VEKVisPropertiesValues& record);
  // Sets each held property and flag on `record`, with mode 0.
  void Fill(VEKVisPropertiesValues& record) const;
  // The held items as words, e.g. "color=1,2,3 width=7 flag3=1"; "empty" when none is held.
  std::string ToString() const;

  bool operator==(const VEKRecordSnapshot& other) const;
  bool operator!=(const VEKRecordSnapshot& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const VEKRecordSnapshot& snapshot);

#endif
