// SPDX-License-Identifier: MIT
#include "VEKNumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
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

char ToUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoreCase(const char* text, std::size_t size, const char* word) {
  const std::size_t length = std::strlen(word);
  if (size < length) {
    return false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (ToUpperAscii(text[i]) != ToUpperAscii(word[i])) {
      return false;
    }
  }
  return true;
}

// The decimal exponent of a finite, positive `value` before any rounding.
int ExactExponent(double value) {
  // 800 digits hold the exact decimal expansion of any double.
  char text[1024];
  const char* end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 800).ptr;
  const char* exponentText = static_cast<const char*>(std::memchr(text, 'e', end - text));
  int exponent = 0;
  std::from_chars(exponentText + (exponentText[1] == '+' ? 2 : 1), end, exponent);
  return exponent;
}

// Writes the digits of a finite, non-negative `value` for conversion `e`, `f` or `g` into
// [first, last); `alternate` keeps trailing zeros and always shows a decimal point.
char* FormatDigits(double value, char conversion, int precision, bool alternate, char* first,
                   char* last) {
  if (conversion == 'f') {
    char* end = std::to_chars(first, last, value, std::chars_format::fixed, precision).ptr;
    if (alternate && precision == 0) {
      *end++ = '.';
    }
    return end;
  }
  if (conversion == 'e') {
    char* end = std::to_chars(first, last, value, std::chars_format::scientific, precision).ptr;
    if (alternate && precision == 0) {
      // "de+XX" becomes "d.e+XX".
      std::memmove(first + 2, first + 1, static_cast<std::size_t>(end - first - 1));
      first[1] = '.';
      ++end;
    }
    return end;
  }
  const int significant = precision == 0 ? 1 : precision;
  if (!alternate) {
    return std::to_chars(first, last, value, std::chars_format::general, significant).ptr;
  }
  // %#g: the exponent of the %e form decides between fixed and scientific; zeros stay.
  char* end = std::to_chars(first, last, value, std::chars_format::scientific, significant - 1).ptr;
  const char* exponentText = static_cast<const char*>(std::memchr(first, 'e', end - first));
  int exponent = 0;
  std::from_chars(exponentText + (exponentText[1] == '+' ? 2 : 1), end, exponent);
  if (exponent < -4 || exponent >= significant) {
    // Where rounding carries a value of `significant` integer digits into one more, the C
    // library keeps the fraction digits of the fixed form it had chosen: "%#.3g" of 999.5 is
    // "1.e+03".
    const bool carried = exponent == significant && ExactExponent(value) == significant - 1;
    return FormatDigits(value, 'e', carried ? 0 : significant - 1, true, first, last);
  }
  return FormatDigits(value, 'f', significant - 1 - exponent, true, first, last);
}

// Reads a decimal exponent after 'e' or 'E', saturating far beyond the double range.
long ReadExponent(const char* p, const char* end) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  long value = 0;
  for (; p < end && IsDigit(*p); ++p) {
    if (value < 1000000) {
      value = value * 10 + (*p - '0');
    }
  }
  return negative ? -value : value;
}

// For a decimal text that std::from_chars found out of range: true when it overflows (its
// magnitude is above the range), false when it underflows.
bool DecimalOverflows(const char* first, const char* end) {
  long leadingDigits = 0; // significant digits before the point
  long fractionZeros = 0; // zeros after the point before the first significant digit
  bool seenSignificant = false;
  bool inFraction = false;
  const char* p = first;
  for (; p < end; ++p) {
    if (*p == '.') {
      inFraction = true;
    } else if (IsDigit(*p)) {
      if (!inFraction) {
        if (seenSignificant || *p != '0') {
          seenSignificant = true;
          ++leadingDigits;
        }
      } else if (!seenSignificant) {
        if (*p == '0') {
          ++fractionZeros;
        } else {
          seenSignificant = true;
        }
      }
    } else {
      break;
    }
  }
  const long exponent = (p < end && (*p == 'e' || *p == 'E')) ? ReadExponent(p + 1, end) : 0;
  const long magnitude = (leadingDigits > 0 ? leadingDigits - 1 : -(fractionZeros + 1)) + exponent;
  return magnitude > 0;
}

// The same for a hexadecimal mantissa and binary exponent.
bool HexOverflows(const char* first, const char* end) {
  long leadingDigits = 0; // significant digits before the point
  long fractionZeros = 0; // zeros after the point before the first significant digit
  bool seenSignificant = false;
  bool inFraction = false;
  const char* p = first;
  for (; p < end && (*p == '.' || std::isxdigit(static_cast<unsigned char>(*p))); ++p) {
    if (*p == '.') {
      inFraction = true;
    } else if (!inFraction) {
      if (seenSignificant || *p != '0') {
        seenSignificant = true;
        ++leadingDigits;
      }
    } else if (!seenSignificant) {
      if (*p == '0') {
        ++fractionZeros;
      } else {
        seenSignificant = true;
      }
    }
  }
  const long exponent = (p < end && (*p == 'p' || *p == 'P')) ? ReadExponent(p + 1, end) : 0;
  return (leadingDigits > 0 ? 4 * leadingDigits : -4 * fractionZeros) + exponent > 0;
}

// End of the hexadecimal number text (after "0x") that starts at `first`: a 'p' joins it only
// when a decimal exponent follows, which std::from_chars does not check ("6p+-3" is 6).
const char* HexNumberEnd(const char* first, const char* end) {
  const char* p = first;
  bool point = false;
  // Hexadecimal digits with at most one point; a second point ends the number.
  while (p < end && ((*p == '.' && !point) || std::isxdigit(static_cast<unsigned char>(*p)))) {
    point = point || *p == '.';
    ++p;
  }
  if (p == end || (*p != 'p' && *p != 'P')) {
    return p;
  }
  const char* digits = p + 1;
  if (digits < end && (*digits == '+' || *digits == '-')) {
    ++digits;
  }
  if (digits == end || !IsDigit(*digits)) {
    return p;
  }
  while (digits < end && IsDigit(*digits)) {
    ++digits;
  }
  return digits;
}

bool IsHexDigit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Powers of ten that a double holds exactly.
constexpr double EXACT_POWERS_OF_TEN[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// `value` (finite, positive) times 10^power with one rounding, or false when 10^power is not
// exact.
bool ScaleByPowerOfTen(double value, int power, double& scaled) {
  if (power >= 0 && power <= 22) {
    scaled = value * EXACT_POWERS_OF_TEN[power];
    return true;
  }
  if (power < 0 && power >= -22) {
    scaled = value / EXACT_POWERS_OF_TEN[-power];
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
  magnitude = static_cast<double>(digits) / EXACT_POWERS_OF_TEN[fraction];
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
  const double low = EXACT_POWERS_OF_TEN[precision - 1];
  const double high = EXACT_POWERS_OF_TEN[precision];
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
    if (*p == '-') {
      parsed.leftAlign = true;
    } else if (*p == '+') {
      parsed.plusSign = true;
    } else if (*p == ' ') {
      parsed.spaceSign = true;
    } else if (*p == '#') {
      parsed.alternate = true;
    } else if (*p == '0') {
      parsed.zeroPad = true;
    } else {
      break;
    }
  }
  if (!ReadField(p, VEK_MAX_FORMAT_FIELD, parsed.width)) {
    return false;
  }
  if (*p == '.') {
    ++p;
    if (!ReadField(p, VEK_MAX_FORMAT_FIELD, parsed.precision)) {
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

std::size_t VEKFormatFloat(double value, const VEKPrintfFloatSpec& form, char* buffer) {
  const bool upper = form.conversion == 'E' || form.conversion == 'F' || form.conversion == 'G';
  const char conversion = static_cast<char>(upper ? form.conversion - 'A' + 'a' : form.conversion);
  const int precision = form.precision < 0 ? 6 : form.precision;

  char sign = '\0';
  if (std::signbit(value)) {
    sign = '-';
  } else if (form.plusSign) {
    sign = '+';
  } else if (form.spaceSign) {
    sign = ' ';
  }

  // The digits go after room for the sign and the padding.
  char* const digits = buffer + VEK_MAX_FORMAT_FIELD + 1;
  char* const limit = buffer + VEK_MAX_FORMATTED_SIZE;
  char* end = digits;
  const bool finite = std::isfinite(value);
  if (finite) {
    end = FormatDigits(std::fabs(value), conversion, precision, form.alternate, digits, limit);
  } else {
    const char* word = std::isnan(value) ? "nan" : "inf";
    std::memcpy(digits, word, 3);
    end += 3;
  }
  if (upper) {
    for (char* p = digits; p < end; ++p) {
      *p = ToUpperAscii(*p);
    }
  }

  const std::size_t body = static_cast<std::size_t>(end - digits) + (sign != '\0' ? 1 : 0);
  const auto width = static_cast<std::size_t>(form.width);
  const std::size_t padding = width > body ? width - body : 0;
  char* out = buffer;
  if (padding > 0 && !form.leftAlign && !(form.zeroPad && finite)) {
    std::memset(out, ' ', padding);
    out += padding;
  }
  if (sign != '\0') {
    *out++ = sign;
  }
  if (padding > 0 && !form.leftAlign && form.zeroPad && finite) {
    std::memset(out, '0', padding);
    out += padding;
  }
  const auto digitCount = static_cast<std::size_t>(end - digits);
  std::memmove(out, digits, digitCount);
  out += digitCount;
  if (padding > 0 && form.leftAlign) {
    std::memset(out, ' ', padding);
    out += padding;
  }
  return static_cast<std::size_t>(out - buffer);
}

bool VEKParseScanfFloatFormat(const char* format, std::size_t& width) {
  if (format == nullptr || *format != '%') {
    return false;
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
  // True when the field width, not the end of the text, ends the field.
  const bool widthEnds = width > 0 && static_cast<std::size_t>(end - p) >= width;
  if (width > 0 && static_cast<std::size_t>(end - p) > width) {
    end = p + width;
  }
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const auto rest = static_cast<std::size_t>(end - p);
  double magnitude = 0.0;
  const bool hexadecimal = rest >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (!hexadecimal && ScanPlainDecimal(p, end, magnitude)) {
    value = negative ? -magnitude : magnitude;
    return true;
  }
  if (EqualsIgnoreCase(p, rest, "nan")) {
    magnitude = std::numeric_limits<double>::quiet_NaN();
  } else if (EqualsIgnoreCase(p, rest, "inf")) {
    // An 'i' after "inf" commits the field to "infinity", as in the C library.
    if (rest > 3 && ToUpperAscii(p[3]) == 'I' && !EqualsIgnoreCase(p, rest, "infinity")) {
      return false;
    }
    magnitude = std::numeric_limits<double>::infinity();
  } else if (rest >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // After "0x" the C library wants a hexadecimal digit or a point; only a field width that
    // ends right after the prefix makes it read as zero.
    if (rest >= 3 && (IsHexDigit(p[2]) || (p[2] == '.' && rest >= 4 && IsHexDigit(p[3])))) {
      const char* const hexEnd = HexNumberEnd(p + 2, end);
      const std::from_chars_result r =
          std::from_chars(p + 2, hexEnd, magnitude, std::chars_format::hex);
      if (r.ec == std::errc::result_out_of_range) {
        magnitude = HexOverflows(p + 2, hexEnd) ? std::numeric_limits<double>::infinity() : 0.0;
      } else if (r.ec != std::errc()) {
        return false;
      }
    } else if (!((rest == 2 && widthEnds) || (rest >= 3 && p[2] == '.'))) {
      return false;
    }
  } else {
    if (rest == 0 || !(IsDigit(*p) || (*p == '.' && rest >= 2 && IsDigit(p[1])))) {
      return false;
    }
    const std::from_chars_result r = std::from_chars(p, end, magnitude, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
      // Only the number itself counts: a later point or exponent in the text is not part of it.
      magnitude = DecimalOverflows(p, r.ptr) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
      return false;
    }
  }
  value = negative ? -magnitude : magnitude;
  return true;
}
