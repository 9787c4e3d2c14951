#include "presentation/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace davrinex {
namespace {

struct Case {
  std::uint16_t record;
  std::uint32_t period_ms;
  const char* text;  // with a comma
};

std::string with_point(std::string text) {
  for (char& c : text) {
    if (c == ',') {
      c = '.';
    }
  }
  return text;
}

TEST(TimeText, WorkedExamplesWithBothSeparators) {
  const Case cases[] = {
      {0, 100, "00:00,0"},      {1, 100, "00:00,1"},      {753, 100, "01:15,3"},
      {599, 100, "00:59,9"},    {600, 100, "01:00,0"},    {1000, 100, "01:40,0"},
      {5, 50, "00:00,3"},        // exact half, rounded up
      {105, 50, "00:05,3"},      // exact half, rounded up
      {101, 50, "00:05,0"},      // the double of 5.05 lies below 5.05
      {103, 50, "00:05,2"},      // the double of 5.15 lies above 5.15
      {1, 150, "00:00,1"},       // the double of 0.15 lies below 0.15
      {3, 150, "00:00,5"},       // the double of 0.45 lies above 0.45
      {1, 50, "00:00,1"},        // the double of 0.05 lies above 0.05
      {1201, 50, "01:00,0"},     // 60.05 - 60 lies below 0.05
      {30000, 200, "100:00,0"},  // three digits of minutes
      {64999, 220, "238:19,8"},  // the largest time
      {3599, 179, "10:44,2"},   {65535, 220, "240:17,7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_text(c.record, c.period_ms, ','), c.text) << c.record << " x " << c.period_ms;
    EXPECT_EQ(time_text(c.record, c.period_ms, '.'), with_point(c.text))
        << c.record << " x " << c.period_ms;
  }
}

TEST(TimeText, SecondsRoundingToSixtyCarryIntoTheMinutes) {
  const Case cases[] = {
      {1199, 50, "01:00,0"},    // 59.95 s: its double lies above 59.95
      {5995, 10, "01:00,0"},    // the same time from another period
      {1499, 40, "01:00,0"},    // 59.96 s
      {2998, 40, "01:59,9"},    // 119.92 s stays below the half
      {11996, 10, "02:00,0"},   // 119.96 s
      {17995, 10, "02:59,9"},   // 179.95 s: its rest lies below 59.95
      {61224, 98, "100:00,0"},  // 5999.952 s: the carry adds a third digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_text(c.record, c.period_ms, ','), c.text) << c.record << " x " << c.period_ms;
  }
}

// A radio log's own times: any number of milliseconds, beyond what a
// record number times a period reaches.
TEST(TimeText, ElapsedMillisecondsReadAsARecordsTime) {
  struct Elapsed {
    std::uint32_t ms;
    const char* text;
  };
  const Elapsed cases[] = {
      {0, "00:00,0"},       {250, "00:00,3"},  // exact half, rounded up
      {384'970, "06:25,0"}, {59'950, "01:00,0"}, {4'294'967'295u, "71582:47,3"},
  };
  for (const Elapsed& c : cases) {
    EXPECT_EQ(elapsed_time_text(c.ms, ','), c.text) << c.ms;
  }
  EXPECT_EQ(elapsed_time_text(75'300, '.'), time_text(753, 100, '.'));
}

TEST(TimeText, PeriodZeroIsAlwaysZero) {
  for (const std::uint16_t record : {0, 1, 753, 64999, 65535}) {
    EXPECT_EQ(time_text(record, 0, ','), "00:00,0");
    EXPECT_EQ(time_text(record, 0, '.'), "00:00.0");
  }
}

TEST(TimeText, ProductIsUnsigned32Bit) {
  // 65535 x 65538 wraps round to 65,534 ms.
  EXPECT_EQ(time_text(65535, 65538, ','), "01:05,5");
  EXPECT_EQ(time_text(65535, 65537, ','), "71582:47,3");  // 2^32 - 1 ms
}

// An independent reference: with a 64-bit mantissa, rest * 10 is exact, so
// rounding it half away from zero gives the exact tenth.
std::string reference(std::uint16_t record, std::uint32_t period_ms) {
  const std::uint32_t k = static_cast<std::uint32_t>(record) * period_ms;
  const double seconds = k / 1000.0;
  const double minutes = std::trunc(seconds / 60);
  const double rest = seconds - 60 * minutes;
  auto tenths = static_cast<long long>(std::roundl(static_cast<long double>(rest) * 10));
  auto whole = static_cast<long long>(minutes) + tenths / 600;
  tenths %= 600;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld,%lld", whole, tenths / 10, tenths % 10);
  return text;
}

TEST(TimeText, AgreesWithExactArithmeticOverTheWholeRange) {
  if constexpr (std::numeric_limits<long double>::digits < 64) {
    GTEST_SKIP() << "long double is too narrow for the reference";
  }
  for (const std::uint32_t period : {1u, 50u, 150u, 220u}) {
    for (std::uint32_t record = 0; record <= 65535; ++record) {
      const auto r = static_cast<std::uint16_t>(record);
      ASSERT_EQ(time_text(r, period, ','), reference(r, period)) << record << " x " << period;
    }
  }
}

}  // namespace
}  // namespace davrinex
