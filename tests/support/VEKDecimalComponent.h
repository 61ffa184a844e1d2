// SPDX-License-Identifier: MIT
// The decimal rule of a colour component, the plain way, for tests and fuzzers to hold the
// readers to: digits only, at most 255, read one by one.
#ifndef VEK_DECIMAL_COMPONENT_H
#define VEK_DECIMAL_COMPONENT_H

#include <string>

// True, with `value` set, when `text` (not empty) is a component by the rule.
inline bool VEKComponentByTheLoop(const std::string& text, int& value) {
  int parsed = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    parsed = parsed * 10 + (c - '0');
    if (parsed > 255) {
      return false;
    }
  }
  value = parsed;
  return true;
}

#endif
