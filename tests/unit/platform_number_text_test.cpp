// SPDX-License-Identifier: MIT
// Number text of the platform's string: BuildFromNum and ConvertToNum check their format, then
// give exactly what the C library gives in the "C" locale, whatever the process locale is.
#include "VEKUnicodeString.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Calls of uselocale that set the calling thread's locale (not the queries), counted below.
thread_local int localeSwitches = 0;

} // namespace

// Counts the switches and passes every call on to the C library's uselocale (visible, so that
// the platform library binds to it).
extern "C" [[gnu::visibility("default")]] locale_t uselocale(locale_t locale) noexcept {
  using Function = locale_t (*)(locale_t);
  static const auto NEXT_S = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "uselocale"));
  if (locale != nullptr) {
    ++localeSwitches;
  }
  return NEXT_S(locale);
}

namespace {

constexpr double INF_S = std::numeric_limits<double>::infinity();
const double NAN_VALUE_S = std::numeric_limits<double>::quiet_NaN();

// What glibc's snprintf makes of `value` under `format`.
std::string CFormat(const char* format, double value) {
  std::vector<char> buffer(16384);
  const int size = std::snprintf(buffer.data(), buffer.size(), format, value);
  EXPECT_GE(size, 0) << format;
  EXPECT_LT(static_cast<std::size_t>(size), buffer.size()) << format;
  return std::string(buffer.data(), static_cast<std::size_t>(size));
}

std::string Built(const char* format, double value) {
  VEKUnicodeString text("unset");
  const HRESULT hr = text.BuildFromNum(value, format);
  EXPECT_EQ(hr, S_OK) << format;
  return text.ToUtf8();
}

// Values where formatting goes wrong first: signs, zeros, rounding ties, the limits of the
// double range, the switch between the fixed and exponent forms of %g (also where rounding
// carries into one more digit), and the non-finite ones.
const double VALUES_S[] = {0.0,
                           -0.0,
                           static_cast<double>(0.35f),
                           0.35,
                           1e-5,
                           1e-4,
                           0.0001234,
                           0.1,
                           1.0 / 3.0,
                           0.5,
                           1.5,
                           2.5,
                           -2.5,
                           0.125,
                           9.9999995,
                           9.5, // rounding carries into one more digit under %.0g, %.1g, %.2g
                           99.6,
                           999.5,
                           9999.5,
                           99.96,
                           123456,
                           999999.4,
                           999999.5,
                           1234567,
                           1e15,
                           1e16,
                           1e22,
                           1e23,
                           1e300,
                           -123.456,
                           3.141592653589793,
                           DBL_MAX,
                           -DBL_MAX,
                           DBL_MIN,
                           2.2250738585072009e-308, // largest denormal
                           5e-324,                  // smallest denormal
                           -5e-324,
                           INF_S,
                           -INF_S,
                           NAN_VALUE_S,
                           -NAN_VALUE_S};

TEST(BuildFromNum, MatchesTheCLibraryForEveryAcceptedFormat) {
  const char* const formats[] = {
      "%g",       "%lg",    "%e",      "%le",      "%E",       "%f",        "%lf",
      "%F",       "%lF",    "%G",      "%lG",      "%10.3f",   "%-+#08.2E", "%.0e",
      "%#.0e",    "%.0f",   "%#.0f",   "%#g",      "%#.0g",    "%#.3g",     "%#10.4G",
      "%.0g",     "%.1g",   "%.17g",   "%.20e",    "%.30f",    "%+g",       "% g",
      "% +g",     "%012g",  "%-012g",  "%+012.4e", "% 010.2f", "%1g",       "%.g",
      "%.f",      "%.e",    "%30.20g", "%#30.20g", "%.100g",   "%.340f",    "%000010.3f",
      "%-#15.6e", "%--10g", "%++g",    "%#.17G",   "%#.1000e", "%-30F",     "%030F"};
  for (const char* format : formats) {
    for (const double value : VALUES_S) {
      EXPECT_EQ(Built(format, value), CFormat(format, value))
          << "format " << format << ", value " << CFormat("%.17g", value);
    }
  }
}

TEST(BuildFromNum, DefaultFormatIsPercentG) {
  VEKUnicodeString text;
  ASSERT_EQ(text.BuildFromNum(0.35), S_OK);
  EXPECT_STREQ(text.ToUtf8(), "0.35");
  ASSERT_EQ(text.BuildFromNum(static_cast<double>(0.35f)), S_OK);
  EXPECT_STREQ(text.ToUtf8(), "0.35");
  ASSERT_EQ(text.BuildFromNum(1234567), S_OK);
  EXPECT_STREQ(text.ToUtf8(), "1.23457e+06");
}

// Width and precision may go up to 4096, and the text is then as long as the C library's.
TEST(BuildFromNum, AcceptsFieldsUpToTheLimit) {
  const char* const formats[] = {"%4096g",        "%.4096f",     "%-4096.4096e", "%#.4096g",
                                 "%+04096.4096f", "%4096.4096F", "%04096g"};
  const double values[] = {0.0, -DBL_MAX, 5e-324, 1.0 / 3.0, -INF_S, NAN_VALUE_S};
  for (const char* format : formats) {
    for (const double value : values) {
      EXPECT_EQ(Built(format, value), CFormat(format, value)) << format;
    }
  }
}

TEST(BuildFromNum, RefusesEveryOtherFormatAndKeepsTheText) {
  const char* const formats[] = {"%d",
                                 "%i",
                                 "%u",
                                 "%x",
                                 "%s",
                                 "%c",
                                 "%p",
                                 "%n",
                                 "%%",
                                 "%g%g",
                                 "%g%%",
                                 "x%g",
                                 "%g ",
                                 " %g",
                                 "%g\n",
                                 "%ge",
                                 "%*g",
                                 "%.*g",
                                 "%*.*g",
                                 "%5*g",
                                 "%Lg",
                                 "%hg",
                                 "%hhg",
                                 "%llg",
                                 "%jg",
                                 "%zg",
                                 "%tg",
                                 "%qg",
                                 "%a",
                                 "%A",
                                 "%la",
                                 "%lle",
                                 "",
                                 "%",
                                 "%l",
                                 "%5",
                                 "%.5",
                                 "%-",
                                 "%#",
                                 "%1$g",
                                 "%'g",
                                 "%Ig",
                                 "%lL",
                                 "%4097g",
                                 "%.4097f",
                                 "%00004097g",
                                 "%99999999999999999999g",
                                 "%.99999999999999999999g",
                                 "%5.3.2f",
                                 "%.-3f",
                                 "%-.3-f",
                                 "g",
                                 "lg",
                                 "%%g"};
  for (const char* format : formats) {
    VEKUnicodeString text("before");
    EXPECT_EQ(text.BuildFromNum(1.5, format), E_INVALIDARG) << '"' << format << '"';
    EXPECT_STREQ(text.ToUtf8(), "before") << '"' << format << '"';
  }
  VEKUnicodeString text("before");
  EXPECT_EQ(text.BuildFromNum(1.5, nullptr), E_INVALIDARG);
  EXPECT_STREQ(text.ToUtf8(), "before");
}

// Restores the "C" locale however the test ends.
class LocaleGuard {
public:
  ~LocaleGuard() { std::setlocale(LC_ALL, "C"); }
};

// Switches the process to a locale with a decimal comma; false when none is installed.
bool UseDecimalCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      return std::localeconv()->decimal_point[0] == ',';
    }
  }
  return false;
}

TEST(NumberText, IgnoresTheProcessLocale) {
  const LocaleGuard guard;
  if (!UseDecimalCommaLocale()) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  ASSERT_EQ(CFormat("%g", 0.5), "0,5"); // the C library does follow the locale now

  VEKUnicodeString text;
  ASSERT_EQ(text.BuildFromNum(0.5), S_OK);
  EXPECT_STREQ(text.ToUtf8(), "0.5");
  ASSERT_EQ(text.BuildFromNum(-1234.5678, "%#12.3f"), S_OK);
  EXPECT_STREQ(text.ToUtf8(), "   -1234.568");
  ASSERT_EQ(text.BuildFromNum(1.0, "%#.0e"), S_OK);
  EXPECT_STREQ(text.ToUtf8(), "1.e+00");

  double value = 0.0;
  ASSERT_EQ(VEKUnicodeString("2.75").ConvertToNum(&value), S_OK);
  EXPECT_EQ(value, 2.75);
  ASSERT_EQ(VEKUnicodeString("2,75").ConvertToNum(&value), S_OK);
  EXPECT_EQ(value, 2.0); // the comma ends the number, as '.' is the only decimal point
}

// Formats that ConvertToNum accepts, with the equivalent one for sscanf into a double.
struct ScanFormat {
  const char* format;
  const char* reference;
};

const ScanFormat SCAN_FORMATS_S[] = {
    {"%le", "%le"},   {"%lf", "%lf"},   {"%lg", "%lg"},   {"%e", "%le"},
    {"%E", "%lE"},    {"%f", "%lf"},    {"%F", "%lF"},    {"%G", "%lG"},
    {"%lE", "%lE"},   {"%1le", "%1le"}, {"%2le", "%2le"}, {"%3le", "%3le"},
    {"%4le", "%4le"}, {"%5le", "%5le"}, {"%8lf", "%8lf"}, {"%100lg", "%100lg"}};

// Texts where reading a number goes wrong first: blanks, signs, a lone point or exponent,
// hexadecimal forms and their bare prefix, the words inf, infinity and nan and their
// fragments, numbers beyond the double range in both directions, and trailing text.
const char* const SCAN_TEXTS_S[] = {"  0.35",
                                    "+1.5e3",
                                    "-.5",
                                    ".5",
                                    "5.",
                                    "1.e5",
                                    "1e",
                                    "1e+",
                                    "1e-",
                                    "1.5E",
                                    "1e5x",
                                    "12abc",
                                    "12345",
                                    "00.5",
                                    "-0",
                                    "1,5",
                                    "abc",
                                    "",
                                    " ",
                                    "\t\n5",
                                    "\v\f\r7",
                                    "-",
                                    "+",
                                    "+.",
                                    ".",
                                    ".e5",
                                    "- 5",
                                    "--5",
                                    "0x1p3",
                                    "0X1P+3",
                                    "-0x1",
                                    "0x1p",
                                    "0x1.8p1",
                                    "0x.8",
                                    "0x.",
                                    "0x.p1",
                                    "0x",
                                    "0X",
                                    "+0x",
                                    "0xg",
                                    "0xp1",
                                    "0x ",
                                    "0x1p-1075",
                                    "0x1p99999",
                                    "0x1e+5",
                                    "0x6P+-3",
                                    "0x6p-",
                                    "0x1.2.3",
                                    "0x0.1p1240",
                                    "0x.0001p-1100",
                                    "0x1.fffffffffffff8p1023",
                                    "1e+-3",
                                    "00x1",
                                    "inf",
                                    "-Infinity",
                                    "INFINITY",
                                    "infinityx",
                                    "infx",
                                    "infin",
                                    "infinit",
                                    "in",
                                    "nan",
                                    "-nan",
                                    "NaN(12)",
                                    "nanx",
                                    "na",
                                    "1e400",
                                    "-1e400",
                                    "1e-400",
                                    "1.7976931348623157e308",
                                    "1.7976931348623159e308",
                                    "2.2250738585072011e-308",
                                    "1e-310",
                                    "4.9406564584124654e-324",
                                    "3e-324",
                                    "2e-324",
                                    "0e99999",
                                    "1e0000000000000000003",
                                    "1e99999999999999999999",
                                    "0.000000000000000000000000000000001e-300",
                                    "123456789012345678901234567890e-330",
                                    "3.14159265358979323846264338327950288"};

bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  }
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(ConvertToNum, ReadsAsTheCLibraryDoes) {
  constexpr double SENTINEL_S = -7.25;
  for (const ScanFormat& format : SCAN_FORMATS_S) {
    for (const char* text : SCAN_TEXTS_S) {
      double expected = SENTINEL_S;
      const bool read = std::sscanf(text, format.reference, &expected) == 1;
      double value = SENTINEL_S;
      const HRESULT hr = VEKUnicodeString(text).ConvertToNum(&value, format.format);
      if (read) {
        EXPECT_EQ(hr, S_OK) << format.format << " on \"" << text << '"';
        EXPECT_PRED2(SameDouble, value, expected) << format.format << " on \"" << text << '"';
      } else {
        EXPECT_TRUE(FAILED(hr)) << format.format << " on \"" << text << '"';
        EXPECT_EQ(value, SENTINEL_S) << format.format << " on \"" << text << '"';
      }
    }
  }
}

// Every outcome of a set of BuildFromNum and ConvertToNum calls, the doubles by their bits, in
// one text that does not depend on any locale itself.
std::string Outcomes() {
  std::string out;
  for (const char* format : {"%g", "%.17g", "%#.3g", "%+12.4e", "%-#10.0f", "%.30f", "%G"}) {
    for (const double value : VALUES_S) {
      VEKUnicodeString text;
      const HRESULT hr = text.BuildFromNum(value, format);
      out += std::to_string(hr) + ' ' + text.ToUtf8() + '\n';
    }
  }
  for (const ScanFormat& format : SCAN_FORMATS_S) {
    for (const char* text : SCAN_TEXTS_S) {
      double value = -7.25;
      const HRESULT hr = VEKUnicodeString(text).ConvertToNum(&value, format.format);
      std::uint64_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      out += std::to_string(hr) + ' ' + std::to_string(bits) + '\n';
    }
  }
  return out;
}

// A locale of its own with a decimal comma, or null when none is installed.
locale_t NewDecimalCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
    if (locale != nullptr) {
      if (std::strcmp(nl_langinfo_l(RADIXCHAR, locale), ",") == 0) {
        return locale;
      }
      freelocale(locale);
    }
  }
  return nullptr;
}

TEST(NumberText, GivesTheSameOutcomesUnderADecimalCommaLocale) {
  const std::string expected = Outcomes();
  const LocaleGuard guard;
  if (!UseDecimalCommaLocale()) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_EQ(Outcomes(), expected);
}

// The C library is called in a "C" locale of the calling thread's own; the thread's locale and
// errno (which sscanf sets for a number out of range) are as they were after each call.
TEST(NumberText, LeavesTheThreadsLocaleAndErrnoAsTheyWere) {
  const locale_t comma = NewDecimalCommaLocale();
  if (comma == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  const locale_t previous = uselocale(comma);
  errno = 0;
  VEKUnicodeString text;
  EXPECT_EQ(text.BuildFromNum(0.5, "%e"), S_OK);
  EXPECT_STREQ(text.ToUtf8(), "5.000000e-01");
  double value = 0.0;
  EXPECT_EQ(VEKUnicodeString("1e400").ConvertToNum(&value), S_OK);
  EXPECT_EQ(value, INF_S);
  EXPECT_EQ(VEKUnicodeString("2.5e1").ConvertToNum(&value), S_OK);
  EXPECT_EQ(value, 25.0);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(uselocale(nullptr), comma);
  EXPECT_EQ(CFormat("%g", 0.5), "0,5");
  uselocale(previous);
  freelocale(comma);
}

// Threads at once, half of them in a decimal-comma locale of their own, get the outcomes of one
// thread alone.
TEST(NumberText, ThreadsInTheirOwnLocalesGetTheSameOutcomes) {
  const std::string expected = Outcomes();
  const locale_t comma = NewDecimalCommaLocale(); // null: every thread in the global one
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      if (t % 2 == 1 && comma != nullptr) {
        uselocale(comma);
      }
      for (int round = 0; round < 10; ++round) {
        if (Outcomes() != expected) {
          ++mismatches;
        }
      }
      uselocale(LC_GLOBAL_LOCALE);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches.load(), 0);
  if (comma != nullptr) {
    freelocale(comma);
  }
}

// The short ways carry the common cases without the C library, which is called only in a
// locale of the thread's own: "%g" of a thickness and a plain decimal switch no locale.
TEST(NumberText, CommonCasesTakeTheShortWays) {
  VEKUnicodeString text;
  double value = 0.0;
  const int before = localeSwitches;
  ASSERT_EQ(text.BuildFromNum(static_cast<double>(0.35f), "%g"), S_OK);
  ASSERT_EQ(text.BuildFromNum(-1234.5, "%.6g"), S_OK);
  ASSERT_EQ(VEKUnicodeString("0.35").ConvertToNum(&value, "%le"), S_OK);
  ASSERT_EQ(VEKUnicodeString(" -12.5x").ConvertToNum(&value, "%lf"), S_OK);
  EXPECT_EQ(localeSwitches, before);
  ASSERT_EQ(text.BuildFromNum(0.35, "%e"), S_OK);
  ASSERT_EQ(VEKUnicodeString("3.5e-1").ConvertToNum(&value, "%le"), S_OK);
  EXPECT_EQ(localeSwitches, before + 4); // to the "C" locale and back, twice
}

// A number beyond the double range ends at a second point: what follows it, an exponent
// included, must not decide between infinity and zero.
TEST(ConvertToNum, OutOfRangeNumberEndsAtASecondPoint) {
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string texts[] = {
      std::string(400, '9') + "..5e-999", std::string(400, '9') + ".5.5e-999", tiny + ".5e999",
      "0x" + std::string(300, 'f') + "..8p-9999", "0x0." + std::string(300, '0') + "1.8p9999"};
  for (const std::string& text : texts) {
    double expected = 0.0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%le", &expected), 1);
    double value = -7.25;
    EXPECT_EQ(VEKUnicodeString(text.c_str()).ConvertToNum(&value, "%le"), S_OK);
    EXPECT_PRED2(SameDouble, value, expected) << text.substr(0, 8) << "...";
  }
}

// A mantissa of hundreds of digits with an exponent that brings it back into the double range,
// or past either end of it: the value is that of the whole text, as strtod reads it.
TEST(ConvertToNum, LongMantissaWithAnExponent) {
  const std::string small = "0." + std::string(500, '0') + "1"; // 1e-501
  const std::string large = "1" + std::string(500, '0');        // 1e500
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {{small + "e100", 0.0}, // 1e-401 lies below the smallest denormal
                        {small + "e501", 1.0},
                        {"-" + small + "e400", -1.0000000000000001e-101},
                        {small + "e809", 1e308},
                        {small + "e810", INF_S},
                        {small + "e178", 9.8813129168249309e-324}, // two smallest denormals
                        {small + "e177", 0.0},
                        {"-" + small + "e-100", -0.0},
                        {large + "e-400", 1e100},
                        {large + "e-192", 1e308},
                        {large + "e-191", INF_S},
                        {"-" + large + "e-191", -INF_S},
                        {large + "e-900", 0.0},
                        {large + "." + std::string(300, '0') + "e-500", 1.0}};
  for (const Case& c : cases) {
    const std::string shown = c.text.substr(0, 6) + "..." + c.text.substr(c.text.size() - 6);
    ASSERT_PRED2(SameDouble, std::strtod(c.text.c_str(), nullptr), c.value) << shown;
    double value = -7.25;
    EXPECT_EQ(VEKUnicodeString(c.text.c_str()).ConvertToNum(&value, "%le"), S_OK) << shown;
    EXPECT_PRED2(SameDouble, value, c.value) << shown;
  }
}

TEST(ConvertToNum, NamedCases) {
  struct Case {
    const char* text;
    const char* format;
    double value;
  };
  const Case cases[] = {
      {"  0.35", "%le", 0.35}, {"+1.5e3", "%le", 1500.0},    {"-.5", "%le", -0.5},
      {"5.", "%le", 5.0},      {"1e", "%le", 1.0},           {"0x1p3", "%le", 8.0},
      {"1e400", "%le", INF_S}, {"-Infinity", "%le", -INF_S}, {"1e-400", "%le", 0.0},
      {"12abc", "%le", 12.0},  {"12345", "%3le", 123.0},     {"  -1.5", "%2le", -1.0}};
  for (const Case& c : cases) {
    double value = -7.25;
    EXPECT_EQ(VEKUnicodeString(c.text).ConvertToNum(&value, c.format), S_OK) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  double value = -7.25;
  ASSERT_EQ(VEKUnicodeString("nan").ConvertToNum(&value), S_OK);
  EXPECT_TRUE(std::isnan(value));
}

// The text ends at an embedded null byte, as a C string would.
TEST(ConvertToNum, StopsAtAnEmbeddedNull) {
  const VEKUnicodeString text("1\0"
                              "5",
                              3);
  double value = 0.0;
  ASSERT_EQ(text.ConvertToNum(&value), S_OK);
  EXPECT_EQ(value, 1.0);
  const VEKUnicodeString blank(" \0"
                               "5",
                               3);
  value = -7.25;
  EXPECT_TRUE(FAILED(blank.ConvertToNum(&value)));
  EXPECT_EQ(value, -7.25);
}

TEST(ConvertToNum, RefusesEveryOtherFormatAndStoresNothing) {
  const char* const formats[] = {
      "%d",    "%0le",   "%00le", "%*le", "%*e",  "%Le", " %le",   "%le ",
      "%le\n", "%lle",   "%hle",  "%hf",  "%jf",  "%",   "%l",     "",
      "x%le",  "%le%le", "%lex",  "%s",   "%c",   "%n",  "%[0-9]", "%5.2le",
      "%.2le", "%-5le",  "%+le",  "%#le", "% le", "%a",  "%la",    "%lA",
      "%5",    "%1$le",  "%'le",  "%%le", "le",   "%ld", "%mle",   "%99999999999999999999le"};
  for (const char* format : formats) {
    double value = -7.25;
    EXPECT_EQ(VEKUnicodeString("1.5").ConvertToNum(&value, format), E_INVALIDARG)
        << '"' << format << '"';
    EXPECT_EQ(value, -7.25) << '"' << format << '"';
  }
  double value = -7.25;
  EXPECT_EQ(VEKUnicodeString("1.5").ConvertToNum(&value, nullptr), E_INVALIDARG);
  EXPECT_EQ(value, -7.25);
}

TEST(ConvertToNum, NullOutIsAFailure) {
  EXPECT_TRUE(FAILED(VEKUnicodeString("1.5").ConvertToNum(nullptr)));
  EXPECT_TRUE(FAILED(VEKUnicodeString("1.5").ConvertToNum(nullptr, "%lf")));
  EXPECT_TRUE(FAILED(VEKUnicodeString("").ConvertToNum(nullptr)));
}

// What BuildFromNum writes under %.17g reads back through ConvertToNum to the same double.
TEST(NumberText, RoundTripsThroughSeventeenDigits) {
  for (const double value : VALUES_S) {
    VEKUnicodeString text;
    ASSERT_EQ(text.BuildFromNum(value, "%.17g"), S_OK);
    double back = 0.0;
    ASSERT_EQ(text.ConvertToNum(&back), S_OK) << text.ToUtf8();
    EXPECT_PRED2(SameDouble, back, value) << text.ToUtf8();
  }
}

} // namespace
