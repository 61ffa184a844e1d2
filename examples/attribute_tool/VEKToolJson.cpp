/*
 * Builds JSON objects as text, member by member. Each adder renders its value to JSON and hands it
 * to AddRaw, which appends it to members_ and returns the object so that calls chain. Members keep
 * call order, and a repeated key is not merged.
 */
#include "VEKToolJson.h"

#include <cstdio>

std::string VEKJsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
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
  return out + "\"";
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
    // Size 1 means only the bracket so far, hence no comma before the first value; an empty list
    // gives [].
    json += (json.size() > 1 ? "," : "") + VEKJsonString(value);
  }
  return AddRaw(key, json + "]");
}

VEKJsonObject& VEKJsonObject::Add(const std::string& key, const VEKJsonObject& value) {
  // Rendered now, so members added to value later do not appear here.
  return AddRaw(key, value.Text());
}
