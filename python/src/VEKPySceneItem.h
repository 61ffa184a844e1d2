// SPDX-License-Identifier: MIT
// vekorvo.SceneItem: one attribute element of a scene as read. The item keeps its C++ values and
// makes each Python attribute on first access, then keeps it, so that an item nobody looks at
// costs one small object and no Python strings, lists or records.
#ifndef VEK_PY_SCENE_ITEM_H
#define VEK_PY_SCENE_ITEM_H

#include "VEKPyBindings.h"
#include "VEKSceneKind.h"
#include "VEKSceneWarnings.h"
#include "VEKVisPropertiesValues.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What an item holds as read.
struct VEKPyItemData {
  VEKAttributeKind kind = VEKAttributeKind::General;
  std::string path;
  std::string owner; // empty: no owner
  std::uint64_t offset = 0;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::vector<VEKSceneWarning> warnings;
  HRESULT result = S_OK;
  VEKVisPropertiesValues record; // as the reader left it; the item's record when it succeeded
  VEKSceneRefusal refusal;       // why it failed, when it did
  std::shared_ptr<const VEKLightXmlElement> copy; // the element's tree, when asked for
};

// Adds the SceneItem type to `module`.
void VEKPyBindSceneItem(py::module_& module);

// The SceneItem type of the module, for VEKPyNewItem.
py::object VEKPyItemType();

// A new SceneItem of `type` (as VEKPyItemType gives it), its data as default-made; the caller
// fills it in place through VEKPyItemDataOf before anyone looks at the item.
py::object VEKPyNewItem(const py::object& type);
VEKPyItemData& VEKPyItemDataOf(const py::object& item);

#endif
