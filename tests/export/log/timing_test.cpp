#include <gtest/gtest.h>

#include "export/cli/frame_rate.h"
#include "export/cli/time_arg.h"
#include "export/log/sampling.h"
#include "export/log/timeline.h"
#include "stick_log/load_log.h"
#include "support/memory_source.h"

namespace davrinex::exporter {
namespace {

TEST(FrameClock, CountsTheFramesBeforeTheEnd) {
  struct Case {
    std::size_t records;
    std::uint32_t period_ms;
    int fps;
    std::int64_t from_ms;
    std::optional<std::int64_t> to_ms;  // nothing: the end of the log
    std::int64_t frames;
  };
  const Case cases[] = {
      {1800, 100, 60, 0, {}, 10800},                          // three minutes at 10 Hz, 60 fps
      {1800, 100, 30, 0, {}, 5400},  {1, 100, 30, 0, {}, 3},  // frames at 0, 33.3 and 66.7 ms
      {1, 100, 10, 0, {}, 1},      // the next frame, at 100 ms, is past the end
      {10, 100, 30, 250, 500, 8},  // 250, 283.3, ... 483.3 ms
      {10, 100, 30, 0, 1, 1},        {10, 100, 30, 1000, {}, 0},  // from the end on: nothing
      {7, 33, 1000, 0, {}, 231},                                  // one frame per millisecond
  };
  for (const Case& c : cases) {
    const Timeline timeline = Timeline::uniform(c.records, c.period_ms);
    const FrameClock clock{c.from_ms, c.to_ms.value_or(timeline.end_ms()), c.fps};
    EXPECT_EQ(clock.frame_count(), c.frames)
        << c.records << " records, " << c.period_ms << " ms, " << c.fps << " fps";
  }
}

TEST(Timeline, GivesTheRecordInForceAndTheWayToTheNext) {
  const Timeline timeline = Timeline::uniform(5, 100);
  struct Case {
    double ms;
    RecordPosition position;
  };
  const Case cases[] = {
      {-10, {0, 0}},    {0, {0, 0}},   {50, {0, 0.5}}, {100, {1, 0}},
      {375, {3, 0.75}}, {400, {4, 0}}, {450, {4, 0}},  {1e9, {4, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeline.position_at(c.ms), c.position) << c.ms << " ms";
  }
}

// Records at their own times (0, 100, 200, 500, 500, 600 ms): a moment
// finds the record in force and the way to the next record's real time; of
// two records at one time the later is in force; the last is in force for
// one period.
TEST(Timeline, AtTimesFollowsTheRecordsOwnClock) {
  const Timeline timeline = Timeline::at_times({0, 100, 200, 500, 500, 600}, 100);
  EXPECT_EQ(timeline.records(), 6u);
  EXPECT_EQ(timeline.end_ms(), 700);
  struct Case {
    double ms;
    RecordPosition position;
  };
  const Case cases[] = {
      {-10, {0, 0}}, {0, {0, 0}},     {50, {0, 0.5}},          {100, {1, 0}}, {199, {1, 0.99}},
      {200, {2, 0}}, {350, {2, 0.5}}, {499, {2, 299.0 / 300}},  // the skip
      {500, {4, 0}}, {550, {4, 0.5}}, {600, {5, 0}},           {650, {5, 0}}, {1e9, {5, 0}},
  };
  for (const Case& c : cases) {
    const RecordPosition position = timeline.position_at(c.ms);
    EXPECT_EQ(position.record, c.position.record) << c.ms << " ms";
    EXPECT_DOUBLE_EQ(position.fraction, c.position.fraction) << c.ms << " ms";
  }
  // Frames at 20 fps count to the end of the last record's period.
  EXPECT_EQ((FrameClock{0, timeline.end_ms(), 20}).frame_count(), 14);
  // Offsets at equal steps are the uniform timeline.
  const Timeline even = Timeline::at_times({0, 100, 200, 300, 400}, 100);
  const Timeline uniform = Timeline::uniform(5, 100);
  EXPECT_EQ(even.end_ms(), uniform.end_ms());
  for (double ms = -5; ms < 600; ms += 12.5) {
    EXPECT_EQ(even.position_at(ms).record, uniform.position_at(ms).record) << ms << " ms";
    EXPECT_NEAR(even.position_at(ms).fraction, uniform.position_at(ms).fraction, 1e-12)
        << ms << " ms";
  }
}

TEST(FrameClock, FramesOnRecordBoundariesAreExact) {
  // 30 fps and 100 ms: every third frame falls on a record, exactly.
  const Timeline timeline = Timeline::uniform(2000, 100);
  const FrameClock clock{0, timeline.end_ms(), 30};
  for (std::int64_t frame = 0; frame < clock.frame_count(); frame += 3) {
    const RecordPosition position = timeline.position_at(clock.frame_ms(frame));
    ASSERT_EQ(position.record, static_cast<std::size_t>(frame / 3)) << "frame " << frame;
    ASSERT_EQ(position.fraction, 0) << "frame " << frame;
  }
  // From a later start the boundaries move with it.
  const FrameClock late{1234, timeline.end_ms(), 1000};
  EXPECT_EQ(timeline.position_at(late.frame_ms(66)), (RecordPosition{13, 0}));
}

LineStore store_of(std::string_view text) {
  LineStore store;
  MemorySource source(text);
  Load_log(source, store);
  return store;
}

TEST(DecodeRecords, DecodesInPlaybackOrderAndAnEmptyLineKeepsTheValuesBefore) {
  const LineStore store =
      store_of("T;R;N;Y;G\r\n1;1600;1400;2000;1100\r\n\r\n2;1500;1500;1500;440\r\n");
  ChannelMapping mapping;
  mapping.selector_index = {0, 1, 2, 3};
  mapping.reversed = {false, true, false, false};
  const auto records = decode_records(store, 3, mapping);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (StickPositions{25, 25, 110, -100}));
  EXPECT_EQ(records[1], records[0]);
  EXPECT_EQ(records[2], (StickPositions{0, 0, 0, 0}));
}

// With times of their own, linear interpolation runs between the records'
// real times: half-way through a 300 ms skip is half-way between the values.
TEST(SampleAt, InterpolatesBetweenTheRecordsRealTimes) {
  const std::vector<StickPositions> records = {{0, 0, 0, 0}, {10, -10, 20, 0}, {40, -40, 80, 60}};
  const Timeline timeline = Timeline::at_times({0, 100, 400}, 100);
  const struct {
    double ms;
    StickSample linear;
    StickSample none;
  } cases[] = {
      {50, {5, -5, 10, 0}, {0, 0, 0, 0}},          {100, {10, -10, 20, 0}, {10, -10, 20, 0}},
      {250, {25, -25, 50, 30}, {10, -10, 20, 0}},  {400, {40, -40, 80, 60}, {40, -40, 80, 60}},
      {450, {40, -40, 80, 60}, {40, -40, 80, 60}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sample_at(records, timeline.position_at(c.ms), Interpolation::linear), c.linear)
        << c.ms << " ms";
    EXPECT_EQ(sample_at(records, timeline.position_at(c.ms), Interpolation::none), c.none)
        << c.ms << " ms";
  }
}

TEST(SampleAt, InterpolatesBetweenNeighbouringRecords) {
  const std::vector<StickPositions> records = {
      {0, 0, 0, -110}, {100, -100, 50, 110}, {100, -100, 50, 110}, {-110, 110, -110, -110}};
  struct Case {
    RecordPosition position;
    Interpolation interpolation;
    StickSample expected;
  };
  const Case cases[] = {
      {{0, 0}, Interpolation::linear, {0, 0, 0, -110}},
      {{0, 0.25}, Interpolation::linear, {25, -25, 12.5, -55}},
      {{0, 0.5}, Interpolation::linear, {50, -50, 25, 0}},
      {{0, 0.5}, Interpolation::none, {0, 0, 0, -110}},
      {{1, 0.5}, Interpolation::linear, {100, -100, 50, 110}},  // equal neighbours
      {{2, 0.5}, Interpolation::linear, {-5, 5, -30, 0}},
      {{2, 0.5}, Interpolation::none, {100, -100, 50, 110}},
      {{3, 0}, Interpolation::linear, {-110, 110, -110, -110}},  // the last record holds
      {{3, 0.9}, Interpolation::linear, {-110, 110, -110, -110}},
  };
  for (const Case& c : cases) {
    const StickSample sample = sample_at(records, c.position, c.interpolation);
    for (std::size_t i = 0; i < kChannelCount; ++i) {
      EXPECT_DOUBLE_EQ(sample[i], c.expected[i])
          << "record " << c.position.record << " + " << c.position.fraction << ", channel " << i;
    }
  }
}

TEST(ParseTime, TakesTheReadOutsFormAndSeconds) {
  const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
      {"0", 0},
      {"75", 75000},
      {"75.3", 75300},
      {"75,3", 75300},
      {"1.2345", 1235},
      {"1.2344", 1234},
      {"0.001", 1},
      {"01:15,3", 75300},
      {"01:15.3", 75300},
      {"1:05", 65000},
      {"120:00,0", 7200000},
      {"00:59,9", 59900},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"1.", std::nullopt},
      {".5", std::nullopt},
      {"01:60", std::nullopt},
      {"1:2:3", std::nullopt},
      {"ab", std::nullopt},
      {"1e3", std::nullopt},
      {" 1", std::nullopt},
      {":30", std::nullopt},
  };
  for (const auto& [text, ms] : cases) {
    EXPECT_EQ(parse_time_ms(text), ms) << '"' << text << '"';
  }
}

// Why a text is no time: the message tells the form, the size or the
// seconds apart.
TEST(ParseTime, SaysWhyATextIsNoTime) {
  const std::pair<std::string_view, TimeProblem> cases[] = {
      {"75.3", TimeProblem::none},
      {"1099511627776", TimeProblem::none},
      {"1099511627777", TimeProblem::too_large},
      {"99999999999999", TimeProblem::too_large},
      {"99999999999999.5", TimeProblem::too_large},
      {"99999999999999:00", TimeProblem::too_large},
      {"01:99999999999999", TimeProblem::too_large},
      {"01:75", TimeProblem::seconds_beyond},
      {"1:60,0", TimeProblem::seconds_beyond},
      {"soon", TimeProblem::no_time},
      {"99999999999999x", TimeProblem::no_time},
      {"1:2:3", TimeProblem::no_time},
      {"", TimeProblem::no_time},
  };
  for (const auto& [text, problem] : cases) {
    EXPECT_EQ(time_problem(text), problem) << '"' << text << '"';
  }
}

TEST(ParseFrameRate, TakesWholeDecimalAndFractionalRates) {
  const std::pair<std::string_view, std::optional<FrameRate>> cases[] = {
      {"30", FrameRate{30, 1}},
      {"1", FrameRate{1, 1}},
      {"1000", FrameRate{1000, 1}},
      {"60000/1001", FrameRate{60000, 1001}},
      {"30000/1001", FrameRate{30000, 1001}},
      {"120/2", FrameRate{60, 1}},
      {"2997/50", FrameRate{2997, 50}},
      // The video rates N x 1000/1001 by the decimals they are known by.
      {"59.94", FrameRate{60000, 1001}},
      {"29.97", FrameRate{30000, 1001}},
      {"23.976", FrameRate{24000, 1001}},
      {"119.88", FrameRate{120000, 1001}},
      {"59,94", FrameRate{60000, 1001}},
      // Other decimals as they are.
      {"12.5", FrameRate{25, 2}},
      {"25.0", FrameRate{25, 1}},
      {"30.00", FrameRate{30, 1}},
      {"59.9", FrameRate{599, 10}},
      {"59.940", FrameRate{60000, 1001}},
      {"0", std::nullopt},
      {"0.5", std::nullopt},
      {"1001", std::nullopt},
      {"1000.001", std::nullopt},
      {"1/0", std::nullopt},
      {"0/5", std::nullopt},
      {"60000/", std::nullopt},
      {"-30", std::nullopt},
      {"+30", std::nullopt},
      {"30fps", std::nullopt},
      {"59.9401", std::nullopt},
      {"2000000/2000", std::nullopt},
      {"", std::nullopt},
      {".5", std::nullopt},
  };
  for (const auto& [text, rate] : cases) {
    EXPECT_EQ(parse_frame_rate(text), rate) << '"' << text << '"';
  }
  EXPECT_EQ(frame_rate_text({60000, 1001}), "60000/1001");
  EXPECT_EQ(frame_rate_text(30), "30");
}

// At 60000/1001 frames per second, frame k shows exactly k x 1001/60
// milliseconds in: 1001 ms after 60 frames, never drifting.
TEST(FrameClock, AFractionalRateIsExact) {
  const FrameClock clock{0, 180'000, FrameRate{60000, 1001}};
  EXPECT_EQ(clock.frame_count(), 10790);  // frame 10789 at 179 998.3 ms
  EXPECT_EQ(clock.frame_ms(60), 1001.0);
  EXPECT_EQ(clock.frame_ms(60 * 1000), 1'001'000.0);
  EXPECT_DOUBLE_EQ(clock.frame_ms(1), 1001.0 / 60);
  const FrameClock late{500, 1500, FrameRate{30000, 1001}};
  EXPECT_EQ(late.frame_count(), 30);  // 500 + 29 x 33.37 = 1467.7 ms
  EXPECT_EQ(late.frame_ms(30), 500 + 1001.0);
}

}  // namespace
}  // namespace davrinex::exporter
