// SPDX-License-Identifier: MIT
// Scene editing: a scene copied byte for byte, with only the attribute elements whose record a
// callback changed written anew in their place, in memory bounded as the scene reader's is.
#ifndef VEK_SCENE_EDITOR_H
#define VEK_SCENE_EDITOR_H

#include "VEKLightXmlElement.h"
#include "VEKSceneExport.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKVisPropertiesValues.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Outcome of an edit: Done, or why it stopped (the output is then incomplete).
enum class VEKSceneEditStatus {
  Done,        // every element read and the whole output written
  Unreadable,  // the source cannot be opened or read
  NotXml,      // the source is not well-formed XML
  NotEditable, // an element whose record changed cannot be rewritten in place
  Unwritable   // the output cannot be written
};

// What an edit did: its status, a message for any status but Done ("NAME: ..."), the place of
// the fault (NotXml: where the text stopped being well-formed; NotEditable: the element's '<'),
// the attribute elements read and those rewritten.
struct VEKSceneEditOutcome {
  VEKSceneEditStatus status = VEKSceneEditStatus::Done; // Done, or why it stopped
  std::string message;                                  // why, for any status but Done
  VEKXmlPlace place;                                    // where, for NotXml and NotEditable
  VEKXmlError error = VEKXmlError::NONE;                // the reader's kind of failure, for NotXml
  std::uint64_t elements = 0;                           // attribute elements read
  std::uint64_t changed = 0;                            // attribute elements written anew
  // Bytes copied from file to file by the kernel rather than through a buffer (a file edited
  // into a file); the rest went through the editor's buffer.
  std::uint64_t directBytes = 0;
};

// Edits scenes. Every byte outside a rewritten element is copied as read, so that an edit that
// changes nothing gives its input back exactly. A rewritten element keeps its tag name, its
// attributes and children that no converter of its kind owns, its comments and its blanks; the
// owned attributes and its first colour child come from the writer of its kind. An element
// whose writer writes nothing keeps its type attribute. Allocation failure throws
// std::bad_alloc.
class VEKSCENE_API VEKSceneEditor {
public:
  // Called for each attribute element, in document order, with what its reader set and a copy
  // of the record it read: a change to `record` has the element written anew from it.
  using Callback =
      std::function<void(const VEKSceneElement&, const VEKReadout&, VEKVisPropertiesValues&)>;
  // Told of each element that is written anew, before its text is written out.
  using Observer = std::function<void(const VEKSceneElement&, const VEKReadout& before,
                                      const VEKVisPropertiesValues& after)>;

  VEKSceneEditor();
  ~VEKSceneEditor();
  VEKSceneEditor(const VEKSceneEditor&) = delete;
  VEKSceneEditor& operator=(const VEKSceneEditor&) = delete;

  // Reads and copies `size` bytes at a time (at least 1; 64 KiB unless set).
  void SetChunkSize(std::size_t size) { chunkSize_ = size == 0 ? 1 : size; }
  // Gives the elements handed to the callback their paths (true, the default) or not, which
  // reads faster; a refusal then names the element by its line and column alone.
  void SetPaths(bool wanted) { reader_.SetPaths(wanted); }

  // Edits the file at `path` into `out` (null: a dry run that writes nothing); the file is
  // opened twice, once for the reader and once for the copy (Unreadable unless a regular file).
  VEKSceneEditOutcome EditFile(const std::string& path, std::FILE* out, const Callback& callback,
                               const Observer& observer = {});
  // Edits `file`, a regular file at its start that stays the caller's, named `name` in
  // messages; the copy reads it by offset beside the reader (Unreadable when it cannot).
  VEKSceneEditOutcome EditStream(std::FILE* file, const std::string& name, std::FILE* out,
                                 const Callback& callback, const Observer& observer = {});
  // Edits `text`, named `name` in messages, into `out`, which it replaces (null: a dry run).
  VEKSceneEditOutcome EditText(const std::string& name, const std::string& text, std::string* out,
                               const Callback& callback, const Observer& observer = {});

private:
  struct Source;
  struct Sink;
  // The edit itself, once the reader and the copy's source are open.
  VEKSCENE_LOCAL VEKSceneEditOutcome Run(Source& source, Sink& sink, const Callback& callback,
                                         const Observer& observer);
  // Writes the element `raw_` holds anew from `record_` into `text_`; false with `why_` set
  // when it cannot be.
  VEKSCENE_LOCAL bool Rewrite(VEKAttributeKind kind);

  std::size_t chunkSize_ = VEKXmlStreamReader::DEFAULT_CHUNK_SIZE_S;
  VEKSceneReader reader_;
  VEKSceneElement element_;
  VEKVisPropertiesValues record_;
  VEKLightXmlElement written_;
  std::string raw_;    // the element's own bytes
  std::string text_;   // the element written anew
  std::string colour_; // the writer's colour child as text
  std::string buffer_; // the copy's chunk
  std::string why_;
};

#endif
