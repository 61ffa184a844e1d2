// SPDX-License-Identifier: MIT
// The line reader's nearest-width search on the platform's own thickness table (the table's way,
// taken in this program, which defines no VEKGetMMThickness of its own) against the plain
// search by 63 calls, for every index, the values between and around them, and numbers
// beyond the table's way: the same SetWidth calls on a record that logs them, and the same width
// on the platform's record, which the table's way sets once.
#include "VEKElementDouble.h"
#include "VEKOrvoBaseServices.h"
#include "VEKRecordDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The plain search, on the platform's VEKGetMMThickness: the SetWidth calls.
Calls SearchByCalls(float target) {
  Calls calls;
  float best = 1000.0f;
  for (int index = 1; index <= 63; ++index) {
    const float distance = std::fabs(target - VEKGetMMThickness(index, 1));
    if (distance < best) {
      best = distance;
      calls.push_back("SetWidth(" + std::to_string(index) + ",0)");
    }
  }
  return calls;
}

// A text that reads back as exactly `target`, in single precision.
std::string TextOf(float target) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(target));
  return text;
}

// The reader on a line element with this thickness text, and what it did: the calls on a record
// that logs them, and the width left in the platform's record.
void ExpectAsTheCalls(const std::string& text, float target) {
  const Calls expected = SearchByCalls(target);
  VEKFakeElement element("Line", {{"thickness", text}});
  VEKRecordDouble logged;
  ASSERT_EQ(VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(&element, logged), S_OK);
  Calls widths;
  for (const std::string& call : logged.calls) {
    if (call.rfind("SetWidth", 0) == 0) {
      widths.push_back(call);
    }
  }
  EXPECT_EQ(widths, expected) << '"' << text << '"';
  VEKVisPropertiesValues record;
  record.SetWidth(99, 0);
  ASSERT_EQ(VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(&element, record), S_OK);
  unsigned int width = 0;
  EXPECT_EQ(record.GetWidth(width), S_OK);
  const std::string last = expected.empty() ? "SetWidth(99,0)" : expected.back();
  EXPECT_EQ("SetWidth(" + std::to_string(width) + ",0)", last) << '"' << text << '"';
}

void ExpectAsTheCalls(float target) {
  ExpectAsTheCalls(TextOf(target), target);
}

float Nudged(float value, int ulps) {
  for (; ulps > 0; --ulps) {
    value = std::nextafter(value, std::numeric_limits<float>::infinity());
  }
  for (; ulps < 0; ++ulps) {
    value = std::nextafter(value, -std::numeric_limits<float>::infinity());
  }
  return value;
}

} // namespace

TEST(LineThicknessFastPath, AgreesWithTheCallsForEveryIndexAndBetween) {
  std::vector<float> centres;
  for (int index = 0; index <= 64; ++index) {
    const float mm = VEKGetMMThickness(index, 1);
    const float next = VEKGetMMThickness(index + 1, 1);
    centres.push_back(mm);
    centres.push_back(static_cast<float>(index) * 0.05f);
    if (index >= 1 && index < 63) {
      centres.push_back((mm + next) / 2.0f); // the midway ties, and the floats around them
      centres.push_back(mm + (next - mm) / 4.0f);
      centres.push_back(mm + 3.0f * (next - mm) / 4.0f);
    }
  }
  // The ends of the table's way and of the 1000 mm bound, on both sides.
  for (float edge : {16.0f, -16.0f, 3.15f, 3.2f, 0.0f, 1003.15f, -999.95f, 999.0f}) {
    centres.push_back(edge);
  }
  for (float centre : centres) {
    for (int ulps = -40; ulps <= 40; ++ulps) {
      ExpectAsTheCalls(Nudged(centre, ulps));
    }
  }
}

TEST(LineThicknessFastPath, AgreesWithTheCallsForRandomNumbers) {
  std::mt19937 random(20270102);
  std::uniform_real_distribution<float> near(-20.0f, 20.0f);
  std::uniform_real_distribution<float> far(-1100.0f, 1100.0f);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    ExpectAsTheCalls(near(random));
    ExpectAsTheCalls(far(random));
    const std::uint32_t pattern = bits(random);
    float any = 0.0f;
    std::memcpy(&any, &pattern, sizeof any);
    if (std::isfinite(any)) {
      ExpectAsTheCalls(any);
    }
  }
}

TEST(LineThicknessFastPath, AgreesWithTheCallsForTextsBeyondTheNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<const char*, float> rows[] = {
      {"nan", nan},    {"-nan", nan},     {"inf", inf},   {"-inf", -inf},
      {"1e39", inf},   {"-1e39", -inf},   {"abc", nan},   {" ", nan},
      {"0.5mm", 0.5f}, {" +0.35", 0.35f}, {"5e-1", 0.5f}, {"1e-50", 0.0f},
      {"-0", -0.0f},   {"0x1p-1", 0.5f},  {"16", 16.0f},  {"16.000001", 16.000001f},
  };
  for (const auto& row : rows) {
    ExpectAsTheCalls(row.first, row.second);
  }
}
