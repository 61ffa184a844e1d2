// SPDX-License-Identifier: MIT
// The four kinds of attribute element: how an element is told to be one, their names, and the
// writer's `kind` each is written with.
#ifndef VEK_SCENE_KIND_H
#define VEK_SCENE_KIND_H

#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"
#include "VEKResult.h"
#include "VEKSceneExport.h"
#include "VEKUnicodeString.h"
#include "VEKVisPropertiesValues.h"

// Tag name of the point attributes elements: the point element has no type attribute, so its
// tag name is all that marks it.
inline constexpr char POINT_ATTRIBUTES_TAG_S[] = "PointAttributes";

// The four kinds of attribute element.
enum class VEKAttributeKind { General, Surface, Line, Point };

// "general", "surface", "line" or "point".
VEKSCENE_API const char* VEKAttributeKindName(VEKAttributeKind kind);

// The kind named "general", "surface", "line" or "point"; false for any other text.
VEKSCENE_API bool VEKAttributeKindFromName(const char* name, VEKAttributeKind& kind);

// The kind of `element`, by its type attribute or, for points, its tag name; false when it is
// no attribute element.
VEKSCENE_API bool VEKAttributeKindOf(const VEKLightXmlElementItf& element, VEKAttributeKind& kind);

// The writer's `kind` that each attribute kind is written with: general 0, surface 1, line 2,
// point 4.
VEKSCENE_API int VEKWriterKind(VEKAttributeKind kind);

// Runs the module's reader of `kind` on `element` into `record`; its result.
VEKSCENE_API HRESULT VEKReadAttributes(VEKAttributeKind kind, const VEKLightXmlElementItf& element,
                                       VEKVisPropertiesValues& record);
// Runs the module's writer of `kind` (with VEKWriterKind's `kind`) from `record` into `element`,
// named `tag`; its result.
VEKSCENE_API HRESULT VEKWriteAttributes(VEKAttributeKind kind, VEKVisPropertiesValues& record,
                                        const VEKUnicodeString& tag, VEKLightXmlElement& element);

#endif
