// SPDX-License-Identifier: MIT
#include "VEKXmlTokenizer.h"

#include "VEKSmallBytes.h"
#include "VEKXmlCharClass.h"
#include "VEKXmlMessage.h"
#include "VEKXmlNames.h"
#include "VEKXmlValues.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool IsBlank(char c) {
  return XML_CHAR_CLASS_S.Is(c, VEKXmlCharClass::BLANK_S);
}

bool IsNameByte(char c) {
  return XML_CHAR_CLASS_S.Is(c, VEKXmlCharClass::NAME_S);
}

// Past the bytes of a value that the reader passes over without a look, two a turn of the loop
// (a byte a turn took six instructions a byte). The byte after one of them is readable: the
// null byte that ends every frame is not one.
const char* PastPlainValue(const char* q) {
  for (;;) {
    if (!XML_CHAR_CLASS_S.Is(q[0], VEKXmlCharClass::VALUE_S)) {
      return q;
    }
    if (!XML_CHAR_CLASS_S.Is(q[1], VEKXmlCharClass::VALUE_S)) {
      return q + 1;
    }
    q += 2;
  }
}

// Setting bit 0x20 folds an ASCII capital onto its small letter: 'X' is 0x58 and becomes 0x78,
// 'x'. No other byte folds onto these three letters, so `XML` and `xMl` match while
// `xml-stylesheet` fails on its size.
bool IsXmlInAnyCase(std::string_view name) {
  return name.size() == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' &&
         (name[2] | 0x20) == 'l';
}

std::string Quote(const VEKXmlName& name) {
  return VEKXmlQuote(name.bytes);
}

} // namespace

// Puts the tokenizer before the first byte of a new source. generation_ is not reset: if the same
// name table is passed in again, the marks left in it stay behind the generations still to come
// and cannot look like duplicate attributes.
void VEKXmlTokenizer::Reset(VEKXmlSource* source, std::size_t chunk,
                            std::shared_ptr<VEKXmlNameTable> names) {
  input_.Reset(source, chunk);
  dtd_.Clear();
  names_ = std::move(names);
  state_ = State::FIRST;
  body_ = Body::NONE;
  doctype_ = false;
  pendingEnd_ = false;
  depth_ = 0;
  open_.clear();
  // The recent names point into the table that was just replaced, so they must go with it.
  ForgetRecentNames();
  tag_ = nullptr;
  eventDepth_ = 0;
  attributes_.clear();
  scratch_.clear();
}

// Takes one step: an event, or NONE when something was read that gives none. An unfinished
// comment, instruction or CDATA body is resumed before state_ is looked at, because such a body
// leaves state_ as it was and may stand in the prolog, the subset, the content or the epilog.
VEKXmlEvent VEKXmlTokenizer::Step() {
  if (state_ == State::DONE) {
    return VEKXmlEvent::DONE;
  }
  if (state_ == State::FAILED) {
    return VEKXmlEvent::FAIL;
  }
  if (body_ != Body::NONE) {
    return Scan();
  }
  switch (state_) {
  case State::FIRST:
    return First();
  case State::PROLOG:
  case State::EPILOG:
    return Outside();
  case State::SUBSET:
    return Subset();
  case State::CONTENT:
    return Content();
  default:
    return VEKXmlEvent::NONE;
  }
}

// The helpers of expect_ and input_ return false both when the text runs out and when it is wrong;
// this tells the two apart. After MORE the step is made again from the frame's pos, so a method
// moves pos only past what it has finished with.
VEKXmlEvent VEKXmlTokenizer::Stopped() const {
  return input_.WantsMore() ? VEKXmlEvent::MORE : VEKXmlEvent::FAIL;
}

VEKXmlEvent VEKXmlTokenizer::Fail(const char* at, VEKXmlError error, std::string message) {
  input_.Fail(at, error, std::move(message));
  return VEKXmlEvent::FAIL;
}

// For text that ends inside the construct that begins at `at`. Stopped reports what a helper has
// already settled, while this puts the question to the input itself.
VEKXmlEvent VEKXmlTokenizer::Short(const char* at, const char* what) {
  return input_.Ends(at, what) == VEKXmlScan::MORE ? VEKXmlEvent::MORE : VEKXmlEvent::FAIL;
}

VEKXmlEvent VEKXmlTokenizer::First() {
  VEKXmlInput::Frame& frame = input_.Top();
  const char* p = frame.pos;
  // A byte order mark, then six bytes tell whether an XML declaration begins the text.
  const bool bom = frame.end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0;
  // Six bytes hold `<?xml` and the blank after it, nine with the mark in front. At the end of the
  // input fewer will do: `<a/>` is a whole document in four. A mark cut after its first or second
  // byte is waited for as well, since fewer than six bytes are there.
  if (frame.end - p < (bom ? 9 : 6) && !input_.AtEnd()) {
    return Short(p, "The text");
  }
  p += bom ? 3 : 0;
  const char* q = p;
  std::string why;
  // The blank separates the declaration from an instruction such as `<?xml-stylesheet ...?>`,
  // which is left for the prolog to read. When the text ends right after `<?xml`, *q is the
  // frame's null byte and not a blank.
  if (VEKXmlScanWord(q, frame.end, "<?xml") == VEKXmlScan::MATCHED && IsBlank(*q)) {
    if (!XmlDeclaration(p, q)) {
      return Stopped();
    }
    p = q;
  } else if (!input_.Decoder().Declare("", why)) {
    return Fail(p, VEKXmlError::ENCODING, why);
  }
  // pos moves only here, so a declaration cut short is read again from the start of the text, byte
  // order mark included.
  input_.Top().pos = p;
  state_ = State::PROLOG;
  return VEKXmlEvent::NONE;
}

// Reads the declaration from `q`, just past `<?xml`, and leaves `q` past its `?>`. The parts come
// in a fixed order: version, then encoding and standalone, each of which may be absent. False
// means stopped or failed, which the caller learns from Stopped.
bool VEKXmlTokenizer::XmlDeclaration(const char* p, const char*& q) {
  const char* const what = "the XML declaration";
  VEKXmlSpan version;
  if (!expect_.Blanks(q, true, what) || !expect_.Word(q, "version", what) ||
      !expect_.Equals(q, what) || !expect_.Quoted(q, version, what)) {
    return false;
  }
  const std::string_view v = version.View();
  // At least one digit must follow `1.`: "1.0" and "1.10" pass, "1." is too short and "2.0" has
  // the wrong start.
  if (v.size() < 3 || v.substr(0, 2) != "1." ||
      v.find_first_not_of("0123456789", 2) != std::string_view::npos) {
    return input_.Fail(version.p, VEKXmlError::SYNTAX,
                       "The XML version must be 1. followed by digits");
  }
  // `blank` tells whether a blank came before the next keyword. It is tested only once a keyword
  // is found, so `version="1.0"?>` is accepted and `version="1.0"encoding=` is not.
  bool blank = false;
  if (!expect_.OptionalBlanks(q, blank)) {
    return false;
  }
  VEKXmlSpan encoding;
  const char* keyword = q;
  const VEKXmlScan encodingWord = expect_.Match(q, "encoding");
  // The match has three outcomes: found, not there (the part is optional, so reading goes on with
  // `standalone`), or stopped, which must not be taken for absence.
  if (encodingWord == VEKXmlScan::MATCHED) {
    if (!blank) {
      return input_.Fail(keyword, VEKXmlError::SYNTAX, "Expected a blank in the XML declaration");
    }
    if (!expect_.Equals(q, what) || !expect_.Quoted(q, encoding, what)) {
      return false;
    }
    const std::string_view e = encoding.View();
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The name begins with a letter and goes on with letters, digits, '.', '_' or '-': "UTF-8"
    // passes and "8859-1" does not. The test for an empty name comes first because e[0] is read
    // next.
    bool ok = !e.empty() && letter(e[0]);
    for (const char c : e) {
      ok = ok && (letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-');
    }
    if (!ok) {
      return input_.Fail(encoding.p, VEKXmlError::SYNTAX,
                         "Malformed encoding name in the XML declaration");
    }
    if (!expect_.OptionalBlanks(q, blank)) {
      return false;
    }
  } else if (VEKXmlStops(encodingWord)) {
    return false;
  }
  keyword = q;
  const VEKXmlScan standaloneWord = expect_.Match(q, "standalone");
  if (standaloneWord == VEKXmlScan::MATCHED) {
    if (!blank) {
      return input_.Fail(keyword, VEKXmlError::SYNTAX, "Expected a blank in the XML declaration");
    }
    VEKXmlSpan standalone;
    if (!expect_.Equals(q, what) || !expect_.Quoted(q, standalone, what)) {
      return false;
    }
    if (standalone.View() != "yes" && standalone.View() != "no") {
      return input_.Fail(standalone.p, VEKXmlError::SYNTAX, "standalone must be 'yes' or 'no'");
    }
    // Stored before the closing `?>` is seen; if the declaration is cut there and read again, the
    // same value is stored again.
    dtd_.entities.standalone = standalone.View() == "yes";
    if (!expect_.OptionalBlanks(q, blank)) {
      return false;
    }
  } else if (VEKXmlStops(standaloneWord)) {
    return false;
  }
  if (!expect_.Word(q, "?>", what)) {
    return false;
  }
  std::string why;
  // The decoder hears of the encoding only after the whole declaration has been checked. With no
  // encoding given the span has no place of its own, so an error is put at the declaration's
  // start.
  if (!input_.Decoder().Declare(encoding.View(), why)) {
    return input_.Fail(encoding.p != nullptr ? encoding.p : p, VEKXmlError::ENCODING, why);
  }
  return true;
}

// Reads one thing outside the root element, before it (PROLOG) or after it (EPILOG). Blanks,
// comments and instructions are allowed in both; a document type declaration and the root's start
// tag only before.
VEKXmlEvent VEKXmlTokenizer::Outside() {
  VEKXmlInput::Frame& frame = input_.Top();
  const char* p = frame.pos;
  bool any = false;
  if (!expect_.OptionalBlanks(p, any)) {
    return Stopped();
  }
  // The blanks are done with at once, so a refill for the markup after them does not go over them
  // again.
  frame.pos = p;
  if (p == frame.end) {
    // Running out of bytes is an end only if the input confirms it. After the root it completes
    // the document; before it, the root is missing.
    if (!input_.CleanEnd(p)) {
      return Stopped();
    }
    if (state_ == State::PROLOG) {
      return Fail(p, VEKXmlError::DOCUMENT, "No root element: the text ends first");
    }
    state_ = State::DONE;
    return VEKXmlEvent::DONE;
  }
  const bool before = state_ == State::PROLOG;
  if (*p == '<') {
    if (frame.end - p < 2) {
      return Short(p, "Markup");
    }
    const char next = p[1];
    if (next == '?') {
      return Instruction(p);
    }
    if (next == '!') {
      const char* q = p;
      VEKXmlScan scan = expect_.Match(q, "<!--");
      if (scan == VEKXmlScan::MATCHED) {
        return Comment(q);
      }
      // `scan` stays NO when a document type declaration is out of place (after the root, or a
      // second one), so that it falls through to the failure below. A stop, as for a text cut
      // after `<!DOC`, is told apart by VEKXmlStops.
      if (scan == VEKXmlScan::NO && before && !doctype_ &&
          (scan = expect_.Match(q, "<!DOCTYPE")) == VEKXmlScan::MATCHED) {
        return Doctype(p, q);
      }
      if (VEKXmlStops(scan)) {
        return Stopped();
      }
      return Fail(p, VEKXmlError::DOCUMENT,
                  before ? "Markup not allowed before the root element"
                         : "Markup not allowed after the root element");
    }
    if (next == '/') {
      return Fail(p, VEKXmlError::DOCUMENT, "End tag with no element open");
    }
    if (!before) {
      return Fail(p, VEKXmlError::DOCUMENT,
                  "A second element after the root element: a document has one root");
    }
    names_->SetTransient(true); // the declarations' names stay; the content's may go
    return StartTag(p);
  }
  if (*p == '&') {
    return Fail(p, VEKXmlError::DOCUMENT, "Reference outside the root element");
  }
  return Fail(p, VEKXmlError::DOCUMENT,
              before ? "Text before the root element" : "Text after the root element");
}

// Reads from `<!DOCTYPE` at `p`, with `q` just past it, up to the `[` or `>`. Until that byte is
// found pos stays at `p`, and a cut declaration is read again from there.
VEKXmlEvent VEKXmlTokenizer::Doctype(const char* p, const char* q) {
  const char* const what = "the document type declaration";
  VEKXmlSpan name;
  bool blank = false;
  if (!expect_.Blanks(q, true, what) || !expect_.Name(q, name, what) ||
      !expect_.OptionalBlanks(q, blank)) {
    return Stopped();
  }
  const char* r = q; // a look: the external identifier is read from its keyword
  VEKXmlScan external = expect_.Match(r, "SYSTEM");
  if (external == VEKXmlScan::NO) {
    external = expect_.Match(r, "PUBLIC");
  }
  if (external == VEKXmlScan::MATCHED) {
    if (!blank) {
      return Fail(q, VEKXmlError::SYNTAX, "Expected a blank in the document type declaration");
    }
    if (!VEKXmlDtd::ExternalId(expect_, q, false, what) || !expect_.Blanks(q, false, what)) {
      return Stopped();
    }
    // The external subset is only noted here; its identifier is checked and passed over.
    dtd_.entities.externalSubset = true;
  } else if (VEKXmlStops(external)) {
    return Stopped();
  }
  if (q == input_.Top().end) {
    return Short(p, "The document type declaration");
  }
  // With `[` the declarations come next, in state SUBSET. With `>` the state stays PROLOG and the
  // declaration is complete.
  if (*q == '[') {
    state_ = State::SUBSET;
  } else if (*q != '>') {
    return Fail(q, VEKXmlError::SYNTAX, "Expected '[' or '>' in the document type declaration");
  }
  // Set only once this part has been read whole: set earlier, it would make Outside refuse the
  // same declaration as a second one when it is read again after a refill.
  doctype_ = true;
  input_.Top().pos = q + 1;
  return VEKXmlEvent::NONE;
}

// Reads one declaration, comment, instruction or parameter entity reference of the internal
// subset. The top frame is either the document or the replacement text of a parameter entity, and
// both are read by the same code.
VEKXmlEvent VEKXmlTokenizer::Subset() {
  VEKXmlInput::Frame& frame = input_.Top();
  const char* p = frame.pos;
  bool any = false;
  if (!expect_.OptionalBlanks(p, any)) {
    return Stopped();
  }
  frame.pos = p;
  // The end of an entity's text returns to the frame that referred to it. The document's own text
  // cannot end here, because the `]` and `>` are still to come.
  if (p == frame.end) {
    if (!input_.InDocument()) {
      input_.Leave();
      return VEKXmlEvent::NONE;
    }
    return Short(p, "The document type declaration");
  }
  const char c = *p;
  if (c == '%') {
    const char* q = p + 1;
    VEKXmlSpan name;
    if (!expect_.Name(q, name, "a parameter entity reference") ||
        !expect_.Word(q, ";", "a parameter entity reference")) {
      return Stopped();
    }
    // Noted for any reference, before it is known whether the entity is declared.
    dtd_.entities.parameterReferences = true;
    VEKXmlEntity* entity = dtd_.entities.Parameter(name.View());
    // An undeclared parameter entity is an error only in a standalone document; otherwise it is
    // skipped below like an external one.
    if (entity == nullptr && dtd_.entities.standalone) {
      return Fail(p, VEKXmlError::UNDECLARED_ENTITY, dtd_.entities.Undeclared(name.View(), true));
    }
    // Moved past the `;` before Enter, which puts another frame on top and may move this one in
    // memory. Reading goes on from here once that frame is left.
    frame.pos = q;
    if (entity == nullptr || entity->external) {
      // Not read: skipped, and unless the document is standalone what follows may be
      // overridden by what the entity declares.
      input_.Skip(name.View(), true, p);
      dtd_.entities.keepDeclarations = dtd_.entities.keepDeclarations && dtd_.entities.standalone;
      return VEKXmlEvent::NONE;
    }
    // No element is open in the subset, so the frame is entered at depth 0; Reference passes the
    // real depth.
    return input_.Enter(*entity, p, q, 0) ? VEKXmlEvent::NONE : Stopped();
  }
  if (c == '<') {
    if (frame.end - p < 2) {
      return Short(p, "Markup");
    }
    if (p[1] == '?') {
      return Instruction(p);
    }
    const char* q = p;
    VEKXmlScan scan = expect_.Match(q, "<!--");
    if (scan == VEKXmlScan::MATCHED) {
      return Comment(q);
    }
    if (scan == VEKXmlScan::NO && (scan = expect_.Match(q, "<![")) == VEKXmlScan::MATCHED) {
      return Fail(p, VEKXmlError::SYNTAX,
                  "Conditional sections are not allowed in the internal subset");
    }
    if (VEKXmlStops(scan)) {
      return Stopped();
    }
    // Comments and `<![` are ruled out by now, so this is a declaration. It moves `p` past itself,
    // and pos takes that value only on success. Top is asked for again because parameter entities
    // read on the way may have moved the frames.
    if (p[1] == '!') {
      if (!dtd_.Declaration(expect_, *names_, p)) {
        return Stopped();
      }
      input_.Top().pos = p;
      return VEKXmlEvent::NONE;
    }
    return Fail(p, VEKXmlError::SYNTAX, "Unexpected markup in the internal subset");
  }
  if (c == ']') {
    // The subset must be closed by the text that opened it, so a `]` that comes from an entity
    // does not count.
    if (!input_.InDocument()) {
      return Fail(p, VEKXmlError::SYNTAX, "']' in the replacement text of a parameter entity");
    }
    const char* q = p + 1;
    if (!expect_.Blanks(q, false, "the document type declaration") ||
        !expect_.Word(q, ">", "the document type declaration")) {
      return Stopped();
    }
    frame.pos = q;
    // Back to the prolog, where doctype_ now keeps a second document type declaration out.
    state_ = State::PROLOG;
    return VEKXmlEvent::NONE;
  }
  return Fail(p, VEKXmlError::SYNTAX, "Unexpected text in the internal subset");
}

// The dispatch alone, so that a step to a tag costs no frame of its own: what is rare and
// builds messages is in functions of its own.
VEKXmlEvent VEKXmlTokenizer::Content() {
  const VEKXmlInput::Frame& frame = input_.Top();
  const char* p = frame.pos;
  if (p == frame.end) {
    return ContentEnd(p);
  }
  if (*p == '<') {
    if (frame.end - p < 2) {
      return Short(p, "Markup");
    }
    switch (p[1]) {
    case '/':
      return EndTag(p);
    case '?':
      return Instruction(p);
    case '!':
      return ContentDeclaration(p);
    default:
      return StartTag(p);
    }
  }
  if (*p == '&') {
    return Reference(p);
  }
  return CharData(p);
}

VEKXmlEvent VEKXmlTokenizer::ContentEnd(const char* p) {
  const VEKXmlInput::Frame& frame = input_.Top();
  if (!input_.InDocument()) {
    // An entity must close all it opens. Entered at depth 2 with the text `<b>`, it ends at depth
    // 3 and fails. The depth cannot be lower than at the start, because AnyEndTag refuses to close
    // an outer element.
    if (depth_ != frame.depth) {
      return Fail(p, VEKXmlError::SYNTAX,
                  "Element <" + Quote(*open_.back()) +
                      "> not closed within the replacement text of entity '" +
                      VEKXmlQuote(frame.entity->name) + "'");
    }
    input_.Leave();
    return VEKXmlEvent::NONE;
  }
  return Short(p, ("Element <" + Quote(*open_.back()) + ">").c_str());
}

VEKXmlEvent VEKXmlTokenizer::ContentDeclaration(const char* p) {
  const char* q = p;
  VEKXmlScan scan = expect_.Match(q, "<!--");
  if (scan == VEKXmlScan::MATCHED) {
    return Comment(q);
  }
  if (scan == VEKXmlScan::NO && (scan = expect_.Match(q, "<![CDATA[")) == VEKXmlScan::MATCHED) {
    // pos goes past `<![CDATA[` before the scan, so a refill resumes inside the section and not at
    // its opening.
    input_.Top().pos = q;
    body_ = Body::CDATA;
    return Scan();
  }
  if (VEKXmlStops(scan)) {
    return Stopped();
  }
  return Fail(p, VEKXmlError::SYNTAX, "'<!' not starting a comment or a CDATA section in content");
}

// Checks character data up to the next `<`, `&` or end of the frame; the text itself is not handed
// out. Unlike a tag, it need not be in the buffer whole: when it stops, pos is kept at the byte
// reached.
VEKXmlEvent VEKXmlTokenizer::CharData(const char* p) {
  VEKXmlInput::Frame& frame = input_.Top();
  const char* const end = frame.end;
  const char* q = p;
  for (;;) {
    while (XML_CHAR_CLASS_S.Is(*q, VEKXmlCharClass::TEXT_S)) {
      ++q;
    }
    if (q == end) {
      break;
    }
    const char c = *q;
    if (c == '<' || c == '&') {
      break;
    }
    if (c == ']') {
      // Three bytes are needed to recognise `]]>`. If the document's buffer ends sooner and more
      // may come, reading stops at this `]`, so that a `]]>` split between two refills is still
      // caught. At the end of an entity's text or of the input, the `]` is plain text.
      if (end - q < 3) {
        if (input_.InDocument() && !input_.AtEnd()) {
          frame.pos = q;
          return Short(q, "Character data");
        }
        ++q;
        continue;
      }
      if (q[1] == ']' && q[2] == '>') {
        return Fail(q, VEKXmlError::SYNTAX, "']]>' in character data");
      }
      // One byte only: in `]]]>` the forbidden `]]>` starts at the second bracket.
      ++q;
      continue;
    }
    std::size_t length = 0;
    // What is left is a byte that needs a closer look. Char gives the character's length, or stops
    // at one that is cut or not allowed; pos then stays at its first byte, so that it is tried
    // again whole.
    if (!expect_.Char(q, length, "character data")) {
      frame.pos = q;
      return Stopped();
    }
    q += length;
  }
  frame.pos = q;
  return VEKXmlEvent::NONE;
}

// Handles a reference in content. Character references and the predefined entities are checked and
// passed over, as the text around them is; a declared internal entity becomes a new frame, whose
// text is then read as content.
VEKXmlEvent VEKXmlTokenizer::Reference(const char* p) {
  VEKXmlInput::Frame& frame = input_.Top();
  const char* q = p + 1;
  if (q == frame.end) {
    return Short(p, "A reference");
  }
  if (*q == '#') {
    std::uint32_t code = 0;
    // CharRef reads from the `&`, so `q` goes back to it.
    q = p;
    if (!expect_.CharRef(q, code)) {
      return Stopped();
    }
    frame.pos = q;
    return VEKXmlEvent::NONE;
  }
  if (!XML_CHAR_CLASS_S.Is(*q, VEKXmlCharClass::NAME_START_S)) {
    return Fail(p, VEKXmlError::SYNTAX,
                "'&' not starting a reference (a literal '&' is written &amp;)");
  }
  VEKXmlSpan name;
  if (!expect_.Name(q, name, "a reference") || !expect_.Word(q, ";", "a reference")) {
    return Stopped();
  }
  // The predefined names come before the declared ones, so `&lt;` is never entered as a frame,
  // even if the document declares `lt` too.
  if (VEKXmlPredefined(name.View()) != 0) {
    frame.pos = q;
    return VEKXmlEvent::NONE;
  }
  VEKXmlEntity* entity = dtd_.entities.General(name.View());
  if (entity == nullptr && dtd_.entities.MaySkipUndeclared()) {
    input_.Skip(name.View(), false, p);
    frame.pos = q;
    return VEKXmlEvent::NONE;
  }
  // In a standalone document an entity declared within a parameter entity counts as undeclared.
  // The null entity that may be skipped has already returned above.
  if (entity == nullptr || (entity->inParameter && dtd_.entities.standalone)) {
    return Fail(p, VEKXmlError::UNDECLARED_ENTITY, dtd_.entities.Undeclared(name.View(), false));
  }
  if (entity->unparsed) {
    return Fail(p, VEKXmlError::EXTERNAL_ENTITY,
                "Entity '" + VEKXmlQuote(entity->name) +
                    "' is an unparsed entity: it cannot be referenced in content");
  }
  if (entity->external) {
    return Fail(p, VEKXmlError::EXTERNAL_ENTITY,
                "Entity '" + VEKXmlQuote(entity->name) +
                    "' is external: external entities are not read");
  }
  // pos is set first, as Enter may move the frames. The depth passed is the one that ContentEnd
  // and AnyEndTag hold the entity's tags against.
  frame.pos = q;
  return input_.Enter(*entity, p, q, depth_) ? VEKXmlEvent::NONE : Stopped();
}

// The entry of the name at [p, p + size) (size at least 1), null when it is not an XML name.
// Fast path: a name met before is found in a small table by a hash of its size and three of its
// bytes, compared byte for byte; the check and the name table's own hash were a sixth of a
// scene's read.
VEKXmlName* VEKXmlTokenizer::Name(const char* p, std::size_t size) {
  // Bytes are taken as unsigned for the slot's hash. For "id" the sum is 2 * 31 + 105 * 7 + 100 *
  // 13 + 100 = 2197, whose remainder by KNOWN_S is the slot. The last byte is read at size - 1,
  // which is why the size must be at least 1.
  const auto byte = [p](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(p[i]));
  };
  VEKXmlName*& known =
      known_[(size * 31 + byte(0) * 7 + byte(size / 2) * 13 + byte(size - 1)) % KNOWN_S];
  if (known != nullptr && known->bytes.size() == size &&
      VEKSameBytes(known->bytes.data(), p, size)) {
    return known;
  }
  // Checked before Intern, so that bytes which are no name reach neither the name table nor the
  // slot.
  if (!VEKIsXmlName(p, size)) {
    return nullptr;
  }
  // `known` refers to the slot itself: this replaces whatever name with the same hash was there.
  known = names_->Intern(p, size);
  return known;
}

// The name that starts at `q` in the top frame (ending at `end`), with `r` set past it; null
// when there is none (`r` is `q`), when it is not an XML name, or when the frame ends first
// (`r` is `end`). Fast path: one of the few names last met in the same slot (depth and place in
// the tag) is at `q` and a byte that no name holds follows it: neither scan nor lookup, which
// were the most of a start tag's time.
inline VEKXmlName* VEKXmlTokenizer::NameAt(const char* q, const char* end, const char*& r,
                                           VEKXmlName** ways) {
  const auto left = static_cast<std::size_t>(end - q);
  // The ways are filled from the front, so the first null ends the search.
  for (std::size_t way = 0; way < WAYS_S && ways[way] != nullptr; ++way) {
    VEKXmlName* name = ways[way];
    const std::size_t size = name->bytes.size();
    // `left > size` makes q[size] a byte of the frame. It also turns away a name that runs up to
    // the frame's end, which may go on after a refill. The test of the next byte keeps `id` from
    // matching at the start of `idx`.
    if (left > size && !IsNameByte(q[size]) && VEKSameBytes(name->bytes.data(), q, size)) {
      r = q + size;
      if (way != 0) { // the latest first
        ways[way] = ways[0];
        ways[0] = name;
      }
      return name;
    }
  }
  r = q;
  while (IsNameByte(*r)) {
    ++r;
  }
  // With the buffer ending in `<ite`, the name may really be `item`: it is not looked up until the
  // byte after it is there.
  if (r == end || r == q) {
    return nullptr;
  }
  VEKXmlName* name = Name(q, static_cast<std::size_t>(r - q));
  if (name != nullptr) {
    // The others move back by one and the oldest drops out, which leaves the front free for the
    // new name.
    for (std::size_t way = WAYS_S - 1; way > 0; --way) {
      ways[way] = ways[way - 1];
    }
    ways[0] = name;
  }
  return name;
}

// The scanning loops below test no bound: every frame's text is followed by a null byte, which
// no byte class holds (the null is refused in the text and cannot come from a reference).
VEKXmlEvent VEKXmlTokenizer::StartTag(const char* p) {
  VEKXmlInput::Frame& frame = input_.Top();
  const char* const end = frame.end;
  const char* q = p + 1;
  const char* r = q;
  // Each depth has a row of RECENT_S slots, and depth RECENT_S shares the row of depth 0. Sharing
  // costs only time, since NameAt compares the bytes in any case.
  const std::size_t slot = (depth_ % RECENT_S) * RECENT_S;
  const VEKXmlName* tag = NameAt(q, end, r, recent_[slot]);
  if (tag == nullptr) {
    if (r == end) {
      return Short(p, "A start tag");
    }
    // `< b` has no name at all and is reported at the `<`; `<1a>` has name bytes that make no name
    // and is reported at the `1`.
    return Fail(r == q ? p : q, VEKXmlError::SYNTAX,
                r == q ? "'<' not starting markup (a literal '<' is written &lt;)"
                       : "Invalid element name");
  }
  const VEKXmlElementDecl* decl = dtd_.Element(tag);
  // A new generation makes the marks of all earlier tags stale without clearing them. It also does
  // so for this same tag when it is read again after a refill: its attributes, marked the first
  // time, are not taken for duplicates.
  ++generation_;
  attributes_.clear();
  inScratch_ = 0;
  scratch_.clear();
  q = r;
  bool empty = false;
  // The slot of the next attribute's name: the tag's, then one an attribute up to the last.
  VEKXmlName** ways = recent_[slot + 1];
  VEKXmlName** const lastWays = recent_[slot + RECENT_S - 1];
  for (;;) {
    // Most often one space and the next attribute's name (a byte that starts a name follows
    // the space, itself not the text's end).
    if (*q == ' ' && XML_CHAR_CLASS_S.Is(q[1], VEKXmlCharClass::NAME_START_S)) {
      ++q;
    } else {
      r = q;
      while (IsBlank(*r)) {
        ++r;
      }
      if (r == end) {
        return Short(p, "A start tag");
      }
      const bool blank = r != q;
      q = r;
      if (*q == '>') {
        ++q;
        break;
      }
      if (*q == '/') {
        if (end - q < 2) {
          return Short(p, "A start tag");
        }
        if (q[1] != '>') {
          return Fail(q, VEKXmlError::SYNTAX, "Expected '>' after '/' in a start tag");
        }
        q += 2;
        empty = true;
        break;
      }
      // Only another attribute needs the blank: `<a b="1"/>` ended above, while `<a b="1"c="2">`
      // is refused.
      if (!blank) {
        return Fail(q, VEKXmlError::SYNTAX, "Expected a blank before an attribute");
      }
    }
    // The attribute's name.
    VEKXmlName* name = NameAt(q, end, r, ways);
    // `ways` points to the first of a slot's WAYS_S names. From the last slot on it stays put, and
    // any further attributes share that slot.
    ways += ways != lastWays ? WAYS_S : 0;
    if (name == nullptr && r == end) {
      return Short(p, "A start tag");
    }
    if (name == nullptr) {
      return Fail(q, VEKXmlError::SYNTAX, "Expected an attribute name, '>' or '/>' in a start tag");
    }
    if (name->mark == generation_) {
      return Fail(q, VEKXmlError::DUPLICATE_ATTRIBUTE,
                  "Duplicate attribute '" + Quote(*name) + "'");
    }
    // The mark serves twice: against a second attribute of this name, and below to tell which
    // declared defaults are not needed.
    name->mark = generation_;
    q = r;
    // Most often the value's quote follows at once: `name="`.
    if (*q != '=' || (q[1] != '"' && q[1] != '\'')) {
      while (IsBlank(*q)) {
        ++q;
      }
      if (q == end) {
        return Short(p, "A start tag");
      }
      if (*q != '=') {
        return Fail(q, VEKXmlError::SYNTAX, "Expected '=' after an attribute name");
      }
      ++q;
      while (IsBlank(*q)) {
        ++q;
      }
      if (q == end) {
        return Short(p, "A start tag");
      }
      if (*q != '"' && *q != '\'') {
        return Fail(q, VEKXmlError::SYNTAX, "Expected a quoted attribute value");
      }
    } else {
      ++q;
    }
    const char quote = *q;
    const char* value = ++q;
    for (;;) {
      q = PastPlainValue(q);
      // PastPlainValue stops at either quote. The one that did not open the value is part of it,
      // as the apostrophe in `"it's"`, and is passed over.
      if (*q != quote && q < end && (*q == '"' || *q == '\'')) {
        ++q;
        continue;
      }
      break;
    }
    if (q == end) {
      return Short(p, "A start tag");
    }
    const VEKXmlAttributeDef* def = decl != nullptr ? decl->Find(name) : nullptr;
    // An attribute with no declaration counts as CDATA. One declared with another type always goes
    // through AttributeValue, however plain its bytes are.
    const bool cdata = def == nullptr || def->cdata;
    if (*q == quote && cdata) {
      // Nothing to change: the value is its bytes.
      attributes_.emplace_back(name, value, static_cast<std::size_t>(q - value));
      ++q;
      continue;
    }
    // The closing quote is looked for in the text as written, before any reference is replaced, so
    // a quote that comes out of a reference does not end the value.
    const auto* close =
        static_cast<const char*>(std::memchr(q, quote, static_cast<std::size_t>(end - q)));
    if (close == nullptr) {
      return Short(p, "A start tag");
    }
    const std::size_t from = scratch_.size();
    if (!VEKXmlValues::AttributeValue(expect_, dtd_.entities,
                                      VEKXmlSpan{value, static_cast<std::size_t>(close - value)},
                                      cdata, scratch_)) {
      return Stopped();
    }
    // The null pointer marks a value held in the scratch text, and the size field holds its offset
    // for now. A pointer would be lost if scratch_ moved while growing for a later attribute.
    attributes_.emplace_back(name, nullptr, from);
    ++inScratch_;
    q = close + 1;
  }
  // Values in the scratch text: each runs from its offset there to the next one's, and now
  // that the scratch no longer grows the offsets become pointers.
  std::size_t next = scratch_.size();
  // Going backwards, each value ends where the one after it begins. With offsets 0 and 5 and nine
  // bytes of scratch, the last value gets size 4 and the first size 5.
  for (std::size_t i = attributes_.size(); inScratch_ != 0 && i-- > 0;) {
    if (attributes_[i].value == nullptr) {
      const std::size_t from = attributes_[i].size;
      attributes_[i].value = scratch_.data() + from;
      attributes_[i].size = next - from;
      next = from;
    }
  }
  if (decl != nullptr) {
    // What defaults supply counts as what entities make: applied to every element of a type,
    // a long one would multiply the document.
    std::size_t supplied = 0;
    for (const std::size_t i : decl->defaults) {
      const VEKXmlAttributeDef& def = decl->attributes[i];
      // A default is used only if the tag did not give that attribute. Its value points into the
      // declaration, and it comes after the attributes that were written.
      if (def.name->mark != generation_) {
        attributes_.emplace_back(def.name, def.value.data(), def.value.size());
        supplied += def.value.size();
      }
    }
    if (supplied != 0 && !input_.Expand(supplied, p, tag->bytes)) {
      return Stopped();
    }
  }
  // Nothing can stop the tag from here on. The open elements, the depth and the state therefore
  // change once for each tag, and a tag cut short leaves them as they were.
  place_ = input_.PlaceOf(p);
  input_.Top().pos = q; // values may have entered frames, and moved them
  tag_ = tag;
  // The element's own depth, taken before the increment: 0 for the root.
  eventDepth_ = depth_;
  open_.push_back(tag);
  ++depth_;
  state_ = State::CONTENT;
  // `<a/>` is opened like any other element, and the end it still owes is noted here, since no end
  // tag will be read for it.
  pendingEnd_ = empty;
  return VEKXmlEvent::START;
}

void VEKXmlTokenizer::ForgetRecentNames() {
  std::fill(&recent_[0][0], &recent_[0][0] + RECENT_S * RECENT_S * WAYS_S, nullptr);
  std::fill(std::begin(known_), std::end(known_), nullptr);
}

// Prepares for dropping names from the table. Those of the open elements are kept, because their
// end tags are still to be compared with them; every other pointer held here is cleared. The last
// start tag's name and attributes are gone afterwards, so they must have been used by then.
void VEKXmlTokenizer::KeepNames() {
  for (const VEKXmlName* name : open_) {
    names_->Keep(*name);
  }
  ForgetRecentNames();
  tag_ = nullptr;
  attributes_.clear();
}

// Fast path: in the document, the open element's name right after "</" and '>' at once: no
// frame of its own for what is rare (blanks, a mismatch, an entity's end tag, their messages).
VEKXmlEvent VEKXmlTokenizer::EndTag(const char* p) {
  VEKXmlInput::Frame& frame = input_.Top();
  // Needs an open element: the last of open_ is read without a test.
  const std::string_view expected = open_.back()->bytes;
  const char* const q = p + 2;
  // The size must be strictly greater, so that the byte tested for '>' lies within the frame.
  // `</item >` and a tag cut by the buffer's end go to AnyEndTag, as does an end tag in an entity,
  // which needs the depth check there.
  if (input_.InDocument() && static_cast<std::size_t>(frame.end - q) > expected.size() &&
      q[expected.size()] == '>' && VEKSameBytes(expected.data(), q, expected.size())) {
    frame.pos = q + expected.size() + 1;
    Close();
    return VEKXmlEvent::END;
  }
  return AnyEndTag(p);
}

VEKXmlEvent VEKXmlTokenizer::AnyEndTag(const char* p) {
  VEKXmlInput::Frame& frame = input_.Top();
  const char* const end = frame.end;
  // At the depth the entity was entered with, it has nothing of its own left to close. This comes
  // before the names are compared, since an entity holding `</a>` could otherwise close an outer
  // `a`.
  if (!input_.InDocument() && depth_ == frame.depth) {
    return Fail(p, VEKXmlError::SYNTAX,
                "An end tag in the replacement text of entity '" + VEKXmlQuote(frame.entity->name) +
                    "' closes an element opened outside it");
  }
  const VEKXmlName& expected = *open_.back();
  const char* q = p + 2;
  const char* r = q;
  while (IsNameByte(*r)) {
    ++r;
  }
  // A name that touches the buffer's end may be incomplete: `</it` is not yet a mismatch for
  // `item`.
  if (r == end) {
    return Short(p, "An end tag");
  }
  const auto size = static_cast<std::size_t>(r - q);
  if (std::string_view(q, size) != expected.bytes) {
    return Fail(p, VEKXmlError::TAG_MISMATCH,
                "End tag </" + VEKXmlQuote(std::string_view(q, size)) +
                    "> does not match start tag <" + Quote(expected) + ">");
  }
  while (IsBlank(*r)) {
    ++r;
  }
  if (r == end) {
    return Short(p, "An end tag");
  }
  if (*r != '>') {
    return Fail(r, VEKXmlError::SYNTAX, "Expected '>' at the end of an end tag");
  }
  frame.pos = r + 1;
  Close();
  return VEKXmlEvent::END;
}

VEKXmlEvent VEKXmlTokenizer::Comment(const char* body) {
  // Past the opening `<!--` before the scan, so that a refill resumes within the comment; state_
  // is untouched and tells Step where to go on afterwards.
  input_.Top().pos = body;
  body_ = Body::COMMENT;
  return Scan();
}

VEKXmlEvent VEKXmlTokenizer::Instruction(const char* p) {
  const char* const what = "a processing instruction";
  const char* q = p + 2;
  VEKXmlSpan target;
  if (!expect_.Name(q, target, what)) {
    return Stopped();
  }
  if (IsXmlInAnyCase(target.View())) {
    return Fail(p, VEKXmlError::DOCUMENT,
                "The processing instruction target '" + std::string(target.View()) +
                    "' is reserved (an XML declaration may only begin the document)");
  }
  // `<?a?>` ends right after its target. Anything else must have a blank there before the body
  // begins.
  const VEKXmlScan close = expect_.Match(q, "?>");
  if (close == VEKXmlScan::MATCHED) {
    input_.Top().pos = q;
    return VEKXmlEvent::NONE;
  }
  if (VEKXmlStops(close) || !expect_.Blanks(q, true, what)) {
    return Stopped();
  }
  input_.Top().pos = q;
  body_ = Body::PI;
  return Scan();
}

// The body of a comment, processing instruction or CDATA section, up to its end; resumed where
// it stopped when the buffer must be refilled.
VEKXmlEvent VEKXmlTokenizer::Scan() {
  VEKXmlInput::Frame& frame = input_.Top();
  const char* const end = frame.end;
  const char* p = frame.pos;
  const char stop = body_ == Body::COMMENT ? '-' : body_ == Body::PI ? '?' : ']';
  const char* const what = body_ == Body::COMMENT ? "A comment"
                           : body_ == Body::PI    ? "A processing instruction"
                                                  : "A CDATA section";
  const char* const inside = body_ == Body::COMMENT ? "a comment"
                             : body_ == Body::PI    ? "a processing instruction"
                                                    : "a CDATA section";
  for (;;) {
    // '-' and '?' may be in the text class themselves, so the first byte of the closing mark is
    // tested separately.
    while (XML_CHAR_CLASS_S.Is(*p, VEKXmlCharClass::TEXT_S) && *p != stop) {
      ++p;
    }
    if (p == end) {
      frame.pos = p;
      return Short(p, what);
    }
    const char c = *p;
    if (c == stop) {
      // The closing mark is `?>`, two bytes, or `-->` or `]]>`, three. Two bytes settle most
      // cases: `-a` cannot close a comment, but `--` at the buffer's end has to wait for its third
      // byte.
      const std::ptrdiff_t need = body_ == Body::PI ? 2 : 3;
      if (end - p < 2 || (end - p < need && p[1] == stop)) {
        frame.pos = p;
        return Short(p, what);
      }
      bool closed = false;
      if (body_ == Body::PI) {
        closed = p[1] == '>';
      } else if (p[1] == stop) {
        closed = p[2] == '>';
        // A comment may not hold `--` except in its closing mark, so `--->` fails too. In a CDATA
        // section `]]` without a `>` is plain text.
        if (!closed && body_ == Body::COMMENT) {
          return Fail(p, VEKXmlError::SYNTAX, "'--' inside a comment");
        }
      }
      if (closed) {
        frame.pos = p + need;
        body_ = Body::NONE;
        return VEKXmlEvent::NONE;
      }
      // Only one byte further, because the closing mark may overlap: in `]]]>` the first bracket
      // is text and the section ends with the other two.
      ++p;
      continue;
    }
    // These have a meaning in content but none inside a body. For a CDATA section `]` never gets
    // here, as it is the stop byte handled above.
    if (c == '<' || c == '&' || c == ']') {
      ++p;
      continue;
    }
    std::size_t length = 0;
    // As in CharData, a character cut by the buffer's end leaves pos at its first byte, and Scan
    // takes it up again from there.
    if (!expect_.Char(p, length, inside)) {
      frame.pos = p;
      return Stopped();
    }
    p += length;
  }
}
