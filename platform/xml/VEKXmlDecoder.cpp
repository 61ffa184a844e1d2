// SPDX-License-Identifier: MIT
#include "VEKXmlDecoder.h"

#include "VEKXmlCharClass.h"
#include "VEKXmlMessage.h"
#include "VEKXmlNames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The encodings read, by family: how the text is decoded once a declaration names one.
enum class Family : std::uint8_t {
  NONE,    // no encoding named
  UNKNOWN, // a name that is not read
  UTF8,
  UTF16,
  LATIN1, // ISO-8859-1
  ASCII,  // US-ASCII
};

// Encoding names as the XML declaration may give them, matched without regard to case.
struct Alias {
  const char* name;
  Family family;
};
constexpr Alias ALIASES_S[] = {
    {"UTF-8", Family::UTF8},        {"UTF8", Family::UTF8},
    {"UTF-16", Family::UTF16},      {"UTF-16LE", Family::UTF16},
    {"UTF-16BE", Family::UTF16},    {"ISO-10646-UCS-2", Family::UTF16},
    {"ISO-8859-1", Family::LATIN1}, {"ISO_8859-1", Family::LATIN1},
    {"ISO8859-1", Family::LATIN1},  {"LATIN1", Family::LATIN1},
    {"LATIN-1", Family::LATIN1},    {"L1", Family::LATIN1},
    {"CP819", Family::LATIN1},      {"IBM819", Family::LATIN1},
    {"ISO-IR-100", Family::LATIN1}, {"CSISOLATIN1", Family::LATIN1},
    {"US-ASCII", Family::ASCII},    {"ASCII", Family::ASCII},
    {"ISO646-US", Family::ASCII},   {"ANSI_X3.4-1968", Family::ASCII},
    {"US", Family::ASCII},          {"IBM367", Family::ASCII},
    {"CP367", Family::ASCII},       {"CSASCII", Family::ASCII},
};

Family FamilyOf(std::string_view name) {
  if (name.empty()) {
    return Family::NONE;
  }
  for (const Alias& alias : ALIASES_S) {
    const std::size_t size = std::strlen(alias.name);
    if (size == name.size() && std::equal(name.begin(), name.end(), alias.name, [](char a, char b) {
          return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
        })) {
      return alias.family;
    }
  }
  return Family::UNKNOWN;
}

// True when `name` (of the UTF-16 family) names the byte order other than little or big endian.
bool IsOtherByteOrder(std::string_view name, bool little) {
  if (name.size() < 2) {
    return false;
  }
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const char order = upper(name[name.size() - 2]);
  // Only a name ending in BE or LE can disagree: "UTF-16BE" is wrong for little-endian text, while
  // "UTF-16" ends in a digit and fits both orders.
  return upper(name.back()) == 'E' && order == (little ? 'B' : 'L');
}

bool IsBlank(char c) {
  return XML_CHAR_CLASS_S.Is(c, VEKXmlCharClass::BLANK_S);
}

// Why the first `n` bytes at `b` cannot be read, when they look like an encoding that is not
// read (UTF-32, by its byte order mark or a '<' in four bytes) or like UTF-16 with neither a
// byte order mark nor a declaration to tell it; null otherwise. Read as UTF-8, such a text
// would only stop at its first null byte, which says nothing of why.
const char* UnreadEncoding(const unsigned char* b, std::size_t n) {
  if (n >= 4) {
    const auto is = [b](int b0, int b1, int b2, int b3) {
      return b[0] == b0 && b[1] == b1 && b[2] == b2 && b[3] == b3;
    };
    if (is(0x00, 0x00, 0xFE, 0xFF) || is(0x00, 0x00, 0x00, 0x3C)) {
      return "The text looks like UTF-32 (big-endian), an encoding this reader does not read "
             "(UTF-8, UTF-16, ISO-8859-1 and US-ASCII are read)";
    }
    if (is(0xFF, 0xFE, 0x00, 0x00) || is(0x3C, 0x00, 0x00, 0x00)) {
      return "The text looks like UTF-32 (little-endian), an encoding this reader does not read "
             "(UTF-8, UTF-16, ISO-8859-1 and US-ASCII are read)";
    }
    if (is(0x00, 0x00, 0x3C, 0x00) || is(0x00, 0x3C, 0x00, 0x00)) {
      return "The text looks like UTF-32 in an unusual byte order, an encoding this reader does "
             "not read (UTF-8, UTF-16, ISO-8859-1 and US-ASCII are read)";
    }
  }
  if (n >= 4 && b[0] == 0x00 && b[1] == 0x3C && b[2] == 0x00 && b[3] != 0x3F) {
    return "The text looks like UTF-16 (big-endian) with neither a byte order mark nor an XML "
           "declaration: such a text is not read (begin it with a byte order mark, or convert it "
           "to UTF-8)";
  }
  if (n >= 4 && b[0] == 0x3C && b[1] == 0x00 && b[2] != 0x3F && b[3] == 0x00) {
    return "The text looks like UTF-16 (little-endian) with neither a byte order mark nor an XML "
           "declaration: such a text is not read (begin it with a byte order mark, or convert it "
           "to UTF-8)";
  }
  return nullptr;
}

} // namespace

void VEKXmlDecoder::Reset(VEKXmlSource* source, std::size_t chunk) {
  source_ = source;
  chunk_ = std::max<std::size_t>(chunk, 1);
  mode_ = Mode::DETECT;
  bom_ = false;
  rawSize_ = DETECT_BYTES_S;
  raw_.reset(new char[rawSize_]);
  rawBegin_ = 0;
  rawEnd_ = 0;
  ended_ = false;
  failure_.clear();
  failureCode_ = VEKXmlError::NONE;
}

// Reads one more chunk behind the bytes not yet decoded; false at the end of the source.
bool VEKXmlDecoder::Fill() {
  if (ended_) {
    return false;
  }
  // The bytes left over move to the front, so that a character split between two reads becomes
  // contiguous and the space behind it is free.
  if (rawBegin_ != 0) {
    std::memmove(raw_.get(), raw_.get() + rawBegin_, rawEnd_ - rawBegin_);
    rawEnd_ -= rawBegin_;
    rawBegin_ = 0;
  }
  // UTF-8 is read straight into the text; only transcoded text needs a chunk of its own here.
  const bool transcoded = mode_ != Mode::DETECT && mode_ != Mode::HELD && mode_ != Mode::UTF8;
  // The buffer grows once the mode is known. The old content fits, since the old size was below
  // chunk_.
  if (transcoded && rawSize_ < chunk_) {
    rawSize_ = chunk_ + DETECT_BYTES_S; // room for what is left over before it
    std::unique_ptr<char[]> raw(new char[rawSize_]);
    std::memcpy(raw.get(), raw_.get(), rawEnd_);
    raw_ = std::move(raw);
  }
  const std::size_t want = std::min(chunk_, rawSize_ - rawEnd_);
  const std::size_t got = source_->Read(raw_.get() + rawEnd_, want);
  if (got == 0) {
    ended_ = true;
    return false;
  }
  rawEnd_ += got;
  return true;
}

std::size_t VEKXmlDecoder::Stop(std::size_t written, const char* why, VEKXmlError code) {
  if (failure_.empty()) {
    failure_ = why;
    failureCode_ = code;
  }
  ended_ = true;
  rawBegin_ = rawEnd_;
  return written;
}

void VEKXmlDecoder::Release() {
  if (mode_ == Mode::HELD_DONE) {
    mode_ = Mode::UTF8;
  }
}

void VEKXmlDecoder::SetChunk(std::size_t chunk) {
  chunk_ = std::max<std::size_t>(chunk, 1);
}

bool VEKXmlDecoder::Declare(std::string_view name, std::string& why) {
  const Family family = FamilyOf(name);
  const std::string quoted = "'" + VEKXmlQuote(name) + "'";
  if (family == Family::UNKNOWN) {
    why = "Unsupported encoding " + quoted + " (UTF-8, UTF-16, ISO-8859-1 and US-ASCII are read)";
    return false;
  }
  switch (mode_) {
  case Mode::UTF16LE:
  case Mode::UTF16BE:
    if (family == Family::NONE && !bom_) {
      why = "A UTF-16 text without a byte order mark must declare its encoding";
      return false;
    }
    if (family != Family::NONE && family != Family::UTF16) {
      why = "The encoding is declared as " + quoted + " but the text is UTF-16";
      return false;
    }
    if (IsOtherByteOrder(name, mode_ == Mode::UTF16LE)) {
      why = "The encoding is declared as " + quoted + " but the text is UTF-16" +
            (mode_ == Mode::UTF16LE ? "LE" : "BE");
      return false;
    }
    return true;
  case Mode::HELD:
  case Mode::HELD_DONE:
  case Mode::UTF8:
  case Mode::DETECT:
    if (family == Family::UTF16) {
      why = "The encoding is declared as " + quoted + " but the text is not UTF-16";
      return false;
    }
    if (bom_ && (family == Family::LATIN1 || family == Family::ASCII)) {
      why = "The encoding is declared as " + quoted +
            " but the text begins with a UTF-8 byte order mark";
      return false;
    }
    mode_ = family == Family::LATIN1  ? Mode::LATIN1
            : family == Family::ASCII ? Mode::ASCII
                                      : Mode::UTF8;
    return true;
  default:
    return true;
  }
}

std::size_t VEKXmlDecoder::Decode(char* out, std::size_t room) {
  if (ended_ && rawBegin_ == rawEnd_) {
    return 0; // the source's end, or a stop: nothing is read after a null character
  }
  if (mode_ == Mode::DETECT) {
    // Up to six bytes tell the encoding family and whether a declaration comes first.
    while (rawEnd_ - rawBegin_ < 6 && Fill()) {
    }
    const auto* b = reinterpret_cast<const unsigned char*>(raw_.get() + rawBegin_);
    const std::size_t n = rawEnd_ - rawBegin_;
    if (const char* unread = UnreadEncoding(b, n)) {
      mode_ = Mode::UTF8;
      return Stop(0, unread);
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
      mode_ = Mode::UTF8;
      bom_ = true;
    } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
      mode_ = Mode::UTF16LE;
      bom_ = true;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
      mode_ = Mode::UTF16BE;
      bom_ = true;
    } else if (n >= 4 && b[0] == 0x3C && b[1] == 0 && b[2] == 0x3F && b[3] == 0) {
      mode_ = Mode::UTF16LE;
    } else if (n >= 4 && b[0] == 0 && b[1] == 0x3C && b[2] == 0 && b[3] == 0x3F) {
      mode_ = Mode::UTF16BE;
    } else if (n >= 6 && std::memcmp(b, "<?xml", 5) == 0 && IsBlank(static_cast<char>(b[5]))) {
      mode_ = Mode::HELD;
    } else {
      mode_ = Mode::UTF8;
    }
  }
  switch (mode_) {
  case Mode::UTF16LE:
  case Mode::UTF16BE:
    return DecodeUtf16(out, room);
  case Mode::LATIN1:
  case Mode::ASCII:
    return DecodeByteWise(out, room);
  case Mode::HELD_DONE:
    return 0; // until Declare or Release

  default:
    break;
  }
  std::size_t written = 0;
  if (rawBegin_ == rawEnd_ && mode_ == Mode::UTF8) {
    // Straight from the source into the text: nothing to transcode.
    written = source_->Read(out, std::min(room, chunk_));
    if (written == 0) {
      ended_ = true;
    }
  } else {
    if (rawBegin_ == rawEnd_ && !Fill()) {
      return 0;
    }
    std::size_t n = std::min(room, rawEnd_ - rawBegin_);
    const char* from = raw_.get() + rawBegin_;
    if (mode_ == Mode::HELD) {
      // Up to the declaration's end, then wait for Declare.
      if (const void* close = std::memchr(from, '>', n)) {
        n = static_cast<std::size_t>(static_cast<const char*>(close) - from) + 1;
        mode_ = Mode::HELD_DONE;
      }
    }
    std::memcpy(out, from, n);
    rawBegin_ += n;
    written = n;
  }
  if (const void* null = std::memchr(out, '\0', written)) {
    return Stop(static_cast<std::size_t>(static_cast<const char*>(null) - out),
                "Null character in the text", VEKXmlError::CHARACTER);
  }
  return written;
}

std::size_t VEKXmlDecoder::DecodeUtf16(char* out, std::size_t room) {
  std::size_t written = 0;
  const bool little = mode_ == Mode::UTF16LE;
  while (written == 0) {
    while (room - written >= 4) {
      if (rawEnd_ - rawBegin_ < 2) {
        break;
      }
      const auto* b = reinterpret_cast<const unsigned char*>(raw_.get() + rawBegin_);
      const std::uint32_t unit = little ? (b[0] | (b[1] << 8)) : ((b[0] << 8) | b[1]);
      std::uint32_t code = unit;
      std::size_t used = 2;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (rawEnd_ - rawBegin_ < 4) {
          break;
        }
        const std::uint32_t low = little ? (b[2] | (b[3] << 8)) : ((b[2] << 8) | b[3]);
        if (low < 0xDC00 || low > 0xDFFF) {
          return Stop(written, "Lone surrogate in the UTF-16 text");
        }
        code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        used = 4;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return Stop(written, "Lone surrogate in the UTF-16 text");
      } else if (unit == 0) {
        return Stop(written, "Null character in the text", VEKXmlError::CHARACTER);
      }
      written += VEKEncodeUtf8(code, out + written);
      rawBegin_ += used;
    }
    if (written != 0 || room < 4) {
      break;
    }
    if (!Fill()) {
      if (rawEnd_ != rawBegin_) {
        return Stop(written, "The UTF-16 text ends inside a character");
      }
      return 0;
    }
  }
  return written;
}

std::size_t VEKXmlDecoder::DecodeByteWise(char* out, std::size_t room) {
  if (rawBegin_ == rawEnd_ && !Fill()) {
    return 0;
  }
  std::size_t written = 0;
  while (rawBegin_ < rawEnd_ && room - written >= 2) {
    const auto byte = static_cast<unsigned char>(raw_[rawBegin_]);
    if (byte == 0) {
      return Stop(written, "Null character in the text", VEKXmlError::CHARACTER);
    }
    if (byte >= 0x80 && mode_ == Mode::ASCII) {
      return Stop(written, "A byte above 127 in a US-ASCII text");
    }
    written += VEKEncodeUtf8(byte, out + written);
    ++rawBegin_;
  }
  return written;
}
