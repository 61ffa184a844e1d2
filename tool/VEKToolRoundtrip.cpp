// SPDX-License-Identifier: MIT
#include "VEKToolRoundtrip.h"

#include "VEKOrvoBaseServices.h"

#include <algorithm>
#include <utility>

namespace {

// An element reduced to what the comparison looks at.
struct Node {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Node> children;
};

// A written element is at most two levels deep (an element and its colour child), and the
// comparison goes no deeper than the shallower of the two trees, so three levels of the parsed
// element are all it can look at; going no further keeps a deep subtree off the stack.
constexpr int COMPARED_LEVELS_S = 3;

Node FromParsed(const VEKLightXmlParsedElement& element, int levels = COMPARED_LEVELS_S) {
  Node node{element.GetTagName().ToUtf8(), {}, {}};
  if (levels == 1) {
    return node;
  }
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    node.attributes.emplace_back(element.GetAttributeName(i).ToUtf8(),
                                 element.GetAttributeValue(i).ToUtf8());
  }
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    if (const auto* child =
            dynamic_cast<const VEKLightXmlParsedElement*>(element.GetNextChild(position))) {
      node.children.push_back(FromParsed(*child, levels - 1));
    }
  }
  return node;
}

Node FromWritten(const VEKLightXmlElement& element) {
  Node node{element.GetTagName().ToUtf8(), {}, {}};
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    node.attributes.emplace_back(element.GetAttributeName(i).ToUtf8(),
                                 element.GetAttributeValue(i).ToUtf8());
  }
  for (int i = 0; i < element.GetChildCount(); ++i) {
    node.children.push_back(FromWritten(*element.GetChild(i)));
  }
  return node;
}

const std::string* Find(const Node& node, const std::string& name) {
  for (const auto& attribute : node.attributes) {
    if (attribute.first == name) {
      return &attribute.second;
    }
  }
  return nullptr;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Appends the differences between `before` and `after`, each led by `where` (the child's
// place, empty for the element itself).
void Compare(const Node& before, const Node& after, const std::string& where,
             std::vector<std::string>& changes) {
  const std::string lead = where.empty() ? "" : where + ": ";
  if (before.tag != after.tag) {
    changes.push_back(lead + "tag name " + Quoted(before.tag) + " became " + Quoted(after.tag));
  }
  for (const auto& attribute : before.attributes) {
    const std::string* value = Find(after, attribute.first);
    if (value == nullptr) {
      changes.push_back(lead + attribute.first + "=" + Quoted(attribute.second) + " dropped");
    } else if (*value != attribute.second) {
      changes.push_back(lead + attribute.first + " " + Quoted(attribute.second) + " became " +
                        Quoted(*value));
    }
  }
  for (const auto& attribute : after.attributes) {
    if (Find(before, attribute.first) == nullptr) {
      changes.push_back(lead + attribute.first + "=" + Quoted(attribute.second) + " added");
    }
  }
  const std::size_t common = std::min(before.children.size(), after.children.size());
  for (std::size_t i = 0; i < common; ++i) {
    Compare(before.children[i], after.children[i], lead + "child " + before.children[i].tag,
            changes);
  }
  for (std::size_t i = common; i < before.children.size(); ++i) {
    changes.push_back(lead + "child " + before.children[i].tag + " dropped");
  }
  for (std::size_t i = common; i < after.children.size(); ++i) {
    changes.push_back(lead + "child " + after.children[i].tag + " added");
  }
}

} // namespace

VEKRoundtrip VEKRoundtripElement(const VEKSceneElement& element, const VEKReadout& readout) {
  VEKRoundtrip roundtrip;
  VEKVisPropertiesValues record = readout.record;
  roundtrip.result =
      VEKWriteAttributes(element.kind, record, element.element->GetTagName(), roundtrip.written);
  if (roundtrip.written.GetTagName().GetLengthInChar() == 0) {
    roundtrip.changes.push_back("the writer wrote nothing (" + VEKResultName(roundtrip.result) +
                                "): the record holds nothing it writes");
    return roundtrip;
  }
  Compare(FromParsed(*element.element), FromWritten(roundtrip.written), "", roundtrip.changes);
  return roundtrip;
}
