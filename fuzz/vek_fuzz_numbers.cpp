// SPDX-License-Identifier: MIT
// Text and format -> VEKUnicodeString::ConvertToNum, and a double and format -> BuildFromNum.
// BuildFromNum must give exactly what snprintf gives for every format it accepts and refuse
// every other one; ConvertToNum must read what sscanf reads with the same conversion; and
// a value printed with 17 significant digits must read back to the same bits.
#include "VEKFuzzSupport.h"

#include "VEKUnicodeString.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsFloatConversion(char c) {
  return c != '\0' && std::strchr("eEfFgG", c) != nullptr;
}

// Reads a run of digits; false when its value exceeds `limit`.
bool ReadNumber(const char*& p, long limit) {
  long value = 0;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) {
      return false;
    }
  }
  return true;
}

// The printf formats that BuildFromNum documents: %[flags][width][.precision][l]conversion with
// width and precision at most 4096.
bool IsPrintfFloatFormat(const std::string& format) {
  const char* p = format.c_str();
  if (*p++ != '%') {
    return false;
  }
  while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) {
    ++p;
  }
  if (!ReadNumber(p, 4096)) {
    return false;
  }
  if (*p == '.') {
    ++p;
    if (!ReadNumber(p, 4096)) {
      return false;
    }
  }
  if (*p == 'l') {
    ++p;
  }
  return IsFloatConversion(*p) && p[1] == '\0';
}

// The scanf formats that ConvertToNum documents: %[width][l]conversion, width not zero. Gives the
// width (0: none); `certain` is false for widths so large that refusing them is also allowed.
bool IsScanfFloatFormat(const std::string& format, std::size_t& width, bool& certain) {
  certain = true;
  width = 0;
  const char* p = format.c_str();
  if (*p++ != '%') {
    return false;
  }
  const char* digits = p;
  while (IsDigit(*p)) {
    ++p;
  }
  const std::string widthText(digits, p);
  if (!widthText.empty()) {
    if (widthText.find_first_not_of('0') == std::string::npos) {
      return false;
    }
    const std::size_t significant = widthText.size() - widthText.find_first_not_of('0');
    certain = significant <= 8;
    width = certain ? static_cast<std::size_t>(std::strtoul(widthText.c_str(), nullptr, 10)) : 0;
  }
  if (*p == 'l') {
    ++p;
  }
  return IsFloatConversion(*p) && p[1] == '\0';
}

bool SameNumber(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b);
  }
  return std::memcmp(&a, &b, sizeof a) == 0;
}

const char* const PRINTF_FORMATS_S[] = {"%g",    "%e",      "%f",       "%G",    "%.17g",
                                        "%#g",   "%+.3e",   "%-12.4f",  "%010g", "% .0e",
                                        "%#.0f", "%.4096f", "%4096.3g", "%lf",   "%#.0g"};
const char* const SCANF_FORMATS_S[] = {"%le", "%lf", "%lg", "%e", "%3le", "%1lf", "%10g", "%lE"};

std::string ConsumeFormat(FuzzedDataProvider& in, const char* const* table, std::size_t count) {
  const std::size_t choice = in.ConsumeIntegralInRange<std::size_t>(0, count);
  // The services take a C string: a format ends at its first null byte.
  return choice < count ? std::string(table[choice]) : in.ConsumeRandomLengthString(16).c_str();
}

void CheckBuild(double value, const std::string& format) {
  VEKUnicodeString text("unchanged");
  const HRESULT hr = text.BuildFromNum(value, format.c_str());
  if (!IsPrintfFloatFormat(format)) {
    VEK_FUZZ_CHECK(hr == E_INVALIDARG);
    VEK_FUZZ_CHECK(text == VEKUnicodeString("unchanged"));
    return;
  }
  VEK_FUZZ_CHECK(hr == S_OK);
  // The format has been checked above to be one floating conversion with bounded fields.
  std::vector<char> expected(2 * 4096 + 1024);
  const int size = std::snprintf(expected.data(), expected.size(), format.c_str(), value);
  VEK_FUZZ_CHECK(size >= 0 && static_cast<std::size_t>(size) < expected.size());
  VEK_FUZZ_CHECK(text == VEKUnicodeString(expected.data(), static_cast<std::size_t>(size)));
}

void CheckConvert(const std::string& bytes, const std::string& format) {
  const VEKUnicodeString text(bytes.data(), bytes.size());
  double out = 12345.0;
  const HRESULT hr = text.ConvertToNum(&out, format.c_str());
  VEK_FUZZ_CHECK(text.ConvertToNum(nullptr, format.c_str()) == E_INVALIDARG);

  std::size_t width = 0;
  bool certain = true;
  if (!IsScanfFloatFormat(format, width, certain)) {
    VEK_FUZZ_CHECK(hr == E_INVALIDARG && out == 12345.0);
    return;
  }
  if (!certain) {
    VEK_FUZZ_CHECK(hr == S_OK || hr == E_FAIL || hr == E_INVALIDARG);
    return;
  }
  // sscanf reads the same conversion, as a double, from the text up to its first null byte.
  std::string conversion = "%";
  if (width > 0) {
    conversion += std::to_string(width);
  }
  conversion += 'l';
  conversion += format.back();
  double expected = 0.0;
  if (std::sscanf(bytes.c_str(), conversion.c_str(), &expected) != 1) {
    VEK_FUZZ_CHECK(hr == E_FAIL && out == 12345.0);
  } else {
    VEK_FUZZ_CHECK(hr == S_OK && SameNumber(out, expected));
  }
}

void CheckRoundTrip(double value) {
  VEKUnicodeString text;
  VEK_FUZZ_CHECK(text.BuildFromNum(value, "%.17g") == S_OK);
  double back = 0.0;
  VEK_FUZZ_CHECK(text.ConvertToNum(&back, "%le") == S_OK);
  VEK_FUZZ_CHECK(SameNumber(back, value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string printfFormat =
      ConsumeFormat(in, PRINTF_FORMATS_S, sizeof PRINTF_FORMATS_S / sizeof *PRINTF_FORMATS_S);
  const std::string scanfFormat =
      ConsumeFormat(in, SCANF_FORMATS_S, sizeof SCANF_FORMATS_S / sizeof *SCANF_FORMATS_S);
  const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  const std::string text = in.ConsumeRemainingBytesAsString();

  CheckBuild(value, printfFormat);
  CheckRoundTrip(value);
  CheckConvert(text, scanfFormat);
  // The text that ConvertToNum read, printed again, reads back to the same number.
  double read = 0.0;
  const VEKUnicodeString source(text.data(), text.size());
  if (source.ConvertToNum(&read, "%le") == S_OK) {
    CheckRoundTrip(read);
  }
  return 0;
}
