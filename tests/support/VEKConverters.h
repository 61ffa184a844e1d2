// SPDX-License-Identifier: MIT
// The module's eight entry points as one table: for each element kind its writer, its reader and
// the kind value for which the writer writes everything it can.
#ifndef VEK_CONVERTERS_H
#define VEK_CONVERTERS_H

#include "VEKOrvoBaseServices.h"

using VEKWriter = HRESULT (*)(VEKVisPropertiesValues&, int, const VEKUnicodeString&,
                              VEKLightXmlElement&);
using VEKReader = HRESULT (*)(VEKLightXmlElementItf*, VEKVisPropertiesValues&);

struct VEKConverterPair {
  const char* name;        // "general", "surface", "line", "point"
  const char* elementName; // the kind's element in a scene: "GeneralAttributes" ...
  VEKWriter write;
  VEKReader read;
  int fullKind; // the writer's kind that asks for every item it has (0, 1, 2, 4)
};

inline const VEKConverterPair CONVERTERS_S[] = {
    {"general", "GeneralAttributes", &VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes,
     &VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes, 0},
    {"surface", "SurfaceAttributes", &VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes,
     &VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes, 1},
    {"line", "LineAttributes", &VEKOrvoGeneratorServices::CreateOrvoLineAttributes,
     &VEKOrvoTranslatorServices::TranslateOrvoLineAttributes, 2},
    {"point", "PointAttributes", &VEKOrvoGeneratorServices::CreateOrvoPointAttributes,
     &VEKOrvoTranslatorServices::TranslateOrvoPointAttributes, 4},
};

#endif
