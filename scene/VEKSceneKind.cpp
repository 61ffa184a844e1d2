// SPDX-License-Identifier: MIT
#include "VEKSceneKind.h"

#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"

#include <cstring>

namespace {

// Maps the four attribute kinds to and from their names, tells which kind an XML element is, and
// routes reading and writing to the service function for that kind. The kind that
// VEKAttributeKindOf reports is the one VEKReadAttributes takes, and VEKWriteAttributes gets its
// writer number from VEKWriterKind. The functions share only constants, so they need no order of
// calls.
const VEKUnicodeString POINT_TAG_S(POINT_ATTRIBUTES_TAG_S);

// Indexed by the enumerator's value, so the order must match VEKAttributeKind; a longer list also
// needs both bounds of 4 raised.
constexpr const char* KIND_NAMES_S[] = {"general", "surface", "line", "point"};

} // namespace

const char* VEKAttributeKindName(VEKAttributeKind kind) {
  // As unsigned, a negative value turns huge, so the single comparison below rejects both ends.
  const auto index = static_cast<unsigned>(kind);
  return index < 4 ? KIND_NAMES_S[index] : "unknown";
}

bool VEKAttributeKindFromName(const char* name, VEKAttributeKind& kind) {
  // A null name skips the loop and gives false. The match is case-sensitive: "line" gives Line,
  // "Line" gives false.
  for (unsigned i = 0; name != nullptr && i < 4; ++i) {
    if (std::strcmp(name, KIND_NAMES_S[i]) == 0) {
      kind = static_cast<VEKAttributeKind>(i);
      return true;
    }
  }
  return false;
}

bool VEKAttributeKindOf(const VEKLightXmlElementItf& element, VEKAttributeKind& kind) {
  const VEKUnicodeString& type = element.GetAttribute(XSI_TYPE_S);
  if (type == GENERAL_ATTRIBUTES_TYPE_S) {
    kind = VEKAttributeKind::General;
  } else if (type == SURFACE_ATTRIBUTES_TYPE_S) {
    kind = VEKAttributeKind::Surface;
  } else if (type == LINE_ATTRIBUTES_TYPE_S) {
    // Tested last, so a recognised type wins over the point tag.
    kind = VEKAttributeKind::Line;
  } else if (element.GetTagName() == POINT_TAG_S) {
    kind = VEKAttributeKind::Point;
  } else {
    // `kind` stays unwritten here, so callers must test the result before using it.
    return false;
  }
  return true;
}

int VEKWriterKind(VEKAttributeKind kind) {
  switch (kind) {
  case VEKAttributeKind::General:
    return 0;
  case VEKAttributeKind::Surface:
    return 1;
  case VEKAttributeKind::Line:
    return 2;
  case VEKAttributeKind::Point:
    // Not the enumerator's own value, 3, so a cast cannot replace this switch.
    return 4;
  }
  return -1;
}

HRESULT VEKReadAttributes(VEKAttributeKind kind, const VEKLightXmlElementItf& element,
                          VEKVisPropertiesValues& record) {
  // The readers take a non-const element; they only read it.
  auto* readable = const_cast<VEKLightXmlElementItf*>(&element);
  switch (kind) {
  case VEKAttributeKind::General:
    return VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(readable, record);
  case VEKAttributeKind::Surface:
    return VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(readable, record);
  case VEKAttributeKind::Line:
    return VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(readable, record);
  case VEKAttributeKind::Point:
    return VEKOrvoTranslatorServices::TranslateOrvoPointAttributes(readable, record);
  }
  return E_INVALIDARG;
}

HRESULT VEKWriteAttributes(VEKAttributeKind kind, VEKVisPropertiesValues& record,
                           const VEKUnicodeString& tag, VEKLightXmlElement& element) {
  // A value outside the enum gives -1 here, but no case below then passes it to a writer.
  const int writerKind = VEKWriterKind(kind);
  switch (kind) {
  case VEKAttributeKind::General:
    return VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(record, writerKind, tag, element);
  case VEKAttributeKind::Surface:
    return VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(record, writerKind, tag, element);
  case VEKAttributeKind::Line:
    return VEKOrvoGeneratorServices::CreateOrvoLineAttributes(record, writerKind, tag, element);
  case VEKAttributeKind::Point:
    return VEKOrvoGeneratorServices::CreateOrvoPointAttributes(record, writerKind, tag, element);
  }
  return E_INVALIDARG;
}
