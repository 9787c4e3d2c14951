#include "export/look/trail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace davrinex::exporter {
namespace {

// Records whose roll counts them (0, 10, 20, ...), the other axes 0.
std::vector<StickPositions> counting(std::size_t records) {
  std::vector<StickPositions> result;
  for (std::size_t r = 0; r < records; ++r) {
    result.push_back({static_cast<std::int32_t>(10 * r), 0, 0, 0});
  }
  return result;
}

Job job_of(std::vector<StickPositions> records, Timeline timeline, int fps,
           Interpolation interpolation) {
  const std::int64_t end = timeline.end_ms();
  return Job{LogTrack{std::move(records), std::move(timeline), interpolation},
             FrameClock{0, end, fps}};
}

// A trail point as the table writes it: the roll it shows, its fade and
// whether the trail is cut before it.
struct Expected {
  double roll;
  double fade;
  bool breaks = false;
};

struct TrailCase {
  std::string name;
  Job job;
  std::int64_t frame;
  double seconds;
  std::vector<Expected> points;  // oldest first
};

TEST(TrailPoints, FollowTheFramesBackAndFadeOut) {
  const Timeline ten_hertz = Timeline::uniform(20, 100);
  // Records at 0, 100, 200, then nothing until 800: a gap of 600 ms.
  const Timeline gap = Timeline::at_times({0, 100, 200, 800, 900, 1000}, 100);
  const TrailCase cases[] = {
      {"the record in force at each of the last frames, the newest unfaded",
       job_of(counting(20), ten_hertz, 10, Interpolation::none),
       5,
       0.35,
       {{20, 1 - 300 / 350.0}, {30, 1 - 200 / 350.0}, {40, 1 - 100 / 350.0}, {50, 1}}},
      {"between records when interpolating, at the frames' moments",
       job_of(counting(20), ten_hertz, 40, Interpolation::linear),
       10,
       0.1,
       {{17.5, 0.25}, {20, 0.5}, {22.5, 0.75}, {25, 1}}},
      {"a point that would have faded to nothing is left out",
       job_of(counting(20), ten_hertz, 10, Interpolation::none),
       5,
       0.3,
       {{30, 1 - 200 / 300.0}, {40, 1 - 100 / 300.0}, {50, 1}}},
      {"no earlier than the log's start",
       job_of(counting(20), ten_hertz, 10, Interpolation::none),
       1,
       1,
       {{0, 0.9}, {10, 1}}},
      {"no trail: nothing", job_of(counting(20), ten_hertz, 10, Interpolation::none), 5, 0, {}},
      {"the moments in a gap of the records are left out and the trail is cut there",
       job_of(counting(6), gap, 10, Interpolation::linear),
       9,
       0.75,
       {{20, 1 - 700 / 750.0}, {30, 1 - 100 / 750.0, true}, {40, 1}}},
  };
  for (const TrailCase& c : cases) {
    const std::vector<TrailPoint> trail = trail_points(c.job, c.frame, c.seconds);
    ASSERT_EQ(trail.size(), c.points.size()) << c.name;
    for (std::size_t i = 0; i < trail.size(); ++i) {
      EXPECT_DOUBLE_EQ(trail[i].values[0], c.points[i].roll) << c.name << ", point " << i;
      EXPECT_NEAR(trail[i].fade, c.points[i].fade, 1e-12) << c.name << ", point " << i;
      EXPECT_EQ(trail[i].breaks, c.points[i].breaks) << c.name << ", point " << i;
    }
  }
}

// The trail's last point is the frame itself, as the frame's own sample.
TEST(TrailPoints, EndAtTheFramesOwnSample) {
  const Job job = job_of(counting(50), Timeline::uniform(50, 100), 30, Interpolation::linear);
  for (const std::int64_t frame : {0, 1, 17, 100}) {
    const std::vector<TrailPoint> trail = trail_points(job, frame, 0.3);
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.back().values, job.sample(frame)) << "frame " << frame;
    EXPECT_EQ(trail.back().fade, 1) << "frame " << frame;
  }
}

// A video's frames come at moments of their own: the trail of the last
// moment is of those moments, as the frames' clock gives it when the
// moments are the clock's.
TEST(TrailAt, FollowsTheMomentsGiven) {
  const Job job = job_of(counting(50), Timeline::uniform(50, 100), 30, Interpolation::linear);
  for (const std::int64_t frame : {0, 5, 17, 40}) {
    std::vector<double> moments;
    for (std::int64_t k = 0; k <= frame; ++k) {
      moments.push_back(job.clock.frame_ms(k));
    }
    EXPECT_EQ(trail_at(job.track, moments, 0.3), trail_points(job, frame, 0.3))
        << "frame " << frame;
  }
  // Uneven moments, a tenth of a second of trail: 50 ms and before have
  // faded out at 200 ms.
  const std::vector<double> moments = {0, 40, 50, 120, 200};
  const LogTrack held{job.track.records, job.track.timeline, Interpolation::none};
  const std::vector<TrailPoint> trail = trail_at(held, moments, 0.1);
  ASSERT_EQ(trail.size(), 2u);
  EXPECT_EQ(trail[0].values[0], 10);
  EXPECT_NEAR(trail[0].fade, 0.2, 1e-9);
  EXPECT_EQ(trail[1].values[0], 20);
  EXPECT_EQ(trail[1].fade, 1);
  EXPECT_TRUE(trail_at(held, moments, 0).empty());
}

}  // namespace
}  // namespace davrinex::exporter
