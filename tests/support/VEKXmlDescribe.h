// SPDX-License-Identifier: MIT
// Parsed elements as text, for comparing what two ways of reading give: one head a line
// (offset, line:column, tag and attributes), subtrees indented by depth.
#ifndef VEK_XML_DESCRIBE_H
#define VEK_XML_DESCRIBE_H

#include "VEKLightXmlDocument.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One line for an element without its children: place, name and attributes.
inline std::string VEKDescribeHead(const VEKLightXmlParsedElement& e) {
  std::string line = std::to_string(e.GetOffset()) + "@" + std::to_string(e.GetLine()) + ":" +
                     std::to_string(e.GetColumn()) + " <" + e.GetTagName().ToUtf8();
  for (int i = 0; i < e.GetAttributeCount(); ++i) {
    line += std::string(" ") + e.GetAttributeName(i).ToUtf8() + "=\"" +
            e.GetAttributeValue(i).ToUtf8() + "\"";
  }
  return line + ">";
}

// The element's subtree, one head a line, indented by depth; without recursion, so that deep
// trees cannot exhaust the stack.
inline std::string VEKDescribeSubtree(const VEKLightXmlParsedElement& root) {
  std::string out;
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
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.emplace_back(*child, depth + 1);
    }
  }
  return out;
}

#endif
