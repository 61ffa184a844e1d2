// SPDX-License-Identifier: MIT
#include "VEKToolScene.h"

#include "VEKOrvoLightServices.h"
#include "VEKToolWarnings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace {

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The kind of `element`, by its type attribute or, for points, its tag name; false when it is
// no attribute element.
bool KindOf(const VEKLightXmlParsedElement& element, VEKAttributeKind& kind) {
  const VEKUnicodeString& type = element.GetAttribute(XSI_TYPE_S);
  if (type == GENERAL_ATTRIBUTES_TYPE_S) {
    kind = VEKAttributeKind::General;
  } else if (type == SURFACE_ATTRIBUTES_TYPE_S) {
    kind = VEKAttributeKind::Surface;
  } else if (type == LINE_ATTRIBUTES_TYPE_S) {
    kind = VEKAttributeKind::Line;
  } else if (element.GetTagName() == VEKUnicodeString(POINT_ATTRIBUTES_TAG_S)) {
    kind = VEKAttributeKind::Point;
  } else {
    return false;
  }
  return true;
}

const VEKLightXmlParsedElement* AsParsed(VEKLightXmlElementItf* element) {
  return dynamic_cast<const VEKLightXmlParsedElement*>(element);
}

// Walks the tree in document order, without recursion, recording the attribute elements.
void FindElements(VEKScene& scene) {
  struct Pending {
    const VEKLightXmlParsedElement* element;
    std::string path;
    std::string owner;
  };
  const VEKLightXmlParsedElement* root = scene.document.GetRoot();
  std::vector<Pending> pending{{root, std::string("/") + root->GetTagName().ToUtf8(), ""}};
  while (!pending.empty()) {
    Pending current = std::move(pending.back());
    pending.pop_back();
    const VEKUnicodeString& name = current.element->GetAttribute(VEKUnicodeString("name"));
    if (name.GetSizeInBytes() != 0) {
      current.owner = name.ToUtf8();
    }
    std::size_t offset = current.element->GetOffset();
    if (offset > 0 && scene.text[offset - 1] == '<') {
      --offset;
    }
    VEKAttributeKind kind;
    std::string why;
    if (KindOf(*current.element, kind)) {
      scene.elements.push_back({kind, current.element, current.path,
                                VEKPlaceOfOffset(scene.text, offset), current.owner});
    } else if (VEKSkippedForType(*current.element, why)) {
      scene.skipped.push_back({current.path, VEKPlaceOfOffset(scene.text, offset), why});
    }
    // Children: count same-named siblings first, so that [n] appears only where it is needed.
    std::vector<const VEKLightXmlParsedElement*> children;
    std::map<std::string, int> counts;
    ChildPosition position = current.element->GetFirstChildPosition();
    while (position != nullptr) {
      if (const VEKLightXmlParsedElement* child =
              AsParsed(current.element->GetNextChild(position))) {
        children.push_back(child);
        ++counts[child->GetTagName().ToUtf8()];
      }
    }
    std::map<std::string, int> seen;
    std::vector<Pending> next;
    for (const VEKLightXmlParsedElement* child : children) {
      const std::string tag = child->GetTagName().ToUtf8();
      std::string path = current.path + "/" + tag;
      const int index = ++seen[tag];
      if (counts[tag] > 1) {
        path += "[" + std::to_string(index) + "]";
      }
      next.push_back({child, std::move(path), current.owner});
    }
    pending.insert(pending.end(), std::make_move_iterator(next.rbegin()),
                   std::make_move_iterator(next.rend()));
  }
}

} // namespace

const char* VEKAttributeKindName(VEKAttributeKind kind) {
  switch (kind) {
  case VEKAttributeKind::General:
    return "general";
  case VEKAttributeKind::Surface:
    return "surface";
  case VEKAttributeKind::Line:
    return "line";
  case VEKAttributeKind::Point:
    return "point";
  }
  return "unknown";
}

VEKTextPlace VEKPlaceOfOffset(const std::string& text, std::size_t offset) {
  VEKTextPlace place;
  const std::size_t end = offset < text.size() ? offset : text.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++place.line;
      place.column = 1;
    } else if (!IsContinuationByte(text[i])) {
      ++place.column;
    }
  }
  return place;
}

VEKSceneStatus VEKParseScene(const std::string& name, std::string text, VEKScene& scene,
                             std::string& message) {
  scene.name = name;
  scene.text = std::move(text);
  scene.elements.clear();
  scene.skipped.clear();
  if (FAILED(scene.document.Parse(scene.text.data(), scene.text.size()))) {
    const VEKTextPlace place = VEKPlaceOfOffset(scene.text, scene.document.GetErrorOffset());
    scene.errorPlace = place;
    message = name + ": not well-formed XML at line " + std::to_string(place.line) + ", column " +
              std::to_string(place.column) + ": " + scene.document.GetErrorMessage().ToUtf8();
    return VEKSceneStatus::NotXml;
  }
  FindElements(scene);
  return VEKSceneStatus::Loaded;
}

VEKSceneStatus VEKLoadScene(const std::string& path, VEKScene& scene, std::string& message) {
  const bool standardInput = path == "-";
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    message = path + ": cannot open: " + std::strerror(errno);
    return VEKSceneStatus::Unreadable;
  }
  std::string text;
  char buffer[65536];
  std::size_t size = 0;
  while ((size = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, size);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  if (!standardInput) {
    std::fclose(file);
  }
  if (failed) {
    message = path + ": cannot read: " + std::strerror(error);
    return VEKSceneStatus::Unreadable;
  }
  return VEKParseScene(path, std::move(text), scene, message);
}
