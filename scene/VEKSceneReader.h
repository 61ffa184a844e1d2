// SPDX-License-Identifier: MIT
// Scene reading: the attribute elements of a scene one at a time, in document order, through the
// stream reader, so that memory stays bounded by the largest attribute element and the open
// ancestors whatever the scene's size.
#ifndef VEK_SCENE_READER_H
#define VEK_SCENE_READER_H

#include "VEKLightXmlDocument.h"
#include "VEKSceneExport.h"
#include "VEKSceneKind.h"
#include "VEKXmlStreamReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// An attribute element of a scene. `element` is borrowed from the reader until its next call
// of Next. The texts are assigned in place, so that a caller that passes the same object to
// every call of Next makes no allocation once they have grown to size.
struct VEKSceneElement {
  VEKAttributeKind kind = VEKAttributeKind::General; // its kind
  const VEKLightXmlParsedElement* element = nullptr; // the element with its subtree
  // The start tag's '<': offset (in the text as UTF-8), line and column. For an element from
  // an entity's replacement text, the offset is that of the reference's '&'.
  VEKXmlPlace place;
  // The offset just past the element (its end tag or "/>"); for an element from an entity's
  // replacement text, just past the reference. For an attribute element inside another, the
  // end of the outermost one.
  std::uint64_t end = 0;
  // The name attribute of the element or of its nearest ancestor that has one; empty if none.
  std::string owner;
  // How many steps of the path lead to the owner, the owner's own step included (the root is
  // the first step); 0 without an owner. Set whether or not paths are built.
  std::size_t ownerSteps = 0;
  // e.g. /Scene/Object[2]/LineAttributes[1]: every element below the root indexed among its
  // same-named siblings. Empty unless paths are asked for (SetPaths).
  std::string path;
  // True for an attribute element inside another attribute element.
  bool nested = false;
};

// An element passed over because its type names no attribute type (or its tag name is the
// point tag in another letter case), and why.
struct VEKSkippedElement {
  std::string path;  // empty unless paths are asked for
  VEKXmlPlace place; // of its start tag's '<'
  std::string why;   // the reason, with "did you mean" where it applies
};

// Outcome of reading a scene.
enum class VEKSceneStatus { Loaded, Unreadable, NotXml };

// Reads the attribute elements of a scene. Allocation failure throws std::bad_alloc.
class VEKSCENE_API VEKSceneReader {
public:
  VEKSceneReader();
  ~VEKSceneReader();
  VEKSceneReader(const VEKSceneReader&) = delete;
  VEKSceneReader& operator=(const VEKSceneReader&) = delete;

  // Opens the file at `path` ("-": standard input); Loaded, or Unreadable with a message. A
  // gzip-compressed file (one that starts with the bytes 1F 8B) is refused as NotXml by the
  // first Next, with a message that says to decompress it.
  VEKSceneStatus Open(const std::string& path);
  // Reads from `file`, which stays the caller's, naming it `name` in messages.
  VEKSceneStatus OpenStream(std::FILE* file, const std::string& name);
  // Reads a copy of `text`, naming it `name` in messages.
  VEKSceneStatus OpenText(const std::string& name, std::string text);

  // Builds each element's path (true) or leaves it empty (false, the default: a path costs a
  // tenth of the reading); set before reading.
  void SetPaths(bool wanted) { paths_ = wanted; }
  // Gives each element its owner's name (true, the default) or leaves it empty (false), for a
  // caller that does not use it: a copy for each element of a long name under which many
  // elements stand costs the name's length every time.
  void SetOwners(bool wanted) { owners_ = wanted; }
  // Reads `size` bytes of the source at a time (the stream reader's chunk, at least 1).
  void SetChunkSize(std::size_t size) { reader_.SetChunkSize(size); }
  // A function that SetTicker calls now and then while Next reads.
  using Ticker = void (*)(void* context);
  // Calls `ticker(context)` every few thousand start tags while Next reads, so that a caller
  // can show progress (BytesRead) through a long stretch without attribute elements; null for
  // none, the default.
  void SetTicker(Ticker ticker, void* context) {
    ticker_ = ticker;
    tickerContext_ = context;
  }

  // The next attribute element, valid until the next call; false at the end of the scene or
  // on a failure (Status and Message tell which).
  bool Next(VEKSceneElement& element);
  // Loaded while reading and after a clean end; Unreadable or NotXml after a failure.
  VEKSceneStatus Status() const { return status_; }
  // Why the reading failed: "NAME: not well-formed XML at line L, column C: WHY",
  // "NAME: gzip-compressed, not XML text: ..." or "NAME: cannot read: WHY".
  const std::string& Message() const { return message_; }
  // Where the text stopped being well-formed, and why in the reader's own words, for NotXml.
  const VEKXmlPlace& ErrorPlace() const { return errorPlace_; }
  const std::string& ErrorReason() const { return errorReason_; }
  // The kind of the failure when Status is not Loaded: SOURCE when the file cannot be opened or
  // read, ENCODING for a compressed file, else the XML reader's; NONE while the read goes well.
  VEKXmlError ErrorCode() const { return errorCode_; }
  // The entity references read past unexpanded so far (a document that is not standalone may
  // declare them where the reader does not read): the first VEKXmlSkippedEntity::MAX_KEPT_S,
  // and how many in all.
  const std::vector<VEKXmlSkippedEntity>& SkippedEntities() const { return skippedEntities_; }
  std::uint64_t SkippedEntityCount() const { return skippedEntityCount_; }
  // The name given to Open, OpenStream or OpenText.
  const std::string& Name() const { return name_; }
  // The elements passed over for their type since the previous call of Next, in the order met:
  // those before and inside the element Next gave, or at the end those after the last one; the
  // first MAX_SKIPPED_KEPT_S of them (SkippedCount counts all), none while a skip handler is set.
  const std::vector<VEKSkippedElement>& Skipped() const { return skipped_; }
  static constexpr std::size_t MAX_SKIPPED_KEPT_S = 1024;
  // A function that takes each element passed over for its type as it is met.
  using SkipHandler = void (*)(void* context, VEKSkippedElement& element);
  // Hands each element passed over for its type to `handler(context, element)` as it is met,
  // instead of keeping it for Skipped(), so that a caller may keep any number of them in its
  // own way; null restores the list, the default.
  void SetSkipHandler(SkipHandler handler, void* context) {
    skipHandler_ = handler;
    skipContext_ = context;
  }
  // How many elements were passed over for their type in all so far.
  std::uint64_t SkippedCount() const { return skippedCount_; }
  // Bytes read so far, and the whole size when known (0 otherwise).
  std::uint64_t BytesRead() const { return reader_.GetBytesRead(); }
  std::uint64_t TotalBytes() const { return reader_.GetTotalBytes(); }
  // True when the source is transcoded as it is read (UTF-16, ISO-8859-1), so that places
  // count bytes of its UTF-8 form.
  bool Transcoded() const { return reader_.IsTranscoded(); }

private:
  // One open element: its step in a path, how many children of each tag name it has had so
  // far, and its name attribute. Levels are kept when they close, so that their texts keep
  // their room.
  struct CountIndex;
  struct Level {
    const VEKUnicodeString* tag = nullptr; // the element's tag name, the reader's own text
    std::uint64_t index = 0;               // among its same-named siblings, from 1; 0 for the root
    // How many children of one tag name the element has had.
    struct Count {
      const VEKUnicodeString* tag; // a child's tag name
      std::uint64_t count;         // how many children of that name so far
    };
    std::vector<Count> counts;
    std::size_t countsUsed = 0;
    // Past a few kinds of child, where each count is by name: a list alone would be searched
    // whole for every child of an element with many kinds.
    std::unique_ptr<CountIndex> byTag;
    std::string name;      // the element's name attribute
    std::size_t named = 0; // the nearest level with a name, or NONE_S
  };
  // An attribute element found inside the subtree of the one handed out.
  struct Queued {
    VEKAttributeKind kind;
    const VEKLightXmlParsedElement* element;
    VEKXmlPlace place;
    std::string owner;
    std::size_t ownerSteps;
    std::string path;
  };
  static constexpr std::size_t NONE_S = static_cast<std::size_t>(-1);

  VEKSCENE_LOCAL static bool Select(void* context, const VEKLightXmlParsedElement& element,
                                    std::size_t depth);
  VEKSCENE_LOCAL VEKSceneStatus Opened(HRESULT result);
  // Opens `level` (at depth `depth` of `levels`, which holds `depth` open levels before it)
  // for `element`: its step, its index among its siblings and its owner.
  VEKSCENE_LOCAL static void OpenLevel(std::vector<Level>& levels, std::size_t depth,
                                       const VEKLightXmlParsedElement& element, bool paths);
  VEKSCENE_LOCAL static void AppendPath(const std::vector<Level>& levels, std::size_t count,
                                        std::string& path);
  VEKSCENE_LOCAL static const std::string* OwnerOf(const std::vector<Level>& levels,
                                                   std::size_t count);
  VEKSCENE_LOCAL static std::size_t OwnerStepsOf(const std::vector<Level>& levels,
                                                 std::size_t count);
  VEKSCENE_LOCAL void Skip(const VEKLightXmlParsedElement& element, std::string& why,
                           const std::vector<Level>& levels, std::size_t count);
  // Finds the attribute elements and the skipped elements inside `chosen`, in document order.
  // The next element below the walk's top in document order (frames_ then ends with it); null
  // once the walk is done.
  VEKSCENE_LOCAL const VEKLightXmlParsedElement* NextInWalk();
  VEKSCENE_LOCAL bool HoldsAny(const VEKLightXmlParsedElement& chosen);
  VEKSCENE_LOCAL void WalkSubtree(const VEKLightXmlParsedElement& chosen);
  // Forgets the counts of `level`'s children, for an element newly at that level.
  VEKSCENE_LOCAL static void ForgetCounts(Level& level);
  // The count of `parent`'s children named `tag`, made when there is none (NewCount).
  VEKSCENE_LOCAL static Level::Count& CountOf(Level& parent, const VEKUnicodeString& tag);
  VEKSCENE_LOCAL static Level::Count& NewCount(Level& parent, const VEKUnicodeString& tag);
  static constexpr std::size_t LISTED_COUNTS_S = 16;
  VEKSCENE_LOCAL void Fail();

  VEKXmlStreamReader reader_;
  std::string name_;
  std::string text_; // the text being read by OpenText
  bool paths_ = false;
  bool owners_ = true;
  VEKSceneStatus status_ = VEKSceneStatus::Loaded;
  std::string message_;
  VEKXmlPlace errorPlace_;
  std::string errorReason_;
  VEKXmlError errorCode_ = VEKXmlError::NONE;
  std::vector<Level> levels_; // the open elements outside the one handed out, the root first
  std::size_t depth_ = 0;     // how many of levels_ are open
  bool chosen_ = false;       // the last start tag seen was chosen
  VEKAttributeKind chosenKind_ = VEKAttributeKind::General;
  std::vector<Level> inner_; // the walk inside a chosen element
  struct Frame {
    const VEKLightXmlParsedElement* element;
    ChildPosition next;
  };
  std::vector<Frame> frames_;
  std::vector<Queued> queue_; // reversed: the next one last
  std::uint64_t chosenEnd_ = 0;
  std::vector<VEKSkippedElement> skipped_;
  std::uint64_t skippedCount_ = 0;
  std::vector<VEKXmlSkippedEntity> skippedEntities_;
  std::uint64_t skippedEntityCount_ = 0;
  std::string why_;
  bool compressed_ = false; // the source starts with gzip's two bytes
  Ticker ticker_ = nullptr;
  SkipHandler skipHandler_ = nullptr;
  void* skipContext_ = nullptr;
  void* tickerContext_ = nullptr;
  std::size_t untilTick_ = 0; // start tags before the next tick
};

#endif
