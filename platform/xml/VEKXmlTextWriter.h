// SPDX-License-Identifier: MIT
// Element trees to XML text in a growing buffer: the one routine behind VEKWriteXml and the
// stream writer. Internal to the platform library.
#ifndef VEK_XML_TEXT_WRITER_H
#define VEK_XML_TEXT_WRITER_H

#include "VEKLightXmlElement.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Why a tree could not be written.
enum class VEKXmlWriteStatus { Written, BadName, BadValue };

// Writes the text pugixml writes for the same tree (raw: `<a b="c"><d/></a>`; indented: one
// element a line, `<d />`), with every name and value checked.
class VEKXmlTextWriter {
public:
  explicit VEKXmlTextWriter(bool indent) : indent_(indent) {}

  // `<?xml version="1.0" encoding="UTF-8"?>` and a line end.
  void PutDeclaration();
  // `element` and its subtree, indented (when indenting) as at `depth`.
  VEKXmlWriteStatus PutTree(const VEKLightXmlElement& element, std::size_t depth);
  // The start tag of `element` at depth 0 up to its last attribute, with no `>` or `/>`.
  VEKXmlWriteStatus PutOpenStartTag(const VEKLightXmlElement& element);
  // Ends a start tag left open: `>` (and a line end) before content, `/>` (` />` and a line
  // end) for an element left empty.
  void EndStartTag(bool empty);
  // `</tag>` (and a line end) at depth 0.
  void PutEndTag(const VEKUnicodeString& tag);

  // The text written so far, and its size.
  const char* GetData() const { return text_.data(); }
  std::size_t GetSize() const { return used_; }
  // Forgets the text after its first `size` bytes; the buffer keeps its room.
  void Truncate(std::size_t size) { used_ = size; }
  // Gives the text away; the writer is left empty.
  std::string Take();

private:
  enum class Ending { Auto, Open };
  // Room for `size` more bytes; valid until the next call.
  char* Reserve(std::size_t size);
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
  char* PutIndent(char* out, std::size_t depth) const;
  VEKXmlWriteStatus PutStartTag(const VEKLightXmlElement& element, std::size_t depth,
                                Ending ending);
  void PutEndTag(const VEKUnicodeString& tag, std::size_t depth);

  bool indent_;
  std::string text_; // written through a pointer up to used_; doubles as it fills
  std::size_t used_ = 0;
  // The open elements of PutTree and the index of each one's next child; kept between calls
  // so that a writer appending many small trees allocates it once.
  std::vector<std::pair<const VEKLightXmlElement*, int>> open_;
};

#endif
