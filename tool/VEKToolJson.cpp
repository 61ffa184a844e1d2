// SPDX-License-Identifier: MIT
#include "VEKToolJson.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are none
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut end).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) {
    return 0;
  }
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return 0;
    }
  }
  return length;
}

// True when every byte of `text` stands for itself in a JSON string: printable ASCII but the
// quote and the backslash, as nearly every name and path is.
bool IsPlainJson(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
      return false;
    }
  }
  return true;
}

} // namespace

std::string VEKJsonString(const std::string& text) {
  std::string out;
  VEKAppendJsonString(text, out);
  return out;
}

void VEKAppendJsonString(std::string_view text, std::string& out) {
  out += '"';
  if (IsPlainJson(text)) {
    out.append(text);
    out += '"';
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Bytes that are not UTF-8 (a file name may hold any) become U+FFFD, one for each byte.
      const std::size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
      } else {
        out.append(text.substr(i, length));
        i += length - 1;
      }
      continue;
    }
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
        out += escaped;
      } else {
        out += c;
      }
    }
  }
  out += '"';
}

VEKJsonObject& VEKJsonObject::AddRaw(const std::string& key, const std::string& json) {
  members_ += (members_.empty() ? "" : ",") + VEKJsonString(key) + ":" + json;
  return *this;
}

VEKJsonObject& VEKJsonObject::Add(const std::string& key, const std::string& value) {
  return AddRaw(key, VEKJsonString(value));
}

VEKJsonObject& VEKJsonObject::Add(const std::string& key, const char* value) {
  return AddRaw(key, VEKJsonString(value));
}

VEKJsonObject& VEKJsonObject::AddNumber(const std::string& key, long long value) {
  return AddRaw(key, std::to_string(value));
}

VEKJsonObject& VEKJsonObject::AddBool(const std::string& key, bool value) {
  return AddRaw(key, value ? "true" : "false");
}

VEKJsonObject& VEKJsonObject::Add(const std::string& key, const std::vector<std::string>& values) {
  std::string json = "[";
  for (const std::string& value : values) {
    json += (json.size() > 1 ? "," : "") + VEKJsonString(value);
  }
  return AddRaw(key, json + "]");
}

VEKJsonObject& VEKJsonObject::Add(const std::string& key, const VEKJsonObject& value) {
  return AddRaw(key, value.Text());
}
