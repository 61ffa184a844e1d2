// SPDX-License-Identifier: MIT
#include "VEKNumberText.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsFloatConversion(char c) {
  return c == 'e' || c == 'E' || c == 'f' || c == 'F' || c == 'g' || c == 'G';
}

// Reads a run of decimal digits at `p` as a field value; false when it exceeds `limit`.
bool ReadField(const char*& p, int limit, int& value) {
  value = 0;
  while (IsDigit(*p)) {
    value = value * 10 + (*p - '0');
    if (value > limit) {
      return false;
    }
    ++p;
  }
  return true;
}

// The "C" locale, made once and never changed or freed; null if it cannot be made.
locale_t CLocale() {
  static const locale_t C_LOCALE_S = newlocale(LC_ALL_MASK, "C", nullptr);
  return C_LOCALE_S;
}

// Makes the calling thread use `locale` until the end of the scope, then restores the thread's
// previous locale and errno, so that a call into the C library leaves no trace for the caller.
class VEKThreadLocaleScope {
public:
  explicit VEKThreadLocaleScope(locale_t locale) : error_(errno), previous_(uselocale(locale)) {}
  ~VEKThreadLocaleScope() {
    uselocale(previous_);
    errno = error_;
  }
  VEKThreadLocaleScope(const VEKThreadLocaleScope&) = delete;
  VEKThreadLocaleScope& operator=(const VEKThreadLocaleScope&) = delete;

private:
  int error_;
  locale_t previous_;
};

// Powers of ten that a double holds exactly.
constexpr double EXACT_POWERS_OF_TEN_S[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// `value` (finite, positive) times 10^power with one rounding, or false when 10^power is not
// exact.
bool ScaleByPowerOfTen(double value, int power, double& scaled) {
  if (power >= 0 && power <= 22) {
    scaled = value * EXACT_POWERS_OF_TEN_S[power];
    return true;
  }
  if (power < 0 && power >= -22) {
    scaled = value / EXACT_POWERS_OF_TEN_S[-power];
    return true;
  }
  return false;
}

// Writes the decimal digits of `number` (fewer than 10^19), most significant first; returns the
// end.
char* WriteDigits(std::uint64_t number, int count, char* out) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  return out + count;
}

// Plain decimals ("0.35", "12", ".5") of at most 15 significant digits and no exponent: their
// digits, an integer that a double holds exactly, divided by an exact power of ten give the
// correctly rounded value in one operation, as from_chars would. False for anything else,
// which the general path takes.
bool ScanPlainDecimal(const char* p, const char* end, double& magnitude) {
  // The common text first: digits, an optional point and digits, 15 digits at most in all
  // (leading zeros included), then the end or a byte that is no digit, point or exponent. Its
  // value is the loop's below: leading zeros add nothing to the digits and count as fraction
  // digits alike. Any other text goes to the loop.
  {
    const char* q = p;
    std::uint64_t value = 0;
    int count = 0;
    while (q < end && IsDigit(*q)) {
      value = value * 10 + static_cast<std::uint64_t>(*q - '0');
      ++q;
      ++count;
    }
    int places = 0;
    if (q < end && *q == '.') {
      ++q;
      while (q < end && IsDigit(*q)) {
        value = value * 10 + static_cast<std::uint64_t>(*q - '0');
        ++q;
        ++places;
      }
    }
    count += places;
    if (count != 0 && count <= 15 &&
        !(q < end && (*q == 'e' || *q == 'E' || *q == '.' || IsDigit(*q)))) {
      magnitude = static_cast<double>(value) / EXACT_POWERS_OF_TEN_S[places];
      return true;
    }
  }
  std::uint64_t digits = 0;
  int significant = 0;
  int fraction = 0; // digits after the point
  bool point = false;
  bool anyDigit = false;
  for (; p < end; ++p) {
    if (IsDigit(*p)) {
      anyDigit = true;
      fraction += point ? 1 : 0;
      if (digits == 0 && *p == '0') {
        continue; // a leading zero
      }
      if (++significant > 15) {
        return false;
      }
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit || (p < end && (*p == 'e' || *p == 'E')) || fraction > 22) {
    return false;
  }
  magnitude = static_cast<double>(digits) / EXACT_POWERS_OF_TEN_S[fraction];
  return true;
}

} // namespace

// The digits come from one correctly rounded product value * 10^k, which lies within half an
// ulp of the exact one: unless it falls within an ulp of a rounding tie, or of the ends of the
// digit range, its nearest integer is that of the exact product, which printf prints.
std::size_t VEKFormatFloatFast(double value, const VEKPrintfFloatSpec& form, char* buffer) {
  const int precision = form.precision < 0 ? 6 : (form.precision == 0 ? 1 : form.precision);
  if (form.conversion != 'g' || form.width != 0 || form.plusSign || form.spaceSign ||
      form.alternate || precision > 15 || !std::isfinite(value)) {
    return 0;
  }
  char* out = buffer;
  if (std::signbit(value)) {
    *out++ = '-';
    value = -value;
  }
  if (value == 0.0) {
    *out++ = '0';
    return static_cast<std::size_t>(out - buffer);
  }
  if (value < std::numeric_limits<double>::min()) {
    return 0; // subnormal
  }
  // The decimal exponent, from the binary one; corrected once below if one too low.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int binaryExponent = static_cast<int>(bits >> 52) - 1023;
  const double estimate = binaryExponent * 0.30102999566398119521;
  int exponent = static_cast<int>(estimate);
  if (exponent > estimate) {
    --exponent; // floor, not truncation, below zero
  }
  const double low = EXACT_POWERS_OF_TEN_S[precision - 1];
  const double high = EXACT_POWERS_OF_TEN_S[precision];
  double scaled = 0.0;
  if (!ScaleByPowerOfTen(value, precision - 1 - exponent, scaled)) {
    return 0;
  }
  if (scaled >= high) {
    ++exponent;
    if (!ScaleByPowerOfTen(value, precision - 1 - exponent, scaled)) {
      return 0;
    }
  }
  // An ulp of a value below 2^50 is at most 2^-3; the margin of four ulps holds the half ulp
  // of the product's rounding with room.
  const double margin = scaled * 0x1p-50;
  const auto whole = static_cast<double>(static_cast<std::uint64_t>(scaled));
  if (scaled < low + margin || scaled >= high - margin ||
      std::fabs(scaled - whole - 0.5) <= margin) {
    return 0;
  }
  auto digits = static_cast<std::uint64_t>(whole) + (scaled - whole > 0.5 ? 1 : 0);
  if (static_cast<double>(digits) >= high) {
    digits /= 10;
    ++exponent;
  }
  // Trailing zeros go, as %g without '#' drops them.
  int count = precision;
  while (count > 1 && digits % 10 == 0) {
    digits /= 10;
    --count;
  }
  if (exponent < -4 || exponent >= precision) {
    char* const first = out;
    out = WriteDigits(digits, count, out + 1);
    first[0] = first[1];
    if (count > 1) {
      first[1] = '.';
    } else {
      out = first + 1;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out = WriteDigits(static_cast<std::uint64_t>(magnitude), magnitude >= 100 ? 3 : 2, out);
  } else if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > exponent; --i) {
      *out++ = '0';
    }
    out = WriteDigits(digits, count, out);
  } else if (count > exponent + 1) {
    // Integer part, point, fraction.
    char* const first = out;
    out = WriteDigits(digits, count, out + 1);
    for (int i = 0; i <= exponent; ++i) {
      first[i] = first[i + 1];
    }
    first[exponent + 1] = '.';
  } else {
    out = WriteDigits(digits, count, out);
    for (int i = count; i <= exponent; ++i) {
      *out++ = '0';
    }
  }
  return static_cast<std::size_t>(out - buffer);
}

bool VEKParsePrintfFloatFormat(const char* format, VEKPrintfFloatSpec& form) {
  if (format == nullptr || *format != '%') {
    return false;
  }
  VEKPrintfFloatSpec parsed;
  const char* p = format + 1;
  for (;; ++p) {
    if (*p == '+') {
      parsed.plusSign = true;
    } else if (*p == ' ') {
      parsed.spaceSign = true;
    } else if (*p == '#') {
      parsed.alternate = true;
    } else if (*p != '-' && *p != '0') { // left alignment and zero padding are snprintf's alone
      break;
    }
  }
  if (!ReadField(p, MAX_FORMAT_FIELD_S, parsed.width)) {
    return false;
  }
  if (*p == '.') {
    ++p;
    if (!ReadField(p, MAX_FORMAT_FIELD_S, parsed.precision)) {
      return false;
    }
  }
  if (*p == 'l') {
    ++p;
  }
  if (!IsFloatConversion(*p) || p[1] != '\0') {
    return false;
  }
  parsed.conversion = *p;
  form = parsed;
  return true;
}

// Without the "C" locale the decimal point could follow whatever locale the thread has, and the
// global one proves nothing (any thread may change it), so then nothing is formatted.
std::size_t VEKFormatFloat(double value, const char* format, char* buffer) {
  const locale_t c = CLocale();
  if (c == nullptr) {
    return 0;
  }
  const VEKThreadLocaleScope scope(c);
  const int size = std::snprintf(buffer, MAX_FORMATTED_SIZE_S, format, value);
  return size > 0 && static_cast<std::size_t>(size) < MAX_FORMATTED_SIZE_S
             ? static_cast<std::size_t>(size)
             : 0;
}

bool VEKParseScanfFloatFormat(const char* format, std::size_t& width) {
  if (format == nullptr || *format != '%') {
    return false;
  }
  if (format[1] == 'l' && format[2] == 'e' && format[3] == '\0') {
    width = 0; // "%le", the readers' format, without the field scan
    return true;
  }
  const char* p = format + 1;
  int parsed = 0;
  const bool hasWidth = IsDigit(*p);
  if (!ReadField(p, std::numeric_limits<int>::max() / 10, parsed) || (hasWidth && parsed == 0)) {
    return false;
  }
  if (*p == 'l') {
    ++p;
  }
  if (!IsFloatConversion(*p) || p[1] != '\0') {
    return false;
  }
  width = static_cast<std::size_t>(parsed);
  return true;
}

bool VEKScanFloat(const char* text, std::size_t size, std::size_t width, double& value) {
  const char* p = text;
  const char* end = text + size;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) {
    ++p;
  }
  if (width > 0 && static_cast<std::size_t>(end - p) > width) {
    end = p + width;
  }
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) {
    ++p;
  }
  const bool hexadecimal = end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  double magnitude = 0.0;
  if (!hexadecimal && ScanPlainDecimal(p, end, magnitude)) {
    value = negative ? -magnitude : magnitude;
    return true;
  }
  // Every other text is read by sscanf itself, with the same field width: strtod differs from it
  // on "0x" without digits, on "infin" and on "nan(...)", and has no field width.
  const locale_t c = CLocale();
  if (c == nullptr) {
    return false; // no "C" locale: see VEKFormatFloat
  }
  char format[24] = "%";
  char* formatEnd = width > 0 ? std::to_chars(format + 1, format + 16, width).ptr : format + 1;
  std::memcpy(formatEnd, "le", 3);
  double read = 0.0;
  const VEKThreadLocaleScope scope(c);
  if (std::sscanf(text, format, &read) != 1) {
    return false;
  }
  value = read;
  return true;
}
