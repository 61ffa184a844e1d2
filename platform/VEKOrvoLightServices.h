// SPDX-License-Identifier: MIT
// The light attribute library: the scene format's vocabulary and the colour element services.
#ifndef VEK_ORVO_LIGHT_SERVICES_H
#define VEK_ORVO_LIGHT_SERVICES_H

#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"
#include "VEKPlatformExport.h"
#include "VEKResult.h"
#include "VEKUnicodeString.h"

// Vocabulary of the scene format; each constant's text stands after it.
VEKPLATFORM_API extern const VEKUnicodeString XSI_TYPE_S;                // "xsi:type"
VEKPLATFORM_API extern const VEKUnicodeString GENERAL_ATTRIBUTES_TYPE_S; // "GeneralAttributes"
VEKPLATFORM_API extern const VEKUnicodeString SURFACE_ATTRIBUTES_TYPE_S; // "SurfaceAttributes"
VEKPLATFORM_API extern const VEKUnicodeString LINE_ATTRIBUTES_TYPE_S;    // "LineAttributes"
VEKPLATFORM_API extern const VEKUnicodeString COLOR_S;                   // "Color"
VEKPLATFORM_API extern const VEKUnicodeString MATERIAL_S;                // "Material"
VEKPLATFORM_API extern const VEKUnicodeString MATERIAL_ID_S;             // "MaterialId"
VEKPLATFORM_API extern const VEKUnicodeString VISIBLE_S;                 // "visible"
VEKPLATFORM_API extern const VEKUnicodeString SELECTABLE_S;              // "selectable"
VEKPLATFORM_API extern const VEKUnicodeString TRUE_S;                    // "true"
VEKPLATFORM_API extern const VEKUnicodeString FALSE_S;                   // "false"
VEKPLATFORM_API extern const VEKUnicodeString LINE_TYPE_S;               // "lineType"
VEKPLATFORM_API extern const VEKUnicodeString THICKNESS_S;               // "thickness"
VEKPLATFORM_API extern const VEKUnicodeString SOLID_S;                   // "solid"
VEKPLATFORM_API extern const VEKUnicodeString DOTTED_S;                  // "dotted"
VEKPLATFORM_API extern const VEKUnicodeString DASHED_S;                  // "dashed"
VEKPLATFORM_API extern const VEKUnicodeString DOT_DASHED_S;              // "dotDashed"
VEKPLATFORM_API extern const VEKUnicodeString PHANTOM_S;                 // "phantom"
VEKPLATFORM_API extern const VEKUnicodeString SMALL_DOTTED_S;            // "smallDotted"
VEKPLATFORM_API extern const VEKUnicodeString JIS_AXIS_S;                // "axis"
VEKPLATFORM_API extern const VEKUnicodeString SYMBOL_TYPE_S;             // "symbol"
VEKPLATFORM_API extern const VEKUnicodeString CROSS_S;                   // "cross"
VEKPLATFORM_API extern const VEKUnicodeString PLUS_S;                    // "plus"
VEKPLATFORM_API extern const VEKUnicodeString CONCENTRIC_S;              // "concentric"
VEKPLATFORM_API extern const VEKUnicodeString COINCIDENT_S;              // "coincident"
VEKPLATFORM_API extern const VEKUnicodeString FULLCIRCLE_S;              // "fullCircle"
VEKPLATFORM_API extern const VEKUnicodeString STAR_S;                    // "star"
VEKPLATFORM_API extern const VEKUnicodeString DOT_S;                     // "dot"
VEKPLATFORM_API extern const VEKUnicodeString SMALLDOT_S;                // "smallDot"
VEKPLATFORM_API extern const VEKUnicodeString RED_S;                     // "red"
VEKPLATFORM_API extern const VEKUnicodeString GREEN_S;                   // "green"
VEKPLATFORM_API extern const VEKUnicodeString BLUE_S;                    // "blue"
VEKPLATFORM_API extern const VEKUnicodeString ALPHA_S;                   // "alpha"

// A code of the record and the vocabulary constant that names it in an element.
struct VEKOrvoNamedCode {
  unsigned int code;            // the record's code
  const VEKUnicodeString* name; // the vocabulary constant that names it
};

// The line type names, codes 1 to 7 in order; the first, solid, is what the line writer writes
// for any other code and what the line reader reads for a text that names none.
VEKPLATFORM_API extern const VEKOrvoNamedCode LINE_TYPE_NAMES_S[7];
// The symbol names, codes 1 to 9 in order but 6, which has no name.
VEKPLATFORM_API extern const VEKOrvoNamedCode SYMBOL_NAMES_S[8];
// What the line reader reads for a line type text that names none (solid), and the point reader
// for a symbol text that names none (the dot).
inline constexpr unsigned int DEFAULT_LINE_TYPE_CODE_S = 1;
inline constexpr unsigned int DEFAULT_SYMBOL_CODE_S = 8;

// Writers of the colour element. The element gets the tag name `tag`, no children, and the
// attributes RED_S, GREEN_S, BLUE_S (decimal 0..255, when a colour is given) and ALPHA_S
// (decimal 0..255, in the form with alpha), in this order.
class VEKPLATFORM_API VEKOrvoLightGeneratorServices {
public:
  VEKOrvoLightGeneratorServices() = delete;

  // Fills `out` with a colour; E_INVALIDARG, `out` untouched, unless each component is 0..255.
  static HRESULT CreateOrvoRGBColor(int red, int green, int blue, const VEKUnicodeString& tag,
                                    VEKLightXmlElement& out);
  // Fills `out` with a colour and an alpha, or with the alpha only when all three components
  // are -1; E_INVALIDARG, `out` untouched, for any other component outside 0..255 or an alpha
  // outside 0..255.
  static HRESULT CreateOrvoRGBAColor(int red, int green, int blue, int alpha,
                                     const VEKUnicodeString& tag, VEKLightXmlElement& out);
};

// Readers of the colour element. A component whose attribute is absent or empty reads -1, an
// absent or empty alpha reads 255; any other text must be ASCII digits only, of value 0..255.
class VEKPLATFORM_API VEKOrvoLightTranslatorServices {
public:
  VEKOrvoLightTranslatorServices() = delete;

  // Reads red, green and blue; E_INVALIDARG, out-values untouched, for a null `element` or a
  // component that is not a decimal integer 0..255.
  static HRESULT TranslateOrvoRGBColor(VEKLightXmlElementItf* element, int& red, int& green,
                                       int& blue);
  // Reads red, green, blue and alpha; E_INVALIDARG, out-values untouched, as above.
  static HRESULT TranslateOrvoRGBAColor(VEKLightXmlElementItf* element, int& red, int& green,
                                        int& blue, int& alpha);
};

#endif
