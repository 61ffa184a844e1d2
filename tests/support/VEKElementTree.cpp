// SPDX-License-Identifier: MIT
#include "VEKElementTree.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

std::vector<const VEKLightXmlParsedElement*> Children(const VEKLightXmlParsedElement& element) {
  std::vector<const VEKLightXmlParsedElement*> children;
  ChildPosition position = element.GetFirstChildPosition();
  // The position alone ends the walk; GetNextChild moves it on and sets it to null after the last
  // child.
  while (position != nullptr) {
    children.push_back(
        static_cast<const VEKLightXmlParsedElement*>(element.GetNextChild(position)));
  }
  return children;
}

} // namespace

void VEKCopyTree(const VEKLightXmlParsedElement& source, VEKLightXmlElement& target) {
  std::vector<std::pair<const VEKLightXmlParsedElement*, VEKLightXmlElement*>> pending;
  pending.emplace_back(&source, &target);
  while (!pending.empty()) {
    // Both pointers are copied out before the pop, since the entry is gone afterwards and the
    // pushes below may move the vector's storage.
    const VEKLightXmlParsedElement* from = pending.back().first;
    VEKLightXmlElement* to = pending.back().second;
    pending.pop_back();
    to->SetTagName(from->GetTagName());
    for (int i = 0; i < from->GetAttributeCount(); ++i) {
      to->SetAttribute(from->GetAttributeName(i), from->GetAttributeValue(i));
    }
    // The children are added empty, then filled: their addresses are stable once all are in.
    const std::vector<const VEKLightXmlParsedElement*> children = Children(*from);
    // One empty element serves for all the AddChild calls; the real content is written later into
    // the children that `to` holds.
    VEKLightXmlElement empty;
    for (std::size_t i = 0; i < children.size(); ++i) {
      to->AddChild(empty);
    }
    // The addresses are taken in a second loop, after the last AddChild on `to`. Each target gets
    // its children in a single round, so the pointers waiting in `pending` are not disturbed by
    // later rounds, which add only to other elements.
    for (std::size_t i = 0; i < children.size(); ++i) {
      // The child objects belong to `to`, which is not const: filling them is well defined.
      pending.emplace_back(children[i],
                           const_cast<VEKLightXmlElement*>(to->GetChild(static_cast<int>(i))));
    }
  }
}

VEKFakeElement* VEKFakeTree(const VEKLightXmlParsedElement& source,
                            std::deque<VEKFakeElement>& store) {
  std::vector<std::pair<const VEKLightXmlParsedElement*, VEKFakeElement*>> pending;
  // The root is appended after whatever `store` already holds, so one store can serve several
  // trees. The fake elements only borrow their children, so the store must outlive any use of the
  // returned root.
  store.emplace_back();
  VEKFakeElement* root = &store.back();
  pending.emplace_back(&source, root);
  while (!pending.empty()) {
    const VEKLightXmlParsedElement* from = pending.back().first;
    VEKFakeElement* to = pending.back().second;
    pending.pop_back();
    to->tagName = from->GetTagName();
    for (int i = 0; i < from->GetAttributeCount(); ++i) {
      to->attributes.emplace_back(from->GetAttributeName(i).ToUtf8(),
                                  from->GetAttributeValue(i).ToUtf8());
    }
    // The order of the children is fixed here, when they are linked. `pending` is worked off from
    // its end, but that only changes which element is filled first, as each entry carries its own
    // target.
    for (const VEKLightXmlParsedElement* child : Children(*from)) {
      store.emplace_back(); // a deque keeps its elements where they are
      to->children.push_back(&store.back());
      pending.emplace_back(child, &store.back());
    }
  }
  return root;
}

bool VEKSameTree(const VEKLightXmlElement& written, const VEKLightXmlParsedElement& parsed) {
  std::vector<std::pair<const VEKLightXmlElement*, const VEKLightXmlParsedElement*>> pending;
  pending.emplace_back(&written, &parsed);
  while (!pending.empty()) {
    const VEKLightXmlElement* a = pending.back().first;
    const VEKLightXmlParsedElement* b = pending.back().second;
    pending.pop_back();
    // The attribute counts are compared first, so that the loop below can use one index for both
    // elements without running past either.
    if (a->GetTagName() != b->GetTagName() || a->GetAttributeCount() != b->GetAttributeCount()) {
      return false;
    }
    for (int i = 0; i < a->GetAttributeCount(); ++i) {
      if (a->GetAttributeName(i) != b->GetAttributeName(i) ||
          a->GetAttributeValue(i) != b->GetAttributeValue(i)) {
        return false;
      }
    }
    ChildPosition position = b->GetFirstChildPosition();
    // Counts the parsed children while walking them, as the parsed side is read by position and
    // the written side by index.
    int i = 0;
    for (; position != nullptr; ++i) {
      const auto* child = static_cast<const VEKLightXmlParsedElement*>(b->GetNextChild(position));
      // Catches a surplus parsed child before GetChild is asked for an index that does not exist:
      // with two written and three parsed children, the third arrives with `i` at 2 and the trees
      // differ.
      if (i >= a->GetChildCount() || child == nullptr) {
        return false;
      }
      pending.emplace_back(a->GetChild(i), child);
    }
    // Catches the opposite case: with two written children and one parsed, the walk ends with `i`
    // at 1.
    if (i != a->GetChildCount()) {
      return false;
    }
  }
  // Reached only when every pair has been compared, since the first difference returns at once.
  return true;
}
