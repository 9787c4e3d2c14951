// Which moment of a log each frame of a flight video shows under a time
// map, and the spans an offset leaves.
#include "export/core/time_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "export/core/options.h"

namespace davrinex::exporter {
namespace {

// Takes the video's time in seconds and the log's length in milliseconds, and gives the moment in
// milliseconds, or nothing for a frame outside the log.
std::optional<double> moment_ms(double seconds, const TimeMap& map, std::int64_t log_end_ms) {
  return FrameMoments{map, log_end_ms}.at(seconds);
}

// Gives nothing when the video and the log overlap, and otherwise the message that refuses the
// offset.
std::optional<std::string> outside_log(double video_s, const TimeMap& map,
                                       std::int64_t log_end_ms) {
  return FrameMoments{map, log_end_ms}.outside(video_s);
}

TEST(OntoTiming, AFrameShowsTheLogAtItsTimePlusTheOffset) {
  // A map given only an offset runs at rate 1: 0 + 12.4 s is 12400 ms.
  EXPECT_EQ(moment_ms(0, {12.4}, 180000), 12400.0);
  EXPECT_EQ(moment_ms(1.5, {12.4}, 180000), 13900.0);
  EXPECT_EQ(moment_ms(3, {-2}, 180000), 1000.0);
  EXPECT_EQ(moment_ms(1.5, {-2}, 180000), std::nullopt);  // before the log starts
  EXPECT_EQ(moment_ms(10, {170}, 180000), std::nullopt);  // from its end on
  // The last millisecond before the end still counts, while 10 s above lands on 180 s exactly and
  // does not. The sum is not exact in binary, hence the tolerance.
  EXPECT_NEAR(*moment_ms(9.999, {170}, 180000), 179999, 1e-6);
}

// A frame's moment in a log of 0 to 60 s under a time map: the log's time
// is offset + rate * the frame's, nothing before the log's start or from
// its end on.
struct MapCase {
  // The frame's time is in seconds but the expected moment in milliseconds; an empty moment means
  // that the frame shows nothing of the log.
  const char* name;
  TimeMap map;
  double frame_s;
  std::optional<double> log_ms;
};

class TimeMaps : public ::testing::TestWithParam<MapCase> {};

TEST_P(TimeMaps, AFrameShowsTheLogWhereTheMapPutsIt) {
  const MapCase& c = GetParam();
  const std::optional<double> ms = moment_ms(c.frame_s, c.map, 60000);
  ASSERT_EQ(ms.has_value(), c.log_ms.has_value()) << c.name;
  if (ms) {
    EXPECT_NEAR(*ms, *c.log_ms, 1e-6) << c.name;
  }
}

// The rate stretches only the frame's time, not the offset: 2.5 + 1.005 * 40 is 42.7 s. Just
// before the start, -1.005 + 1.005 * 0.999 is about -0.001 s and shows nothing, while a frame
// exactly on 0 shows the first moment.
INSTANTIATE_TEST_SUITE_P(
    Table, TimeMaps,
    ::testing::Values(MapCase{"rate 1, the first frame", {2.5, 1.0}, 0, 2500},
                      MapCase{"rate 1, late", {2.5, 1.0}, 40, 42500},
                      MapCase{"rate 1.005, the first frame", {2.5, 1.005}, 0, 2500},
                      MapCase{"rate 1.005, late: 0.2 s past the offset's", {2.5, 1.005}, 40, 42700},
                      MapCase{"rate 0.995, late", {2.5, 0.995}, 40, 42300},
                      MapCase{"rate 1.005, on the log's start", {-1.005, 1.005}, 1, 0},
                      MapCase{"rate 1.005, just before its start", {-1.005, 1.005}, 0.999, {}},
                      MapCase{"rate 1.005, just before its end", {-0.3003, 1.005}, 60, 59999.7},
                      MapCase{"rate 1.005, on its end", {0, 1.005}, 60 / 1.005, {}},
                      MapCase{"rate 1, on its end", {0, 1.0}, 60, {}},
                      MapCase{
                          "rate 1, a frame of 21/30 s on a record", {-0.3, 1.0}, 21.0 / 30, 400}));

TEST(OntoTiming, RateOneIsTheOffsetAlone) {
  // The moments of rate 1 are those of the offset added, to the bit.
  for (int k = 0; k < 2000; ++k) {
    // Frame times at 60000/1001 a second, most of which have no exact binary value. Frames 0 to
    // 739 fall before the log, as 739 * 1001 / 60000 is about 12.329 s and the offset takes off
    // 12.345 s.
    const double seconds = k * 1001.0 / 60000;
    // The expected moment is the sum rounded to whole nanoseconds and then turned into
    // milliseconds. Without the rounding, 0.7 - 0.3 comes out just under 0.4 in binary and would
    // miss a record at 400 ms.
    const double ms = std::round((seconds + -12.345) * 1e9) / 1e6;
    const std::optional<double> mapped = moment_ms(seconds, {-12.345, 1.0}, 600000);
    if (ms < 0) {
      EXPECT_EQ(mapped, std::nullopt);
    } else {
      EXPECT_EQ(mapped, ms) << k;
    }
  }
}

TEST(OntoTiming, TheVideosSpanInTheLogFollowsTheRate) {
  // 30 s of video at rate 1.1 from -31 s reach the log's first 2 s.
  EXPECT_EQ(outside_log(30, {-31, 1.1}, 60000), std::nullopt);
  // At rate 1 the video ends at -31 + 30 = -1 s, so it never reaches the log. The message leaves
  // the rate out when it is 1.
  EXPECT_EQ(outside_log(30, {-31, 1.0}, 60000),
            "--offset -31.000: the video (30.000 s) would show the log from -31.000 s to "
            "-1.000 s, but the log runs from 0.000 s to 60.000 s");
  // A slower rate shortens the span: -31 + 0.9 * 30 is -4 s. Here the message names the rate too.
  EXPECT_EQ(outside_log(30, {-31, 0.9}, 60000),
            "--offset -31.000 at a rate of 0.900000: the video (30.000 s) would show the log "
            "from -31.000 s to -4.000 s, but the log runs from 0.000 s to 60.000 s");
}

// A video's length and an offset in seconds, and whether at least some of the log of 60 s would be
// shown.
struct SpanCase {
  const char* name;
  double video_s;
  double offset_s;
  bool usable;
};

class OffsetSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(OffsetSpans, OnlyAnOffsetThatLeavesNoFrameInTheLogIsRefused) {
  const SpanCase& c = GetParam();
  const std::optional<std::string> message = outside_log(c.video_s, {c.offset_s}, 60000);
  EXPECT_EQ(!message.has_value(), c.usable) << c.name;
}

// The span runs from the offset up to, but not including, the offset plus the length. At -30 a
// video of 30 s ends just where the log starts and is refused; at -29.5 its last half second is
// usable. A video of no length is judged by its offset alone.
INSTANTIATE_TEST_SUITE_P(Table, OffsetSpans,
                         ::testing::Values(SpanCase{"zero", 30, 0, true},
                                           SpanCase{"positive", 30, 12.4, true},
                                           SpanCase{"negative", 30, -10, true},
                                           SpanCase{"partly after", 30, 50, true},
                                           SpanCase{"partly before", 30, -29.5, true},
                                           SpanCase{"wholly after", 30, 60, false},
                                           SpanCase{"wholly before", 30, -30, false},
                                           SpanCase{"far before", 30, -500, false},
                                           SpanCase{"no length, inside", 0, 5, true},
                                           SpanCase{"no length, before", 0, -1, false}));

TEST(OntoTiming, TheRefusalNamesBothSpans) {
  EXPECT_EQ(outside_log(12, {500}, 180000),
            "--offset 500.000: the video (12.000 s) would show the log from 500.000 s to "
            "512.000 s, but the log runs from 0.000 s to 180.000 s");
}

// FFmpeg's program hands the frames over one each at the video's rate:
// frame k shows the moment of k / rate seconds.
struct NumberedCase {
  // Here a frame is given by its number and the rate, which can be a whole number or a fraction
  // such as 30000/1001.
  const char* name;
  std::int64_t frame;
  FrameRate rate;
  TimeMap map;
  std::optional<double> log_ms;
};

class NumberedFrames : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(NumberedFrames, AFrameShowsTheMomentOfItsNumberAtTheRate) {
  const NumberedCase& c = GetParam();
  const std::optional<double> ms = FrameMoments{c.map, 60000}.of_frame(c.frame, c.rate);
  ASSERT_EQ(ms.has_value(), c.log_ms.has_value()) << c.name;
  if (ms) {
    // Compared exactly, not within a tolerance, so frame 21 at 30 fps, 0.7 - 0.3 s, has to give
    // 400 ms to the bit.
    EXPECT_EQ(*ms, *c.log_ms) << c.name;
  }
}

// Frame 30 at 30000/1001 is at 30 * 1001 / 30000 = 1.001 s. Frame 300 at 30 fps is at 10 s, which
// a rate of 1.005 moves to 10.05 s. Frame 1500 at 25 fps is at 60 s, the log's end, and shows
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberedFrames,
    ::testing::Values(NumberedCase{"the first frame", 0, 25, {2.5, 1.0}, 2500},
                      NumberedCase{
                          "frame 21 at 30 fps lands on a record", 21, 30, {-0.3, 1.0}, 400},
                      NumberedCase{"NTSC's rate", 30, {30000, 1001}, {0, 1.0}, 1001},
                      NumberedCase{"a drifting clock", 300, 30, {0, 1.005}, 10050},
                      NumberedCase{"before the log's start", 5, 30, {-1, 1.0}, {}},
                      NumberedCase{"from its end on", 1500, 25, {0, 1.0}, {}}));

}  // namespace
}  // namespace davrinex::exporter
