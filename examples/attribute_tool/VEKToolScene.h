// SPDX-License-Identifier: MIT
// Scene reading: the attribute elements of a scene file one at a time, in document order,
// through the streaming reader, so that memory stays bounded by the largest attribute element
// whatever the file's size.
#ifndef VEK_TOOL_SCENE_H
#define VEK_TOOL_SCENE_H

#include "VEKLightXmlDocument.h"
#include "VEKXmlStreamReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

// Tag name of the point attributes elements that the tool writes and finds: the point element
// has no type attribute, so its tag name is all that marks it.
inline constexpr char POINT_ATTRIBUTES_TAG_S[] = "PointAttributes";

// The four kinds of attribute element.
enum class VEKAttributeKind { General, Surface, Line, Point };

// "general", "surface", "line" or "point".
const char* VEKAttributeKindName(VEKAttributeKind kind);

// The kind of `element`, by its type attribute or, for points, its tag name; false when it is
// no attribute element.
bool VEKAttributeKindOf(const VEKLightXmlElementItf& element, VEKAttributeKind& kind);

// A place in a text: 1-based line and column (the column counts characters, not bytes).
struct VEKTextPlace {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// An attribute element of a scene: its kind, where it stands, and the parsed element, borrowed
// from the reader until its next element.
struct VEKSceneElement {
  VEKAttributeKind kind = VEKAttributeKind::General;
  const VEKLightXmlParsedElement* element = nullptr;
  std::string path;   // e.g. /Scene/Object[2]/LineAttributes[1]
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

// Outcome of reading a scene.
enum class VEKSceneStatus { Loaded, Unreadable, NotXml };

// Reads the attribute elements of a scene. Paths index every element below the root among its
// same-named siblings (/Scene/Object[2]/LineAttributes[1]): when an element is reported, its
// later siblings are not read yet.
class VEKSceneReader {
public:
  VEKSceneReader() = default;
  VEKSceneReader(const VEKSceneReader&) = delete;
  VEKSceneReader& operator=(const VEKSceneReader&) = delete;

  // Opens the file at `path` ("-": standard input); Loaded, or Unreadable with a message.
  VEKSceneStatus Open(const std::string& path);
  // Reads from `file`, which stays the caller's, naming it `name` in messages.
  VEKSceneStatus OpenStream(std::FILE* file, const std::string& name);
  // Reads `text`, naming it `name` in messages.
  VEKSceneStatus OpenText(const std::string& name, std::string text);

  // The next attribute element, valid until the next call; false at the end of the scene or
  // on a failure (Status and Message tell which).
  bool Next(VEKSceneElement& element);
  // Loaded while reading and after a clean end; Unreadable or NotXml after a failure.
  VEKSceneStatus Status() const { return status_; }
  // Why the reading failed: "NAME: not well-formed XML at line L, column C: WHY", or
  // "NAME: cannot read: WHY".
  const std::string& Message() const { return message_; }
  // Where the text stopped being well-formed, and why in the reader's own words, for NotXml.
  const VEKXmlPlace& ErrorPlace() const { return errorPlace_; }
  const std::string& ErrorReason() const { return errorReason_; }
  // The name given to Open, OpenStream or OpenText.
  const std::string& Name() const { return name_; }
  // The elements passed over for their type so far, in the order met.
  const std::vector<VEKSkippedElement>& Skipped() const { return skipped_; }
  // Bytes read so far, and the whole size when known (0 otherwise).
  std::uint64_t BytesRead() const { return reader_.GetBytesRead(); }
  std::uint64_t TotalBytes() const { return reader_.GetTotalBytes(); }

private:
  static bool Select(void* context, const VEKLightXmlParsedElement& element, std::size_t depth);
  VEKSceneStatus Opened(HRESULT result);
  // Queues the attribute elements of the subtree of `chosen` (itself first, as `top` says) in
  // document order.
  void QueueSubtree(const VEKLightXmlParsedElement& chosen, VEKSceneElement top);

  VEKXmlStreamReader reader_;
  std::string name_;
  std::string text_; // the text being read by OpenText
  VEKSceneStatus status_ = VEKSceneStatus::Loaded;
  std::string message_;
  VEKXmlPlace errorPlace_;
  std::string errorReason_;
  // For each open depth: how many children of each tag name its element has had so far, the
  // path's step down to it ("/Object[2]"), and the level of the nearest name attribute at or
  // above it. Steps rather than whole paths, so that a deep nesting costs memory in its depth.
  struct Level {
    std::unordered_map<std::string, std::uint64_t> children;
    std::string step;
    std::string name;      // the element's name attribute
    std::size_t named = 0; // the nearest level with a name, or NONE_S
  };
  static constexpr std::size_t NONE_S = static_cast<std::size_t>(-1);
  // The path and the owner of the element at the deepest open level.
  std::string OpenPath() const;
  std::string OpenOwner() const;
  std::vector<Level> levels_;
  std::deque<VEKSceneElement> chosen_; // chosen at their start tags, not handed out yet
  std::vector<VEKSceneElement> queue_; // the attribute elements of the last subtree, reversed
  std::vector<VEKSkippedElement> skipped_;
};

#endif
