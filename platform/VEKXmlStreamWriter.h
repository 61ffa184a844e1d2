// SPDX-License-Identifier: MIT
// Writing XML text as a stream: a root element opened, element trees appended as they are
// made, the root closed; memory bounded by the largest tree appended.
#ifndef VEK_XML_STREAM_WRITER_H
#define VEK_XML_STREAM_WRITER_H

#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKPlatformExport.h"
#include "VEKResult.h"
#include "VEKUnicodeString.h"

#include <cstdio>
#include <memory>
#include <string>

class VEKXmlStreamWriterImpl;

// Writes one document: BeginRoot, any number of Append, EndRoot. Names and values are checked
// and escaped as VEKWriteXml checks and escapes them, so that the text written is the text
// VEKWriteXml would write for the whole tree.
class VEKPLATFORM_API VEKXmlStreamWriter {
public:
  VEKXmlStreamWriter();
  // Flushes what is buffered; a root still open is left unclosed (the text is not well-formed).
  ~VEKXmlStreamWriter();
  // Takes over the output and the state of `other`, which is left with nothing open.
  VEKXmlStreamWriter(VEKXmlStreamWriter&& other) noexcept;
  // Finishes this writer's output as the destructor does, then takes over that of `other`.
  VEKXmlStreamWriter& operator=(VEKXmlStreamWriter&& other) noexcept;
  VEKXmlStreamWriter(const VEKXmlStreamWriter&) = delete;
  VEKXmlStreamWriter& operator=(const VEKXmlStreamWriter&) = delete;

  // Creates or truncates the file at `path`; E_INVALIDARG for a null path, E_FAIL when it
  // cannot be created (the message says why).
  HRESULT OpenFile(const char* path, unsigned flags = VEK_XML_WRITE_DEFAULT);
  // Writes to `file`, which stays open and the caller's; E_INVALIDARG for null.
  HRESULT OpenStream(std::FILE* file, unsigned flags = VEK_XML_WRITE_DEFAULT);
  // Appends to `text`, which must outlive the writer's use of it.
  HRESULT OpenString(std::string& text, unsigned flags = VEK_XML_WRITE_DEFAULT);
  // Each Open… first finishes any earlier output as the destructor does, then starts afresh
  // (an earlier failure forgotten). After a failed OpenFile every call gives E_FAIL.

  // Writes the declaration (when the flags ask for it) and the start tag of `root`, with its
  // tag name and attributes; its children, if any, are written as the first content.
  HRESULT BeginRoot(const VEKLightXmlElement& root);
  // Writes `element` and its subtree inside the root.
  HRESULT Append(const VEKLightXmlElement& element);
  // Writes the root's end tag and flushes everything; a file the writer opened is closed.
  HRESULT EndRoot();

  // Results of the three calls above: S_OK; E_INVALIDARG, nothing written by that call, when a
  // name is not an XML name or a value is not valid UTF-8 of XML characters, or when the call
  // comes out of order (nothing open, no root begun, a root already ended); E_FAIL when the
  // output cannot be written (disk full, a closed pipe: GetErrorMessage says why), after which
  // every call gives E_FAIL. (A closed pipe gives E_FAIL where the program ignores SIGPIPE; the
  // writer installs no signal handler.) Allocation failure throws std::bad_alloc, and the call
  // that threw has written nothing.

  // Why the last E_FAIL or E_INVALIDARG happened; empty otherwise.
  const VEKUnicodeString& GetErrorMessage() const;

private:
  std::unique_ptr<VEKXmlStreamWriterImpl> impl_;
};

#endif
