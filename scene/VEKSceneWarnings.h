// SPDX-License-Identifier: MIT
// Warnings: what the readers quietly default or drop when an element strays from the format,
// why a reader refused an element, and why an element was passed over as no attribute element.
#ifndef VEK_SCENE_WARNINGS_H
#define VEK_SCENE_WARNINGS_H

#include "VEKLightXmlDocument.h"
#include "VEKResult.h"
#include "VEKSceneExport.h"
#include "VEKSceneKind.h"

#include <string>
#include <vector>

// What a warning is about.
enum class VEKSceneWarningCode {
  AttributeCase,         // an attribute name the reader would read were its letter case right
  ChildCase,             // a child tag name likewise
  NotBoolean,            // a show or pick text neither "true" nor "false"
  UnknownLineType,       // a line type text that names no line type
  UnknownSymbol,         // a symbol text that names no symbol
  ThicknessNotNumber,    // a thickness that holds no number, or not a number
  ThicknessFar,          // a thickness 1000 mm or more from every table width
  ThicknessTrailingText, // a thickness with text after its number
  ThicknessNegative,     // a thickness below zero
  PartialColor,          // a colour child with some but not all of red, green and blue
  AlphaDropped,          // an alpha the reader drops
};

// "attribute-case", "child-case", "not-boolean", "unknown-line-type", "unknown-symbol",
// "thickness-not-number", "thickness-far", "thickness-trailing-text", "thickness-negative",
// "partial-colour", "alpha-dropped".
VEKSCENE_API const char* VEKSceneWarningCodeName(VEKSceneWarningCode code);

// One warning: its code, the attribute (or, for ChildCase, the child's tag name) it is about,
// the sentence, and the name meant where the text differs from one only in letter case.
struct VEKSceneWarning {
  VEKSceneWarningCode code = VEKSceneWarningCode::AttributeCase; // what it is about
  std::string attribute;  // the attribute, or the child's tag name
  std::string message;    // the sentence, as the tool prints it
  std::string suggestion; // the name meant; empty unless only letter case differs
};

// Replaces `warnings` with those of `element`, an attribute element of `kind`: the readers'
// quiet defaults and drops, and names that match the vocabulary only when letter case is
// ignored. Reuses the vector's room, so that an element without warnings allocates nothing.
VEKSCENE_API void VEKFindWarnings(VEKAttributeKind kind, const VEKLightXmlParsedElement& element,
                                  std::vector<VEKSceneWarning>& warnings);

// Why a reader refused an element.
enum class VEKSceneRefusalCode {
  MaterialFirst, // E_NOTIMPL: a material child comes before any colour child
  BadColor,      // E_FAIL: colour texts that are no decimal integer 0..255
  Other,         // any other failure: the message gives the result
};

// "material-first", "bad-colour" or "other".
VEKSCENE_API const char* VEKSceneRefusalCodeName(VEKSceneRefusalCode code);

// Why a reader refused an element: a code and the sentence the tool prints.
struct VEKSceneRefusal {
  VEKSceneRefusalCode code = VEKSceneRefusalCode::Other; // why, as a code
  std::string message;                                   // why, in a sentence
};

// Why the reader of `kind` gave the failure `result` for `element`.
VEKSCENE_API VEKSceneRefusal VEKExplainRefusal(VEKAttributeKind kind,
                                               const VEKLightXmlParsedElement& element,
                                               HRESULT result);

// For an element that is no attribute element: true, with the reason in `why`, when it has a
// type attribute that names no attribute type, or a tag name that is "PointAttributes" in
// another letter case; "did you mean ..." follows a name that differs only in letter case.
VEKSCENE_API bool VEKSkippedForType(const VEKLightXmlParsedElement& element, std::string& why);

#endif
