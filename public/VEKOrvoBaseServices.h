// SPDX-License-Identifier: MIT
// Converters between a visual property record and the attribute elements of the scene format.
//
// Threads: the converters keep no state of their own, so every one may be called from any
// number of threads at once, as long as no two concurrent calls share a record or an element
// that one of them changes.
//
// Errors: each converter gives only a result code (S_OK, S_FALSE, E_FAIL, E_NOTIMPL,
// E_INVALIDARG, E_OUTOFMEMORY), never a message or a place; the attribute tool
// (vek_attribute_tool dump) reports why an element was refused and what was read as a default.
#ifndef VEK_ORVO_BASE_SERVICES_H
#define VEK_ORVO_BASE_SERVICES_H

#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"
#include "VEKResult.h"
#include "VEKUnicodeString.h"
#include "VEKVisPropertiesValues.h"

#if defined(_WIN32)
#if defined(VEKORVOBASESERVICES_BUILDING)
#define VEKORVOBASESERVICES_API __declspec(dllexport)
#else
#define VEKORVOBASESERVICES_API __declspec(dllimport)
#endif
#else
#define VEKORVOBASESERVICES_API __attribute__((visibility("default")))
#endif

// The writers. Each names `element` `name` and fills it from `values` as `kind` selects; it only
// adds to `element` and only reads `values`. None throws: an allocation failure gives
// E_OUTOFMEMORY and any other exception E_FAIL, with `element` holding what was set before.
class VEKORVOBASESERVICES_API VEKOrvoGeneratorServices {
public:
  VEKOrvoGeneratorServices() = delete;

  // Type attribute always; for kind 0 also the show and pick states. S_FALSE when both states
  // were obtained and are the defaults (shown, pickable); S_OK otherwise.
  static HRESULT CreateOrvoGeneralAttributes(VEKVisPropertiesValues& values, int kind,
                                             const VEKUnicodeString& name,
                                             VEKLightXmlElement& element);
  // Type attribute and one colour child, for kind 1 (colour with alpha) and kind 5 (colour and
  // alpha as the inheritance flags let through). S_FALSE, element untouched, when there is
  // nothing to write or for any other kind; E_FAIL when the colour element cannot be built.
  static HRESULT CreateOrvoSurfaceAttributes(VEKVisPropertiesValues& values, int kind,
                                             const VEKUnicodeString& name,
                                             VEKLightXmlElement& element);
  // Type attribute, colour child (kinds 2 and 3), line type and thickness in millimetres; for
  // kind 5 only the line type and thickness whose inheritance flags are 1. S_FALSE, element
  // untouched, when there is nothing to write or for any other kind; E_FAIL when the colour
  // element cannot be built.
  static HRESULT CreateOrvoLineAttributes(VEKVisPropertiesValues& values, int kind,
                                          const VEKUnicodeString& name,
                                          VEKLightXmlElement& element);
  // Tag name always; for kind 4 also a colour child without alpha and the symbol name. No type
  // attribute. S_OK, or E_FAIL when the colour element cannot be built.
  static HRESULT CreateOrvoPointAttributes(VEKVisPropertiesValues& values, int kind,
                                           const VEKUnicodeString& name,
                                           VEKLightXmlElement& element);
};

// The readers. Each reads `element` into `values` through its setters; properties it does not
// set keep their values. E_INVALIDARG for a null `element`, before anything is touched. None
// throws: an allocation failure gives E_OUTOFMEMORY and any other exception E_FAIL.
class VEKORVOBASESERVICES_API VEKOrvoTranslatorServices {
public:
  VEKOrvoTranslatorServices() = delete;

  // Sets the show and pick states (absent or unknown texts read as shown and pickable). S_OK.
  static HRESULT TranslateOrvoGeneralAttributes(VEKLightXmlElementItf* element,
                                                VEKVisPropertiesValues& values);
  // Sets colour and opacity from the first colour child. E_NOTIMPL, nothing set, when a
  // material child comes before it; E_FAIL, nothing set, when the colour child is malformed.
  static HRESULT TranslateOrvoSurfaceAttributes(VEKLightXmlElementItf* element,
                                                VEKVisPropertiesValues& values);
  // Sets or resets colour and opacity, the line type, and the width index nearest to the
  // thickness. E_FAIL, nothing set, when the colour child is malformed.
  static HRESULT TranslateOrvoLineAttributes(VEKLightXmlElementItf* element,
                                             VEKVisPropertiesValues& values);
  // Sets the colour and the symbol. E_FAIL, nothing set, when the colour child is malformed.
  static HRESULT TranslateOrvoPointAttributes(VEKLightXmlElementItf* element,
                                              VEKVisPropertiesValues& values);
};

// Marker of the module, exported under this plain name: returns 1 and does nothing else.
extern "C" VEKORVOBASESERVICES_API int VALMORA_TEW2_INTERNAL_VEKOrvoBaseServices();

#endif
