#include "stick_log/record_times.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace davrinex {
namespace {

using Offsets = std::vector<std::int64_t>;
constexpr std::nullopt_t kNone = std::nullopt;

struct TimeCase {
  std::string text;
  std::optional<std::int32_t> ms;
};

class ParseTimeOfDay : public testing::TestWithParam<TimeCase> {};

TEST_P(ParseTimeOfDay, Milliseconds) {
  EXPECT_EQ(parse_time_of_day(GetParam().text), GetParam().ms) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTimeOfDay,
    testing::Values(TimeCase{"10:00:00.100", 36000100}, TimeCase{"00:00:00.000", 0},
                    TimeCase{"23:59:59.999", 86399999}, TimeCase{"9:05:07.250", 32707250},
                    TimeCase{"10:00:00", 36000000}, TimeCase{"10:00:00.1", 36000100},
                    TimeCase{"10:00:00.12", 36000120}, TimeCase{"10:00:00.", kNone},
                    TimeCase{"10:00:00.1234", kNone}, TimeCase{"24:00:00.000", kNone},
                    TimeCase{"10:60:00.000", kNone}, TimeCase{"10:00:60.000", kNone},
                    TimeCase{"10:0:00.000", kNone}, TimeCase{"100:00:00.000", kNone},
                    TimeCase{" 10:00:00.100", kNone}, TimeCase{"10:00:00.100 ", kNone},
                    TimeCase{"\"10:00:00.100\"", kNone}, TimeCase{"10:00:00,100", kNone},
                    TimeCase{"10:00:0a.100", kNone}, TimeCase{"10:00:00.1x0", kNone},
                    TimeCase{"-1:00:00.000", kNone}, TimeCase{"", kNone}, TimeCase{"1500", kNone},
                    TimeCase{"10:00", kNone}));

TEST(RecordField, AsTheDecodingDividesIt) {
  EXPECT_EQ(record_field("a,b,,d", 0, ','), "a");
  EXPECT_EQ(record_field("a,b,,d", 1, ','), "b");
  EXPECT_EQ(record_field("a,b,,d", 2, ','), "");
  EXPECT_EQ(record_field("a,b,,d", 3, ','), "d");
  EXPECT_EQ(record_field("a,b,,d", 4, ','), "");
  EXPECT_EQ(record_field("a;\"b\",c", 1, ';'), "\"b\",c");
  EXPECT_EQ(record_field("", 0, ','), "");
}

TEST(TimeField, CountsField0AndDropsQuotes) {
  EXPECT_EQ(time_field("Date,Time,CH1(us)"), 1u);
  EXPECT_EQ(time_field("\"Date\",\"Time\""), 1u);
  EXPECT_EQ(time_field("Time;Roll;Nick"), 0u);
  EXPECT_EQ(time_field("Date,Time;A"), std::nullopt);  // split at ";": "Date,Time" and "A"
  EXPECT_EQ(time_field("Date,time,A"), std::nullopt);
  EXPECT_EQ(time_field(""), std::nullopt);
}

TEST(ReadTimeStamps, FromTheTimeFieldOfEveryRecord) {
  LineStore store;
  store[0] = "Date,Time,CH1(us)";
  store[1] = "2026-05-12,10:00:00.100,1500";
  store[2] = "2026-05-12,garbled,1500";
  store[3] = "2026-05-12";
  store[4] = "2026-05-12,10:00:00.400,1500";
  store[5] = "2026-05-12,10:00:00.500,1500";  // beyond the count
  EXPECT_EQ(read_time_stamps(store, 4), (TimeStamps{36000100, kNone, kNone, 36000400}));
  store[0] = "Time;Roll";
  store[1] = "10:00:00.100;1500";
  EXPECT_EQ(read_time_stamps(store, 2), (TimeStamps{36000100, kNone}));
  store[0] = "Date,Stamp";
  EXPECT_EQ(read_time_stamps(store, 2), (TimeStamps{kNone, kNone}));
  EXPECT_EQ(read_time_stamps(store, 65001).size(), 65001u);
}

// Stamps at `start` ms after midnight, one every `step` ms.
TimeStamps regular(std::int32_t start, std::int32_t step, int count) {
  TimeStamps stamps;
  for (int r = 0; r < count; ++r) {
    stamps.push_back((start + r * step) % kDayMs);
  }
  return stamps;
}

struct PeriodCase {
  const char* name;
  TimeStamps stamps;
  std::optional<std::int32_t> period;
  Offsets offsets;  // at the found period, or 100 ms without one
};

class LogTiming : public testing::TestWithParam<PeriodCase> {};

TEST_P(LogTiming, PeriodAndOffsets) {
  const PeriodCase& c = GetParam();
  EXPECT_EQ(median_period(c.stamps), c.period);
  EXPECT_EQ(record_offsets(c.stamps, c.period.value_or(100)), c.offsets);
}

constexpr std::int32_t k10h = 36000000;

INSTANTIATE_TEST_SUITE_P(
    Stamps, LogTiming,
    testing::Values(
        PeriodCase{"Regular", regular(k10h, 100, 5), 100, {0, 100, 200, 300, 400}},
        PeriodCase{"Jitter",
                   {k10h, k10h + 110, k10h + 200, k10h + 290, k10h + 400, k10h + 500},
                   100,
                   {0, 110, 200, 290, 400, 500}},
        // A pause in the logging keeps its length; the period stays that of
        // the other steps.
        PeriodCase{"Skip",
                   {k10h, k10h + 100, k10h + 200, k10h + 1500, k10h + 1600},
                   100,
                   {0, 100, 200, 1500, 1600}},
        PeriodCase{"OverMidnight", regular(kDayMs - 200, 100, 5), 100, {0, 100, 200, 300, 400}},
        // Missing and garbled stamps are placed between their neighbours.
        PeriodCase{
            "Missing", {k10h, kNone, kNone, k10h + 300, k10h + 400}, 100, {0, 100, 200, 300, 400}},
        PeriodCase{"GarbledAhead",
                   {k10h, k10h + 100, k10h + 7200000, k10h + 300, k10h + 400},
                   100,
                   {0, 100, 200, 300, 400}},
        PeriodCase{"GarbledBehind",
                   {k10h, k10h + 100, 1000, k10h + 300, k10h + 400},
                   100,
                   {0, 100, 200, 300, 400}},
        // A stamp just after midnight in the middle of a morning flight is
        // garbled, not a new day.
        PeriodCase{"GarbledNearMidnight",
                   {kDayMs - 300, kDayMs - 200, 50000000, kDayMs - 100 + 0, 0},
                   100,
                   {0, 100, 150, 200, 300}},
        PeriodCase{
            "FirstAndLastMissing", {kNone, k10h + 100, k10h + 200, kNone}, 100, {0, 100, 200, 300}},
        PeriodCase{"RepeatedStampsLeftOutOfThePeriod",
                   {k10h, k10h, k10h + 250, k10h + 250, k10h + 500},
                   250,
                   {0, 0, 250, 250, 500}},
        PeriodCase{"EvenCountTakesTheLowerMiddle", {k10h, k10h + 90, k10h + 200}, 90, {0, 90, 200}},
        PeriodCase{"NoStamps", {kNone, kNone, kNone}, kNone, {0, 100, 200}},
        PeriodCase{"OneStamp", {kNone, k10h, kNone}, kNone, {0, 100, 200}},
        PeriodCase{"NoRecords", {}, kNone, {}}),
    [](const testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

TEST(RecordOffsets, UseTheGivenPeriodOutsideTheStamps) {
  EXPECT_EQ(record_offsets({kNone, k10h, k10h + 40, kNone, kNone}, 50),
            (Offsets{0, 50, 90, 140, 190}));
  EXPECT_EQ(record_offsets({kNone, kNone}, 0), (Offsets{0, 0}));
  EXPECT_EQ(record_offsets({kNone, kNone}, -5), (Offsets{0, 0}));
}

using Times = std::vector<std::optional<std::int64_t>>;

TEST(TrustedTimes, CountFromMidnightBeforeTheFirstTrustedStamp) {
  // 13:00 after a stamp just past midnight lies nearer to the day before:
  // it goes back, and is dropped.
  constexpr std::int32_t k13h = 46800000;
  EXPECT_EQ(trusted_times({kNone, kDayMs - 100, 5, k13h}),
            (Times{kNone, kDayMs - 100, kDayMs + 5, kNone}));
  EXPECT_EQ(trusted_count({kNone, kDayMs - 100, 5, k13h}), 2u);
  // A log that starts with a stamp ahead of all that follow.
  EXPECT_EQ(trusted_times({k13h, k10h + 100, k10h + 200, k10h + 300}),
            (Times{kNone, k10h + 100, k10h + 200, k10h + 300}));
  // A stamp a second before midnight, then the next day.
  EXPECT_EQ(trusted_times({kDayMs - 1000, 100, 200}),
            (Times{kDayMs - 1000, kDayMs + 100, kDayMs + 200}));
  EXPECT_EQ(trusted_count({}), 0u);
}

// A whole log at 100 ms with a few irregular steps, as the radios write it.
TEST(LogTiming, LongLogWithIrregularSteps) {
  TimeStamps stamps = regular(k10h, 100, 1800);
  stamps[312] = *stamps[312] + 10;
  stamps[700] = kNone;
  stamps.erase(stamps.begin() + 1205, stamps.begin() + 1216);
  EXPECT_EQ(median_period(stamps), 100);
  const Offsets offsets = record_offsets(stamps, 100);
  EXPECT_EQ(offsets[312], 31210);
  EXPECT_EQ(offsets[700], 70000);
  EXPECT_EQ(offsets[1204], 120400);
  EXPECT_EQ(offsets[1205], 121600);
  EXPECT_EQ(offsets.back(), 179900);
}

}  // namespace
}  // namespace davrinex
