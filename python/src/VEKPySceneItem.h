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
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A text an item holds: up to 47 bytes in the item itself, so that making and dropping an item
// with the usual path and owner allocates nothing for them; a longer one on the heap.
class VEKPyItemText {
public:
  void Assign(std::string_view text) {
    size_ = text.size();
    char* room = inline_;
    if (size_ >= sizeof inline_) {
      long_.reset(new char[size_]);
      room = long_.get();
    } else {
      long_.reset();
    }
    std::memcpy(room, text.data(), size_);
  }
  std::string_view View() const { return {long_ ? long_.get() : inline_, size_}; }
  bool Empty() const { return size_ == 0; }

private:
  std::size_t size_ = 0;
  char inline_[48];
  std::unique_ptr<char[]> long_;
};

// What an item holds as read.
struct VEKPyItemData {
  VEKAttributeKind kind = VEKAttributeKind::General;
  VEKPyItemText path;
  VEKPyItemText owner; // empty: no owner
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
