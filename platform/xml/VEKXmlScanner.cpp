// SPDX-License-Identifier: MIT
#include "VEKXmlScanner.h"

#include "VEKXmlNames.h"

VEKXmlScan VEKXmlScanCharRef(const char*& p, const char* end, std::uint32_t& code) {
  const char* q = p + 2; // past "&#"
  const bool hex = q < end && *q == 'x';
  q += hex ? 1 : 0;
  std::uint32_t value = 0;
  bool tooLarge = false;
  const char* digits = q;
  for (; q < end; ++q) {
    const char c = *q;
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = (c | 0x20) - 'a' + 10;
    } else {
      break;
    }
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    if (value > 0x10FFFF) {
      tooLarge = true; // stays too large: no overflow
      value = 0x110000;
    }
  }
  if (q == end) {
    return VEKXmlScan::MORE;
  }
  if (q == digits || *q != ';') {
    return VEKXmlScan::NO;
  }
  if (tooLarge || !VEKIsXmlChar(value)) {
    return VEKXmlScan::FAILED;
  }
  code = value;
  p = q + 1;
  return VEKXmlScan::MATCHED;
}
