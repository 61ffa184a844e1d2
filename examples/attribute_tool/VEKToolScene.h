// SPDX-License-Identifier: MIT
// Scene scanning: reads a scene file, parses it and finds its attribute elements in document
// order.
#ifndef VEK_TOOL_SCENE_H
#define VEK_TOOL_SCENE_H

#include "VEKLightXmlDocument.h"

#include <cstddef>
#include <string>
#include <vector>

// Tag name of the point attributes elements that the tool writes and finds: the point element
// has no type attribute, so its tag name is all that marks it.
inline constexpr char POINT_ATTRIBUTES_TAG_S[] = "PointAttributes";

// The four kinds of attribute element.
enum class VEKAttributeKind { General, Surface, Line, Point };

// "general", "surface", "line" or "point".
const char* VEKAttributeKindName(VEKAttributeKind kind);

// A place in a text: 1-based line and column (the column counts characters, not bytes).
struct VEKTextPlace {
  int line = 1;
  int column = 1;
};

// The place of byte `offset` of `text`; an offset past the end gives the place after the text.
VEKTextPlace VEKPlaceOfOffset(const std::string& text, std::size_t offset);

// An attribute element of a scene: its kind, where it stands, and the parsed element, borrowed
// from the scene's document.
struct VEKSceneElement {
  VEKAttributeKind kind = VEKAttributeKind::General;
  const VEKLightXmlParsedElement* element = nullptr;
  std::string path;   // e.g. /Scene/Object[2]/LineAttributes; [n] only among same-named siblings
  VEKTextPlace place; // of the start tag's '<'
  std::string owner;  // the name attribute of the element or its nearest ancestor that has one
};

// An element passed over because its type names no attribute type (or its tag name is the
// point tag in another letter case), and why.
struct VEKSkippedElement {
  std::string path;
  VEKTextPlace place;
  std::string why;
};

// A parsed scene file and its attribute elements. Not copyable: the elements point into the
// document.
struct VEKScene {
  VEKScene() = default;
  VEKScene(const VEKScene&) = delete;
  VEKScene& operator=(const VEKScene&) = delete;

  std::string name; // the file name as given, used in messages
  std::string text;
  VEKLightXmlDocument document;
  std::vector<VEKSceneElement> elements;
  std::vector<VEKSkippedElement> skipped;
  VEKTextPlace errorPlace; // where parsing failed, for NotXml
};

// Outcome of loading a scene.
enum class VEKSceneStatus { Loaded, Unreadable, NotXml };

// Reads the file `path` ("-": standard input) and parses it into `scene`. Unreadable: the file
// cannot be opened or read; NotXml: it is not one well-formed element tree. Either way `message`
// says why (and for NotXml where: "line L, column C").
VEKSceneStatus VEKLoadScene(const std::string& path, VEKScene& scene, std::string& message);

// Parses `text` into `scene`, naming it `name`; NotXml with a message as above.
VEKSceneStatus VEKParseScene(const std::string& name, std::string text, VEKScene& scene,
                             std::string& message);

#endif
