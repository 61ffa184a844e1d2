// SPDX-License-Identifier: MIT
// XML text in and out: parsing into read-only elements; writing element trees (VEKWriteXml, from
// VEKXmlWriter.h, which this header includes).
#ifndef VEK_LIGHT_XML_DOCUMENT_H
#define VEK_LIGHT_XML_DOCUMENT_H

#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"
#include "VEKLightXmlParsedElement.h"
#include "VEKPlatformExport.h"
#include "VEKResult.h"
#include "VEKUnicodeString.h"
#include "VEKXmlTypes.h"
#include "VEKXmlWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class VEKLightXmlDocumentImpl;
class VEKLightXmlElementCopiesImpl;

// A parsed XML document. Parse error results carry the parser's message and the place at which
// it stopped, and leave no tree. Parsing is the stream reader's (VEKXmlStreamReader) over the
// text with the root handed out: the same verdict, message and place by construction.
class VEKPLATFORM_API VEKLightXmlDocument {
public:
  // An empty document: no root.
  VEKLightXmlDocument();
  ~VEKLightXmlDocument();
  // Takes over the tree and the error state of `other`, which is left with no root.
  VEKLightXmlDocument(VEKLightXmlDocument&& other) noexcept;
  VEKLightXmlDocument& operator=(VEKLightXmlDocument&& other) noexcept;
  VEKLightXmlDocument(const VEKLightXmlDocument&) = delete;
  VEKLightXmlDocument& operator=(const VEKLightXmlDocument&) = delete;

  // Parses `size` bytes of XML text (UTF-8, UTF-16, ISO-8859-1 or US-ASCII, as the stream reader
  // reads it), replacing any earlier tree. Gives S_OK with a root,
  // E_INVALIDARG for a null `text` with a non-zero size, or E_FAIL for text that is not one
  // well-formed element tree (message and offset tell why and where); allocation failure throws
  // std::bad_alloc. Comments, processing instructions and character data are not kept.
  HRESULT Parse(const char* text, std::size_t size);
  // Parses the whole of `text`.
  HRESULT Parse(const VEKUnicodeString& text);

  // The document element; null when no parse has succeeded.
  VEKLightXmlParsedElement* GetRoot() const;
  // The parser's message for the last failed parse; empty after a success. UTF-8, with quoted
  // document text cut and escaped as VEKXmlStreamReader::GetErrorMessage says.
  const VEKUnicodeString& GetErrorMessage() const;
  // The byte offset at which the last failed parse stopped; 0 after a success.
  std::size_t GetErrorOffset() const;
  // The place (offset, line, column) at which the last failed parse stopped.
  VEKXmlPlace GetErrorPlace() const;
  // The kind of the last failure; NONE after a success.
  VEKXmlError GetErrorCode() const;
  // The entity references the last parse skipped (see VEKXmlSkippedEntity): how many in all, and
  // the first VEKXmlSkippedEntity::MAX_KEPT_S of them by index (null past those).
  std::uint64_t GetSkippedEntityCount() const;
  const VEKXmlSkippedEntity* GetSkippedEntity(std::size_t i) const;

private:
  std::unique_ptr<VEKLightXmlDocumentImpl> impl_;
};

// Copies of parsed elements, each with its subtree, kept together until Clear: an element
// handed out by a stream reader outlives the reader's next call this way, and can be read on
// another thread while the reader goes on (a copy shares nothing with its original).
class VEKPLATFORM_API VEKLightXmlElementCopies {
public:
  // No copies yet.
  VEKLightXmlElementCopies();
  ~VEKLightXmlElementCopies();
  // Takes over the copies of `other`, which is left with none.
  VEKLightXmlElementCopies(VEKLightXmlElementCopies&& other) noexcept;
  VEKLightXmlElementCopies& operator=(VEKLightXmlElementCopies&& other) noexcept;
  VEKLightXmlElementCopies(const VEKLightXmlElementCopies&) = delete;
  VEKLightXmlElementCopies& operator=(const VEKLightXmlElementCopies&) = delete;

  // A copy of `element` and its subtree: tag names, attributes in order, offsets, lines and
  // columns. Valid until Clear or the end of this object. Allocation failure throws
  // std::bad_alloc; the copies made before stay as they were.
  const VEKLightXmlParsedElement& Add(const VEKLightXmlParsedElement& element);
  // Every copy goes; their room stays for the next ones.
  void Clear();

private:
  std::unique_ptr<VEKLightXmlElementCopiesImpl> impl_;
};

#endif
