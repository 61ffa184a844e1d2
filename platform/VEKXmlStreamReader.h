// SPDX-License-Identifier: MIT
// Reading XML text as a stream: chosen elements handed out one at a time, each with its whole
// subtree, in memory bounded by the chunk size and the largest element handed out.
#ifndef VEK_XML_STREAM_READER_H
#define VEK_XML_STREAM_READER_H

#include "VEKLightXmlDocument.h"
#include "VEKPlatformExport.h"
#include "VEKResult.h"
#include "VEKUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// VEKXmlPlace, VEKXmlError and VEKXmlSkippedEntity come from VEKXmlTypes.h.

class VEKXmlStreamReaderImpl;

// Reads one XML document from a file, a FILE* or a text in memory, as a conforming
// non-validating XML 1.0 processor: UTF-8, UTF-16, ISO-8859-1 and US-ASCII; the internal DTD
// subset checked, its attribute defaults supplied and its internal entities expanded (with a
// bound on their expanded size); external entities never read (a reference to an external general
// entity is refused). A reference to an external parameter entity, or one to an undeclared entity
// in a document that is not standalone and may declare it where this reader does not read, is
// skipped and reported (GetSkippedEntity).
// The elements it hands out are those the selector chooses (by default those at depth 1, the
// root's children); every other element is checked and dropped.
//
// Offsets count bytes of the text as UTF-8 (for a transcoded document, of its UTF-8 form, a byte
// order mark as 3 bytes); lines and columns are the same whatever the encoding. What entities
// and attribute defaults make is bounded: at most max(8 MiB, 100 x the document's bytes up to the
// reference or start tag) bytes of replacement text and of defaults supplied in all, and at most
// 2^20 entities open inside one another; past either the read fails (ENTITY_BOUND, naming the
// element whose defaults passed it). Nothing recurses: any depth of elements, in the text or in
// entities, costs memory in proportion only. Names are kept in tables hashed under a key drawn
// at random for each process, so that no choice of names makes their lookups slow.
//
// Memory: the text is held a chunk at a time (with a second chunk of raw bytes for a document
// not in UTF-8); a tag or a declaration longer than half a chunk grows that to about twice its
// size while it is read (character data, comments and the like never do). Beside it: the
// element being handed out, the open ancestors (at most 64 bytes each, and 32 for each of their
// attributes beside a value's bytes past 23), the DTD's declarations and their names, and the
// names met in the content: between the elements handed out those that no open element holds
// are forgotten once they pass 16,384 names or 1 MiB of their bytes (and twice what the last
// such sweep kept), so that a stream of ever new names costs a bounded table. A name's text
// (GetTagName, GetAttributeName) is valid until the next call of Next, as its element is; an
// open ancestor's as long as it is open.
class VEKPLATFORM_API VEKXmlStreamReader {
public:
  // Chooses which elements are handed out. Called at each start tag outside an element already
  // chosen, with the element (tag name and attributes, no children yet) and its depth (0 for
  // the root); returns true to have that element handed out with its subtree.
  using Selector = bool (*)(void* context, const VEKLightXmlParsedElement& element,
                            std::size_t depth);

  // Bytes read from the source at a time, unless SetChunkSize says otherwise.
  static constexpr std::size_t DEFAULT_CHUNK_SIZE_S = std::size_t{64} * 1024;
  // The largest chunk SetChunkSize takes; a larger size reads this much at a time.
  static constexpr std::size_t MAX_CHUNK_SIZE_S = std::size_t{64} * 1024 * 1024;

  VEKXmlStreamReader();
  ~VEKXmlStreamReader();
  // Takes over the source, the state and the settings of `other`, which is left as a reader just
  // made: nothing open (Next gives E_INVALIDARG), no failure, the default depth, no selector,
  // the default chunk size; it may be opened again.
  VEKXmlStreamReader(VEKXmlStreamReader&& other) noexcept;
  // Closes this reader's source and takes over `other` as the move constructor does; `other` is
  // left as a reader just made.
  VEKXmlStreamReader& operator=(VEKXmlStreamReader&& other) noexcept;
  VEKXmlStreamReader(const VEKXmlStreamReader&) = delete;
  VEKXmlStreamReader& operator=(const VEKXmlStreamReader&) = delete;

  // Opens the file at `path` for reading; E_INVALIDARG for a null path, E_FAIL when it cannot
  // be opened (the message says why). Any earlier source is closed. Each Open… gives
  // E_OUTOFMEMORY, with nothing open, when the room for a chunk cannot be had.
  HRESULT OpenFile(const char* path);
  // Reads from `file` (standard input, a pipe, a FIFO), which stays open and the caller's;
  // E_INVALIDARG for null.
  HRESULT OpenStream(std::FILE* file);
  // Reads the `size` bytes at `text`, which must stay valid and unchanged while reading;
  // E_INVALIDARG for a null `text` with a non-zero size.
  HRESULT OpenText(const char* text, std::size_t size);

  // Hands out the elements at `depth` (0: the root; 1, the default: the root's children).
  // Replaces any selector; takes effect for start tags not yet read.
  void SetDepth(std::size_t depth);
  // Hands out the elements that `selector` chooses; a null selector restores the depth rule.
  void SetSelector(Selector selector, void* context);
  // Reads `size` bytes at a time from the source: at least 1, at most MAX_CHUNK_SIZE_S (a size
  // outside is taken as the nearer of the two).
  void SetChunkSize(std::size_t size);

  // Reads on to the next chosen element. S_OK: `element` is that element with its subtree,
  // valid until the next call of Next, Open… or the reader's end. S_FALSE: the document ended,
  // well-formed, with no further chosen element (`element` is null). E_FAIL: the text is not
  // well-formed or the source cannot be read (GetErrorMessage, GetErrorPlace). E_INVALIDARG:
  // nothing is open. After S_FALSE or a failure every call gives the same result again.
  // Allocation failure throws std::bad_alloc.
  HRESULT Next(const VEKLightXmlParsedElement*& element);

  // The open ancestors of the element last handed out, the root first: tag names and
  // attributes, no children. Valid until the next call of Next. An ancestor is made into an
  // element when first asked for (72 bytes, kept for its depth); null past the last, or when
  // the room for it cannot be had.
  std::size_t GetAncestorCount() const;
  const VEKLightXmlParsedElement* GetAncestor(std::size_t i) const;

  // The offset just past the element last handed out (past its end tag or its "/>"), counted as
  // the element's own offset is; for an element from an entity's replacement text, the offset
  // just past the reference that brought it in. 0 before the first.
  std::uint64_t GetElementEnd() const;
  // True when the source is transcoded as it is read (UTF-16, ISO-8859-1), so that offsets
  // count bytes of its UTF-8 form rather than of the source itself.
  bool IsTranscoded() const;

  // Bytes taken from the source so far.
  std::uint64_t GetBytesRead() const;
  // The source's whole size when known (a regular file or a text in memory), 0 otherwise.
  std::uint64_t GetTotalBytes() const;

  // Why the last failure happened; empty otherwise. Always valid UTF-8: document text it quotes
  // (names, entity names, an encoding name, an end tag) is cut after 40 characters with "...",
  // and a byte of it that is not part of a valid UTF-8 character, or a control character, is
  // written as a backslash, an x and two upper-case hex digits (\\xNN).
  const VEKUnicodeString& GetErrorMessage() const;
  // Where the last failure happened.
  VEKXmlPlace GetErrorPlace() const;
  // The kind of the last failure (of Next or of an Open…); NONE otherwise.
  VEKXmlError GetErrorCode() const;
  // The entity references skipped (see VEKXmlSkippedEntity) since the call of Next before the
  // last, up to the end of what the last one read: how many, and the first
  // VEKXmlSkippedEntity::MAX_KEPT_S of them by index (null past those). Valid until the next call
  // of Next.
  std::uint64_t GetSkippedEntityCount() const;
  const VEKXmlSkippedEntity* GetSkippedEntity(std::size_t i) const;
  // True when the last failure came from the source (a read error), not from its text.
  bool HasSourceFailed() const;

private:
  std::unique_ptr<VEKXmlStreamReaderImpl> impl_;
};

#endif
