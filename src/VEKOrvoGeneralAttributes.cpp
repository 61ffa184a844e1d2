// SPDX-License-Identifier: MIT
// General attributes: the show and pick states, written and read.
#include "VEKOrvoBaseServices.h"

#include "VEKOrvoBoundary.h"
#include "VEKOrvoLightServices.h"
#include "VEKOrvoVocabulary.h"

namespace {

// Carries the show and pick states between a record and the VISIBLE_S and SELECTABLE_S attributes.
// The exported members run the two helpers inside VEKGuardBoundary. The writer answers S_FALSE
// when both states are the defaults, with the element filled in all the same.
HRESULT VEKWriteGeneral(const VEKVisPropertiesValues& values, int kind,
                        const VEKUnicodeString& name, VEKLightXmlElement& element) {
  element.SetTagName(name);
  element.SetAttribute(XSI_TYPE_S, GENERAL_ATTRIBUTES_TYPE_S);
  // Other kinds still get the tag name and type, and S_OK.
  if (!VEKGetKindWrites(kind).generalStates) {
    return S_OK;
  }
  VEKShowAttribut show = VEK_SHOW;
  // A state the record does not give leaves its attribute out. With show 0 obtained and pick not,
  // only VISIBLE_S is written and the result is S_OK.
  const bool showObtained = values.GetShowAttr(show) == S_OK;
  if (showObtained) {
    element.SetAttribute(VISIBLE_S, show == 0 ? TRUE_S : FALSE_S);
  }
  VEKPickAttribut pick = VEK_PICK;
  const bool pickObtained = values.GetPickAttr(pick) == S_OK;
  if (pickObtained) {
    element.SetAttribute(SELECTABLE_S, pick == 1 ? TRUE_S : FALSE_S);
  }
  // Only a pair that was really obtained counts as the defaults.
  return (showObtained && pickObtained && show == 0 && pick == 1) ? S_FALSE : S_OK;
}

HRESULT VEKReadGeneral(const VEKLightXmlElementItf& element, VEKVisPropertiesValues& values) {
  // Only the exact text FALSE_S hides; any other value means shown. Both setters run on every
  // read, replacing what the record held.
  values.SetShowAttr(element.GetAttribute(VISIBLE_S) == FALSE_S ? VEK_NO_SHOW : VEK_SHOW);
  values.SetPickAttr(element.GetAttribute(SELECTABLE_S) == FALSE_S ? VEK_NO_PICK : VEK_PICK);
  return S_OK;
}

} // namespace

HRESULT VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(VEKVisPropertiesValues& values,
                                                              int kind,
                                                              const VEKUnicodeString& name,
                                                              VEKLightXmlElement& element) {
  return VEKGuardBoundary([&] { return VEKWriteGeneral(values, kind, name, element); });
}

HRESULT VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(VEKLightXmlElementItf* element,
                                                                  VEKVisPropertiesValues& values) {
  if (element == nullptr) {
    return E_INVALIDARG;
  }
  return VEKGuardBoundary([&] { return VEKReadGeneral(*element, values); });
}
