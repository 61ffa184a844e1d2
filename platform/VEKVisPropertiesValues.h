// SPDX-License-Identifier: MIT
// The visual property record of a displayed object, and the line thickness table.
#ifndef VEK_VIS_PROPERTIES_VALUES_H
#define VEK_VIS_PROPERTIES_VALUES_H

#include "VEKPlatformExport.h"
#include "VEKResult.h"

#include <utility>
#include <vector>

// Point symbol codes; 6 has no name and no drawing.
enum VEKSymbolType : int {
  VEK_SYMBOL_CROSS = 1,
  VEK_SYMBOL_PLUS = 2,
  VEK_SYMBOL_CONCENTRIC = 3,
  VEK_SYMBOL_COINCIDENT = 4,
  VEK_SYMBOL_FULL_CIRCLE = 5,
  VEK_SYMBOL_STAR = 7,
  VEK_SYMBOL_DOT = 8,
  VEK_SYMBOL_SMALL_DOT = 9
};

// Show state: 0 shown, any other value not shown.
enum VEKShowAttribut : int { VEK_SHOW = 0, VEK_NO_SHOW = 1 };

// Pick state: 1 pickable, any other value not pickable.
enum VEKPickAttribut : int { VEK_NO_PICK = 0, VEK_PICK = 1 };

// The properties that carry an inheritance flag.
enum VEKVisPropertyType : int {
  VEK_PROPERTY_COLOR = 0,
  VEK_PROPERTY_OPACITY = 1,
  VEK_PROPERTY_SYMBOL = 2,
  VEK_PROPERTY_LINE_TYPE = 3,
  VEK_PROPERTY_WIDTH = 4,
  VEK_PROPERTY_SHOW = 5,
  VEK_PROPERTY_PICK = 6
};

// Number of VEKVisPropertyType values, 0 to VEK_PROPERTY_TYPE_COUNT - 1.
constexpr int VEK_PROPERTY_TYPE_COUNT = 7;

// The graphic properties of one displayed object. Each property is either held or not; a new
// record holds none. A getter gives S_OK and fills its out-values when the property is held,
// and S_FALSE, leaving them alone, when it is not. A setter makes the record hold the value
// it is given, unchanged (no range test), and gives S_OK; the trailing `mode` arguments are
// accepted and not used. Copyable; every member is virtual so that a caller can derive a record
// that answers differently.
class VEKPLATFORM_API VEKVisPropertiesValues {
public:
  // A record that holds no property and no inheritance flag.
  VEKVisPropertiesValues();
  // Copies every property and inheritance flag of `other`.
  VEKVisPropertiesValues(const VEKVisPropertiesValues& other);
  VEKVisPropertiesValues& operator=(const VEKVisPropertiesValues& other);
  virtual ~VEKVisPropertiesValues();

  // The colour (red, green, blue), the opacity, the line type code, the width index, the symbol,
  // the show state and the pick state; S_FALSE, out-values untouched, when not held.
  virtual HRESULT GetColor(unsigned int& red, unsigned int& green, unsigned int& blue) const;
  virtual HRESULT GetOpacity(unsigned int& alpha) const;
  virtual HRESULT GetLineType(unsigned int& code) const;
  virtual HRESULT GetWidth(unsigned int& index) const;
  virtual HRESULT GetSymbolType(VEKSymbolType& code) const;
  virtual HRESULT GetShowAttr(VEKShowAttribut& state) const;
  virtual HRESULT GetPickAttr(VEKPickAttribut& state) const;
  // The flag last set for `type` (any value, named or not); S_FALSE without writing it when
  // none was set.
  virtual HRESULT GetInheritance(VEKVisPropertyType type, unsigned int& flag) const;

  // Makes the record hold this colour.
  virtual HRESULT SetColor(unsigned int red, unsigned int green, unsigned int blue, int mode);
  // Makes the record hold no colour.
  virtual HRESULT ResetColor();
  // Make the record hold this opacity, line type code, width index, symbol, show or pick state.
  virtual HRESULT SetOpacity(unsigned int alpha, int mode);
  virtual HRESULT SetLineType(unsigned int code, int mode);
  virtual HRESULT SetWidth(unsigned int index, int mode);
  virtual HRESULT SetSymbol(unsigned int code);
  virtual HRESULT SetShowAttr(VEKShowAttribut state);
  virtual HRESULT SetPickAttr(VEKPickAttribut state);
  // Sets the flag of `type`, any value of the enumeration's underlying int.
  virtual HRESULT SetInheritance(VEKVisPropertyType type, unsigned int flag);

private:
  enum : unsigned {
    HAS_COLOR = 1u << 0,
    HAS_OPACITY = 1u << 1,
    HAS_LINE_TYPE = 1u << 2,
    HAS_WIDTH = 1u << 3,
    HAS_SYMBOL = 1u << 4,
    HAS_SHOW = 1u << 5,
    HAS_PICK = 1u << 6
  };

  unsigned held_ = 0;
  unsigned inheritanceHeld_ = 0; // bit `type` set: a flag was set for that type
  unsigned int red_ = 0;
  unsigned int green_ = 0;
  unsigned int blue_ = 0;
  unsigned int alpha_ = 0;
  unsigned int lineType_ = 0;
  unsigned int width_ = 0;
  VEKSymbolType symbol_ = VEK_SYMBOL_DOT;
  VEKShowAttribut show_ = VEK_SHOW;
  VEKPickAttribut pick_ = VEK_PICK;
  unsigned int inheritance_[VEK_PROPERTY_TYPE_COUNT] = {};
  std::vector<std::pair<int, unsigned int>> otherInheritance_; // types outside the named ones
};

// Thickness in millimetres of line width index `index`, for `mode` 1 (the only mode; any other
// mode gives the same table). Indexes 1 to 63 run in steps of 0.05 mm:
//
//   index:  1     2     3     4     5     6     7     8     9     10    ...  40   ...  63
//   mm:     0.05  0.10  0.15  0.20  0.25  0.30  0.35  0.40  0.45  0.50  ...  2.00 ...  3.15
//
// that is, index i has the float nearest to i × 0.05 mm. Equal steps make the nearest-width
// search a plain rounding to the nearest 0.05 mm, which is finer than the pen widths of
// technical drawing (0.13 to 2.0 mm) that files carry, and every value prints in "%g" as its
// exact two-decimal text. An index outside 1 to 63 gives 0.0f; the table is never read outside
// its bounds.
VEKPLATFORM_API float VEKGetMMThickness(int index, int mode);

#endif
