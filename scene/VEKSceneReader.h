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
#include <string_view>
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
  // How many steps lead from the root to the owner, the owner's own step included (the root is
  // the first step), counted in the whole path before any shortening; 0 without an owner. Set
  // whether or not paths are built.
  std::size_t ownerSteps = 0;
  // e.g. /Scene/Object[2]/LineAttributes[1]: every element below the root indexed among its
  // same-named siblings. Empty unless paths are asked for (SetPaths). A path of more than
  // VEKSceneReader::MAX_PATH_STEPS_S steps is shortened to that many: its first
  // PATH_HEAD_STEPS_S steps, the step "...N" for the N steps left out, and its last
  // PATH_TAIL_STEPS_S steps (/Scene/Object[1]/.../...9936/Object[1]/LineAttributes[1]), so that
  // the paths of a deep scene cost in proportion to it. No tag name starts with '.', so that the
  // step never reads as an element's; a shortened path may stand for several elements.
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
//
// Memory beyond the stream reader's, for each open element (tests/robustness/hostile_input_test
// measures it): 24 bytes, 32 more for each tag name among its children so far when paths are
// built (and the name's bytes past 23), and for one with a name attribute 16 more and about twice
// the name's bytes (its text kept with the other open elements' names, in one string that grows by
// doubling). Elements inside a chosen one, walked for the attribute elements within, are open
// levels alike. Beside those, when paths are built, the steps of the first MAX_PATH_STEPS_S open
// levels formatted once for the paths below them: the bytes of one path.
class VEKSCENE_API VEKSceneReader {
public:
  // The most steps a path has, and of them the first and the last kept of a longer one.
  static constexpr std::size_t MAX_PATH_STEPS_S = 64;
  static constexpr std::size_t PATH_HEAD_STEPS_S = 32;
  static constexpr std::size_t PATH_TAIL_STEPS_S = MAX_PATH_STEPS_S - PATH_HEAD_STEPS_S - 1;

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
  // How many steps of paths have been formatted since the reading began. A step of an open level
  // is formatted once for every path below it, up to the bound of a path's steps, so that this
  // grows by the steps of each path that its element's siblings and ancestors did not have.
  std::uint64_t PathStepsFormatted() const { return stepsFormatted_; }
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
  // One open element: its step in a path, and where the counts of its children by tag name end
  // in counts_ (they start where its parent's end: a level gains a kind of child only while
  // every level below it is closed, so that the open levels' counts lie end to end). Levels
  // are kept when they close, and overwritten by the next element at their depth.
  struct Level {
    const VEKUnicodeString* tag = nullptr; // the element's tag name, the reader's own text
    std::uint64_t index = 0;               // among its same-named siblings, from 1; 0 for the root
    std::size_t countsEnd = 0;
  };
  // How many children of one tag name an open element has had. The name is a copy: the stream
  // reader may forget a name once no open element holds it.
  struct Count {
    VEKUnicodeString tag;    // a child's tag name
    std::uint64_t count = 0; // how many children of that name so far
  };
  // Items in blocks that never move, so that a deep scene costs each level its own bytes and no
  // copy of the others when it grows; an item is found by a shift and a mask.
  template <typename T> class Blocks {
  public:
    T& operator[](std::size_t i) const { return blocks_[i / BLOCK_S][i % BLOCK_S]; }
    // How many items there is room for; Grow adds a block.
    std::size_t Room() const { return blocks_.size() * BLOCK_S; }
    void Grow() { blocks_.push_back(std::make_unique<T[]>(BLOCK_S)); }

  private:
    static constexpr std::size_t BLOCK_S = 64;
    std::vector<std::unique_ptr<T[]>> blocks_;
  };
  // Past a few kinds of child, the counts of an open element found by name: a list alone
  // would be searched whole for every child of an element with many kinds.
  struct CountIndex;
  // An open element with a name attribute: its depth and where its name ends in names_ (it
  // starts where the one before it ends).
  struct Named {
    std::size_t depth;
    std::size_t nameEnd;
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

  VEKSCENE_LOCAL static bool Select(void* context, const VEKLightXmlParsedElement& element,
                                    std::size_t depth);
  VEKSCENE_LOCAL VEKSceneStatus Opened(HRESULT result);
  // Opens the level at `depth` (every level at that depth or deeper closes) for `element`, whose
  // name attribute is `name` (empty for none): its step, its index among its siblings and its
  // name.
  VEKSCENE_LOCAL void OpenLevel(std::size_t depth, const VEKUnicodeString& name,
                                const VEKLightXmlParsedElement& element);
  // The path of the element whose level is the last of `count` open ones: the steps of its
  // levels from prefix_, those not there yet formatted into it first.
  VEKSCENE_LOCAL void AppendPath(std::size_t count, std::string& path);
  // A path of more than MAX_PATH_STEPS_S steps, its head from prefix_.
  VEKSCENE_LOCAL void AppendLongPath(std::size_t count, std::string& path);
  // Formats the steps of the levels from validSteps_ to `count` into prefix_.
  VEKSCENE_LOCAL void FormatSteps(std::size_t count);
  // Writes the step of level `i` at `p`, which has room for its tag and 23 bytes more.
  VEKSCENE_LOCAL char* WriteStep(char* p, std::size_t i) const;
  // The owner's name and steps of that element (empty and 0 without one).
  VEKSCENE_LOCAL std::string_view Owner() const;
  VEKSCENE_LOCAL std::size_t OwnerSteps() const;
  VEKSCENE_LOCAL void Skip(const VEKLightXmlParsedElement& element, std::string& why,
                           std::size_t count);
  // Finds the attribute elements and the skipped elements inside `chosen`, in document order.
  // The next element below the walk's top in document order (frames_ then ends with it); null
  // once the walk is done.
  VEKSCENE_LOCAL const VEKLightXmlParsedElement* NextInWalk();
  // True when `element` is an attribute element or one skipped for its type.
  VEKSCENE_LOCAL bool Matters(const VEKLightXmlParsedElement& element);
  VEKSCENE_LOCAL bool HoldsAny(const VEKLightXmlParsedElement& chosen);
  VEKSCENE_LOCAL void WalkSubtree(const VEKLightXmlParsedElement& chosen);
  // The count of the children named `tag` of the open level `parent` (`level`, whose counts
  // start at `from`), made when there is none.
  VEKSCENE_LOCAL Count& CountOf(std::size_t parent, Level& level, std::size_t from,
                                const VEKUnicodeString& tag);
  VEKSCENE_LOCAL Count& NewCount(std::size_t parent, Level& level, std::size_t from,
                                 const VEKUnicodeString& tag);
  // Puts the count at `at` into the table of the level `parent`, whose counts start at `from`,
  // once they are too many for a list (the table made with every count so far).
  VEKSCENE_LOCAL void IndexCount(std::size_t parent, std::size_t from, std::size_t at);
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
  // The open elements, the root first: those outside the one handed out, then while a chosen
  // element's subtree is walked those inside it.
  Blocks<Level> levels_;
  Blocks<Count> counts_; // the open levels' counts, end to end; past the last level's, room
  std::vector<CountIndex> indexes_; // of the open levels with many kinds, the deepest last
  std::size_t indexesUsed_ = 0;     // how many of indexes_ are open; the rest keep their room
  std::vector<Named> named_;        // the open levels with a name, the deepest last
  std::string names_;               // their names, end to end
  std::size_t depth_ = 0;           // how many levels are open outside the one handed out
  // The steps of the first validSteps_ open levels, formatted: step i ends at stepEnds_[i].
  // Opening a level makes the steps from its own on stale; past them prefix_ is room.
  std::string prefix_;
  std::size_t stepEnds_[MAX_PATH_STEPS_S] = {};
  std::size_t validSteps_ = 0;
  std::uint64_t stepsFormatted_ = 0;
  bool chosen_ = false; // the last start tag seen was chosen
  VEKAttributeKind chosenKind_ = VEKAttributeKind::General;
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
