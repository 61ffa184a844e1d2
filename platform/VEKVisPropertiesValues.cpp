// SPDX-License-Identifier: MIT
#include "VEKVisPropertiesValues.h"

#include "VEKThicknessTable.h"

// Stores each property as a plain value plus one presence bit in held_. Setters write the value
// and set its bit, and getters test the bit before reading, so a stored 0 stays distinct from
// nothing stored. ResetColor is the one method here that clears a bit. Inheritance flags work the
// same way through inheritanceHeld_ and an array, with a list for types that have no array slot.
// The thickness lookup at the end shares no state with the record.
VEKVisPropertiesValues::VEKVisPropertiesValues() = default;
// Memberwise copying is enough: the members are plain values, an array and a vector that copies
// its entries, so the two records share nothing afterwards.
VEKVisPropertiesValues::VEKVisPropertiesValues(const VEKVisPropertiesValues& other) = default;
VEKVisPropertiesValues&
VEKVisPropertiesValues::operator=(const VEKVisPropertiesValues& other) = default;
VEKVisPropertiesValues::~VEKVisPropertiesValues() = default;

HRESULT VEKVisPropertiesValues::GetColor(unsigned int& red, unsigned int& green,
                                         unsigned int& blue) const {
  // One bit covers all three components, so a colour is held or absent as a whole.
  if ((held_ & HAS_COLOR) == 0) {
    return S_FALSE;
  }
  red = red_;
  green = green_;
  blue = blue_;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::GetOpacity(unsigned int& alpha) const {
  if ((held_ & HAS_OPACITY) == 0) {
    return S_FALSE;
  }
  alpha = alpha_;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::GetLineType(unsigned int& code) const {
  if ((held_ & HAS_LINE_TYPE) == 0) {
    return S_FALSE;
  }
  code = lineType_;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::GetWidth(unsigned int& index) const {
  if ((held_ & HAS_WIDTH) == 0) {
    return S_FALSE;
  }
  index = width_;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::GetSymbolType(VEKSymbolType& code) const {
  if ((held_ & HAS_SYMBOL) == 0) {
    return S_FALSE;
  }
  code = symbol_;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::GetShowAttr(VEKShowAttribut& state) const {
  if ((held_ & HAS_SHOW) == 0) {
    return S_FALSE;
  }
  state = show_;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::GetPickAttr(VEKPickAttribut& state) const {
  if ((held_ & HAS_PICK) == 0) {
    return S_FALSE;
  }
  state = pick_;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::GetInheritance(VEKVisPropertyType type, unsigned int& flag) const {
  const int index = static_cast<int>(type);
  // The range test must come before the shift and the array access, since a negative or too large
  // index would make both undefined. Type 6 tests bit 64 and reads slot 6; type 7 goes to the
  // list.
  if (index >= 0 && index < VEK_PROPERTY_TYPE_COUNT) {
    if ((inheritanceHeld_ & (1u << index)) == 0) {
      return S_FALSE;
    }
    flag = inheritance_[index];
    return S_OK;
  }
  for (const auto& entry : otherInheritance_) {
    // SetInheritance keeps at most one entry per type, so the first match is the only one.
    if (entry.first == index) {
      flag = entry.second;
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT VEKVisPropertiesValues::SetColor(unsigned int red, unsigned int green, unsigned int blue,
                                         int /*mode*/) {
  red_ = red;
  green_ = green;
  blue_ = blue;
  held_ |= HAS_COLOR;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::ResetColor() {
  // The old components stay in red_, green_ and blue_, but GetColor cannot return them until
  // SetColor sets the bit again.
  held_ &= ~static_cast<unsigned>(HAS_COLOR);
  return S_OK;
}

HRESULT VEKVisPropertiesValues::SetOpacity(unsigned int alpha, int /*mode*/) {
  alpha_ = alpha;
  held_ |= HAS_OPACITY;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::SetLineType(unsigned int code, int /*mode*/) {
  lineType_ = code;
  held_ |= HAS_LINE_TYPE;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::SetWidth(unsigned int index, int /*mode*/) {
  width_ = index;
  held_ |= HAS_WIDTH;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::SetSymbol(unsigned int code) {
  // The enumeration has int as its fixed underlying type, so a code without an enumerator, such as
  // 6, is kept and read back unchanged.
  symbol_ = static_cast<VEKSymbolType>(static_cast<int>(code));
  held_ |= HAS_SYMBOL;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::SetShowAttr(VEKShowAttribut state) {
  show_ = state;
  held_ |= HAS_SHOW;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::SetPickAttr(VEKPickAttribut state) {
  pick_ = state;
  held_ |= HAS_PICK;
  return S_OK;
}

HRESULT VEKVisPropertiesValues::SetInheritance(VEKVisPropertyType type, unsigned int flag) {
  const int index = static_cast<int>(type);
  if (index >= 0 && index < VEK_PROPERTY_TYPE_COUNT) {
    inheritance_[index] = flag;
    inheritanceHeld_ |= 1u << index;
    return S_OK;
  }
  // Updating in place keeps types unique; appending a duplicate instead would leave GetInheritance
  // returning the older flag.
  for (auto& entry : otherInheritance_) {
    if (entry.first == index) {
      entry.second = flag;
      return S_OK;
    }
  }
  // Growing the list can throw on allocation failure, which is not turned into an HRESULT.
  otherInheritance_.emplace_back(index, flag);
  return S_OK;
}

namespace {

// Index i holds the float nearest to i * 0.05 mm; entry 0 stands for every index outside 1..63.
constexpr float THICKNESS_MM_S[64] = {
    0.0f,  0.05f, 0.10f, 0.15f, 0.20f, 0.25f, 0.30f, 0.35f, 0.40f, 0.45f, 0.50f, 0.55f, 0.60f,
    0.65f, 0.70f, 0.75f, 0.80f, 0.85f, 0.90f, 0.95f, 1.00f, 1.05f, 1.10f, 1.15f, 1.20f, 1.25f,
    1.30f, 1.35f, 1.40f, 1.45f, 1.50f, 1.55f, 1.60f, 1.65f, 1.70f, 1.75f, 1.80f, 1.85f, 1.90f,
    1.95f, 2.00f, 2.05f, 2.10f, 2.15f, 2.20f, 2.25f, 2.30f, 2.35f, 2.40f, 2.45f, 2.50f, 2.55f,
    2.60f, 2.65f, 2.70f, 2.75f, 2.80f, 2.85f, 2.90f, 2.95f, 3.00f, 3.05f, 3.10f, 3.15f};

} // namespace

// One unsigned comparison covers both ends: a negative index wraps above 63, and entry 0 is 0.
// The definition is hidden and VEKGetMMThickness the exported name of the same code, so that the
// table below holds its address by a reference that binds inside the library: never that of a
// definition that interposes VEKGetMMThickness.
extern "C" VEKPLATFORM_LOCAL float VEKOwnMMThickness(int index, int /*mode*/) {
  const auto entry = static_cast<unsigned int>(index);
  return entry <= 63 ? THICKNESS_MM_S[entry] : 0.0f;
}
#if defined(__clang__)
float VEKGetMMThickness(int index, int mode) __attribute__((alias("VEKOwnMMThickness")));
#else
// g++ wants the alias to say what it sees of the definition: that it throws nothing.
float VEKGetMMThickness(int index, int mode) __attribute__((alias("VEKOwnMMThickness"), nothrow));
#endif

namespace {

// The table of the function above, entry for entry; VEKGetMMThickness keeps its own array so that
// a program that defines VEK_THICKNESS_TABLE_S (a test) does not change what it answers.
constexpr VEKThicknessTable VEKMakeThicknessTable() {
  VEKThicknessTable table{&VEKOwnMMThickness, {}};
  for (int index = 0; index < 64; ++index) {
    table.mm[index] = THICKNESS_MM_S[index];
  }
  return table;
}

} // namespace

constexpr VEKThicknessTable VEK_THICKNESS_TABLE_S = VEKMakeThicknessTable();
