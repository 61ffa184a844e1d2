// SPDX-License-Identifier: MIT
#include "VEKDescribe.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Tag name and attributes, without children.
template <typename Element> std::string Head(const Element& element) {
  std::string out = element.GetTagName().ToUtf8();
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    out += std::string(" ") + element.GetAttributeName(i).ToUtf8() + "=" +
           element.GetAttributeValue(i).ToUtf8();
  }
  return out;
}

// The one-line form, walked with a stack of open elements instead of recursion.
template <typename Element> std::string Describe(const Element& root) {
  struct Open {
    const Element* element;
    ChildPosition next;
  };
  // The root's head is written before the loop, so each stack entry stands for an element whose
  // head is already in `out` and whose children are still to come.
  std::string out = Head(root);
  std::vector<Open> open{{&root, root.GetFirstChildPosition()}};
  while (!open.empty()) {
    // `top` refers into the vector, so it must not be used after the pop_back or push_back below.
    Open& top = open.back();
    if (top.next == nullptr) {
      // Asks once more with a null position, which should give no child. The copy `end` is used
      // because GetNextChild takes the position by reference.
      ChildPosition end = nullptr;
      if (top.element->GetNextChild(end) != nullptr) {
        out += " {past the end}";
      }
      open.pop_back();
      // The root was written without an opening brace, so emptying the stack adds no closing one.
      // A root A holding B, which holds C, gives `A {B {C}}`.
      out += open.empty() ? "" : "}";
      continue;
    }
    // The call also moves `top.next` on to the following sibling, which lets the loop resume at
    // the right place once this child's subtree is finished.
    const auto* child = static_cast<const Element*>(top.element->GetNextChild(top.next));
    // A null child is shown but not entered. The position has already moved, so its later siblings
    // still follow.
    if (child == nullptr) {
      out += " {null}";
      continue;
    }
    out += " {" + Head(*child);
    open.push_back({child, child->GetFirstChildPosition()});
  }
  return out;
}

} // namespace

std::string VEKDescribe(const VEKLightXmlElement& element) {
  return Describe(element);
}

std::string VEKDescribe(const VEKLightXmlParsedElement& element) {
  return Describe(element);
}

std::string VEKDescribeHead(const VEKLightXmlParsedElement& e) {
  std::string line = std::to_string(e.GetOffset()) + "@" + std::to_string(e.GetLine()) + ":" +
                     std::to_string(e.GetColumn()) + " <" + e.GetTagName().ToUtf8();
  for (int i = 0; i < e.GetAttributeCount(); ++i) {
    line += std::string(" ") + e.GetAttributeName(i).ToUtf8() + "=\"" +
            e.GetAttributeValue(i).ToUtf8() + "\"";
  }
  return line + ">";
}

std::string VEKDescribeSubtree(const VEKLightXmlParsedElement& root) {
  std::string out;
  // Each entry pairs an element with its depth, which becomes the number of leading spaces: 0 for
  // the root, 1 for its children.
  std::vector<std::pair<const VEKLightXmlParsedElement*, std::size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    const VEKLightXmlParsedElement* e = pending.back().first;
    const std::size_t depth = pending.back().second;
    pending.pop_back();
    out += std::string(depth, ' ') + VEKDescribeHead(*e) + "\n";
    std::vector<const VEKLightXmlParsedElement*> children;
    ChildPosition position = e->GetFirstChildPosition();
    while (position != nullptr) {
      children.push_back(static_cast<const VEKLightXmlParsedElement*>(e->GetNextChild(position)));
    }
    // The stack hands out its last entry first, so the children are pushed in reverse. With
    // children a and b, b goes in before a, and a with its whole subtree is written before b.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.emplace_back(*child, depth + 1);
    }
  }
  return out;
}
