// SPDX-License-Identifier: MIT
// The tokenizer: the prolog (XML declaration, document type with its internal subset), the
// markup and content of the document and of the entities it expands, and the epilog. It checks
// everything and hands on only start and end tags, the start tags with their attributes
// normalised and their defaults supplied.
#ifndef VEK_XML_TOKENIZER_H
#define VEK_XML_TOKENIZER_H

#include "VEKXmlDtd.h"
#include "VEKXmlInput.h"
#include "VEKXmlTree.h"
#include "VEKXmlValues.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class VEKXmlEvent { NONE, START, END, DONE, FAIL };

class VEKXmlTokenizer {
public:
  void Reset(VEKXmlSource* source, std::size_t chunk, std::shared_ptr<VEKXmlNameTable> names);

  // Reads on to the next start tag (START), end tag (END; an empty element gives both), the
  // well-formed end of the document (DONE) or a failure (FAIL: see Input()).
  VEKXmlEvent Next();

  // The element of the last START or END, its depth (0: the root) and, for START, its place
  // and attributes (valid until the next call).
  const VEKXmlName& GetTag() const { return *tag_; }
  std::size_t GetDepth() const { return eventDepth_; }
  const VEKXmlPlace& GetPlace() const { return place_; }
  const VEKXmlAttributeView* GetAttributes() const { return attributes_.data(); }
  std::size_t GetAttributeCount() const { return attributes_.size(); }

  VEKXmlInput& Input() { return input_; }
  const VEKXmlInput& Input() const { return input_; }

private:
  enum class State { FIRST, PROLOG, SUBSET, CONTENT, EPILOG, DONE, FAILED };
  enum class Body { NONE, COMMENT, PI, CDATA };

  bool Step();
  bool First();
  bool XmlDeclaration(const char*& p);
  bool Outside();
  bool Doctype(const char* p);
  bool Subset();
  bool Content();
  bool StartTag(const char* p);
  bool EndTag(const char* p);
  void Close();
  bool Reference(const char* p);
  bool CharData(const char* p);
  bool Comment(const char* p);
  bool Instruction(const char* p);
  bool Scan();
  VEKXmlName* Name(const char* p, std::size_t size);
  VEKXmlName* NameAt(const char* q, const char* end, const char*& r, std::size_t slot);
  bool Seen(const char* p, std::string_view word);

  VEKXmlInput input_;
  VEKXmlDtd dtd_;
  VEKXmlValues values_;
  std::shared_ptr<VEKXmlNameTable> names_;
  State state_ = State::FIRST;
  Body body_ = Body::NONE;
  VEKXmlEvent event_ = VEKXmlEvent::NONE;
  bool doctype_ = false;
  bool pendingEnd_ = false;
  std::size_t depth_ = 0;
  std::vector<const VEKXmlName*> open_;
  std::uint64_t generation_ = 0;
  // The names last met at each depth (modulo 8) and place in the tag (the tag name, then the
  // first seven attributes), the latest first, found again without a scan or a lookup.
  static constexpr std::size_t RECENT_S = 8;
  static constexpr std::size_t WAYS_S = 4;
  VEKXmlName* recent_[RECENT_S * RECENT_S][WAYS_S] = {};
  // Then the names met at all, by a hash of their size and three of their bytes.
  static constexpr std::size_t KNOWN_S = 256;
  VEKXmlName* known_[KNOWN_S] = {};

  const VEKXmlName* tag_ = nullptr;
  std::size_t eventDepth_ = 0;
  VEKXmlPlace place_;
  std::vector<VEKXmlAttributeView> attributes_;
  std::size_t inScratch_ = 0; // values held in scratch_: null value, offset there as size
  std::string scratch_;
};

#endif
