// SPDX-License-Identifier: MIT
// The short ways of number text against glibc: "%g" formatting from one double product (checked
// against rounding ties) beside snprintf on random bit patterns, decimal fractions, near-ties and
// the single-precision values that thicknesses are made of; plain decimals read with one
// division beside sscanf.
#include "VEKUnicodeString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<double> Values() {
  std::vector<double> values;
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 6000; ++i) {
    std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) {
      values.push_back(value);
    }
  }
  // Decimal fractions, and points halfway between neighbours at every precision.
  for (int i = 0; i < 6000; ++i) {
    const auto digits = static_cast<double>(random() % 10000000000000000ull);
    const int shift = static_cast<int>(random() % 40) - 20;
    values.push_back(digits * std::pow(10.0, shift));
    values.push_back((std::floor(digits / 1e9) + 0.5) * std::pow(10.0, shift));
  }
  for (int i = 0; i <= 2000; ++i) {
    values.push_back(static_cast<double>(static_cast<float>(i * 0.05)));
    values.push_back(static_cast<double>(static_cast<float>(i) * 0.05f));
  }
  return values;
}

TEST(NumberFormat, GeneralFormMatchesTheCLibrary) {
  const char* const formats[] = {"%g",    "%lg",   "%.0g",  "%.1g",  "%.2g",  "%.3g",
                                 "%.4g",  "%.5g",  "%.6g",  "%.7g",  "%.8g",  "%.9g",
                                 "%.10g", "%.12g", "%.14g", "%.15g", "%.16g", "%-g"};
  const std::vector<double> values = Values();
  int mismatches = 0;
  for (const char* format : formats) {
    for (const double value : values) {
      char expected[64];
      std::snprintf(expected, sizeof expected, format, value);
      VEKUnicodeString text;
      ASSERT_EQ(text.BuildFromNum(value, format), S_OK);
      if (std::string(text.ToUtf8()) != expected && ++mismatches <= 20) {
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.17g", value);
        ADD_FAILURE() << format << " of " << exact << ": " << text.ToUtf8() << " instead of "
                      << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Decimal texts with and without a point, leading zeros, signs and trailing text, short enough
// for the one-division way and longer, read beside sscanf.
TEST(NumberFormat, PlainDecimalsReadAsTheCLibraryDoes) {
  std::mt19937_64 random(42);
  const char* const tails[] = {"", "x", " 1", ".5", "e", "e3", "E-2", "-"};
  int mismatches = 0;
  for (int i = 0; i < 40000; ++i) {
    std::string text = i % 3 == 0 ? "-" : (i % 7 == 0 ? "+" : "");
    const int zeros = static_cast<int>(random() % 4);
    const int length = 1 + static_cast<int>(random() % 20);
    const int point = static_cast<int>(random() % (length + 2)) - 1; // -1: none
    text += std::string(static_cast<std::size_t>(zeros), '0');
    for (int d = 0; d < length; ++d) {
      if (d == point) {
        text += '.';
      }
      text += static_cast<char>('0' + random() % 10);
    }
    text += tails[random() % (sizeof tails / sizeof tails[0])];
    double expected = 0;
    const bool read = std::sscanf(text.c_str(), "%le", &expected) == 1;
    double actual = -1;
    const HRESULT hr = VEKUnicodeString(text.c_str()).ConvertToNum(&actual, "%le");
    if ((hr == S_OK) != read || (read && std::memcmp(&actual, &expected, sizeof actual) != 0)) {
      if (++mismatches <= 20) {
        ADD_FAILURE() << '"' << text << "\": " << actual << " instead of " << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

} // namespace
