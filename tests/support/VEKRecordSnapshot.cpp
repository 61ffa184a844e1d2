// SPDX-License-Identifier: MIT
#include "VEKRecordSnapshot.h"

// A property counts as held only when its getter returns exactly S_OK. S_FALSE, though a success
// code, means not held. The out-values start from the zeros of the member defaults, so a getter
// that reads its presets finds defined values.
VEKRecordSnapshot VEKRecordSnapshot::Of(const VEKVisPropertiesValues& record) {
  VEKRecordSnapshot s;
  s.hasColor = record.GetColor(s.color[0], s.color[1], s.color[2]) == S_OK;
  s.hasOpacity = record.GetOpacity(s.opacity) == S_OK;
  s.hasLineType = record.GetLineType(s.lineType) == S_OK;
  s.hasWidth = record.GetWidth(s.width) == S_OK;
  // The getter needs an enum reference while the snapshot keeps an int, hence the local. Its
  // starting value can end up in `symbol` when nothing is held, which does no harm as `hasSymbol`
  // is then false.
  VEKSymbolType symbol = VEK_SYMBOL_DOT;
  s.hasSymbol = record.GetSymbolType(symbol) == S_OK;
  s.symbol = static_cast<int>(symbol);
  VEKShowAttribut show = VEK_SHOW;
  s.hasShow = record.GetShowAttr(show) == S_OK;
  s.show = static_cast<int>(show);
  VEKPickAttribut pick = VEK_PICK;
  s.hasPick = record.GetPickAttr(pick) == S_OK;
  s.pick = static_cast<int>(pick);
  for (int type = 0; type < VEK_PROPERTY_TYPE_COUNT; ++type) {
    s.hasFlag[type] =
        record.GetInheritance(static_cast<VEKVisPropertyType>(type), s.flag[type]) == S_OK;
  }
  return s;
}

// Properties not held are skipped, not cleared, so the record matches the snapshot afterwards only
// if it held nothing extra before. The setters' results are dropped; taking Of the record again
// shows what it accepted.
void VEKRecordSnapshot::Fill(VEKVisPropertiesValues& record) const {
  if (hasColor) {
    record.SetColor(color[0], color[1], color[2], 0);
  }
  if (hasOpacity) {
    record.SetOpacity(opacity, 0);
  }
  if (hasLineType) {
    record.SetLineType(lineType, 0);
  }
  if (hasWidth) {
    record.SetWidth(width, 0);
  }
  if (hasSymbol) {
    record.SetSymbol(static_cast<unsigned int>(symbol));
  }
  if (hasShow) {
    record.SetShowAttr(static_cast<VEKShowAttribut>(show));
  }
  if (hasPick) {
    record.SetPickAttr(static_cast<VEKPickAttribut>(pick));
  }
  for (int type = 0; type < VEK_PROPERTY_TYPE_COUNT; ++type) {
    // The held mark decides, not the value: a held flag of 0 is set too.
    if (hasFlag[type]) {
      record.SetInheritance(static_cast<VEKVisPropertyType>(type), flag[type]);
    }
  }
}

std::string VEKRecordSnapshot::ToString() const {
  std::string out;
  // The space goes in front of each word but the first: "color=1,2,3", then "color=1,2,3 width=7".
  const auto add = [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
  if (hasColor) {
    add("color=" + std::to_string(color[0]) + "," + std::to_string(color[1]) + "," +
        std::to_string(color[2]));
  }
  if (hasOpacity) {
    add("opacity=" + std::to_string(opacity));
  }
  if (hasLineType) {
    add("lineType=" + std::to_string(lineType));
  }
  if (hasWidth) {
    add("width=" + std::to_string(width));
  }
  if (hasSymbol) {
    add("symbol=" + std::to_string(symbol));
  }
  if (hasShow) {
    add("show=" + std::to_string(show));
  }
  if (hasPick) {
    add("pick=" + std::to_string(pick));
  }
  for (int type = 0; type < VEK_PROPERTY_TYPE_COUNT; ++type) {
    if (hasFlag[type]) {
      // Flags come last, in rising type order, so equal snapshots print the same text.
      add("flag" + std::to_string(type) + "=" + std::to_string(flag[type]));
    }
  }
  return out.empty() ? "empty" : out;
}

bool VEKRecordSnapshot::operator==(const VEKRecordSnapshot& o) const {
  for (int type = 0; type < VEK_PROPERTY_TYPE_COUNT; ++type) {
    // Once the held marks agree, testing one side covers both. Two unheld flags with values 0 and
    // 5 are therefore equal.
    if (hasFlag[type] != o.hasFlag[type] || (hasFlag[type] && flag[type] != o.flag[type])) {
      return false;
    }
  }
  // Same pattern for the properties: marks first, values only when held.
  return hasColor == o.hasColor &&
         (!hasColor ||
          (color[0] == o.color[0] && color[1] == o.color[1] && color[2] == o.color[2])) &&
         hasOpacity == o.hasOpacity && (!hasOpacity || opacity == o.opacity) &&
         hasLineType == o.hasLineType && (!hasLineType || lineType == o.lineType) &&
         hasWidth == o.hasWidth && (!hasWidth || width == o.width) && hasSymbol == o.hasSymbol &&
         (!hasSymbol || symbol == o.symbol) && hasShow == o.hasShow &&
         (!hasShow || show == o.show) && hasPick == o.hasPick && (!hasPick || pick == o.pick);
}

std::ostream& operator<<(std::ostream& out, const VEKRecordSnapshot& snapshot) {
  return out << snapshot.ToString();
}
