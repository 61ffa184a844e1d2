// SPDX-License-Identifier: MIT
// JSON output: one object a line.
#ifndef VEK_TOOL_JSON_H
#define VEK_TOOL_JSON_H

#include <string>
#include <string_view>
#include <vector>

// `text` as a JSON string, quoted and escaped (control characters as \u00XX); each byte that is
// not part of well-formed UTF-8 becomes U+FFFD, so that the line stays valid JSON.
std::string VEKJsonString(const std::string& text);
// Appends `text` to `out` as VEKJsonString gives it.
void VEKAppendJsonString(std::string_view text, std::string& out);

// Builds one JSON object, its members in the order added.
class VEKJsonObject {
public:
  VEKJsonObject& Add(const std::string& key, const std::string& value);
  VEKJsonObject& Add(const std::string& key, const char* value);
  VEKJsonObject& AddNumber(const std::string& key, long long value);
  VEKJsonObject& AddBool(const std::string& key, bool value);
  VEKJsonObject& Add(const std::string& key, const std::vector<std::string>& values);
  VEKJsonObject& Add(const std::string& key, const VEKJsonObject& value);
  // Adds `json`, which must already be JSON text, as the value of `key`.
  VEKJsonObject& AddRaw(const std::string& key, const std::string& json);
  // The object's text, on one line.
  std::string Text() const { return "{" + members_ + "}"; }

private:
  std::string members_;
};

#endif
