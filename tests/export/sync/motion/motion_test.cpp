// Sync from the video's motion, in its parts: the fitting on motion series
// made here from sticks (no video), and the tracking on pictures moved by
// a known amount and on a small video.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "export/core/errors.h"
#include "export/run/motion_run.h"
#include "export/sync/motion/camera_motion.h"
#include "export/sync/motion/motion_fit.h"
#include "motion_fixture.h"

namespace davrinex::exporter {
namespace {

using ::testing::HasSubstr;

// --- the pieces -----------------------------------------------------------

TEST(ChangeOf, TakesTheDifferenceAcrossTheSpanWhereBothEndsAreValid) {
  std::vector<bool> valid = {true, true, true, false, true, true, true};
  const std::vector<double> change = change_of({0, 1, 4, 9, 16, 25, 36}, valid, 1);
  EXPECT_EQ(change, (std::vector<double>{0, 4, 0, 12, 0, 20, 0}));
  EXPECT_EQ(valid, (std::vector<bool>{false, true, false, true, false, true, false}));
}

TEST(CorrelationAt, IsOneForAMatchMinusOneTurnedRoundAndZeroWhenItCannotTell) {
  const std::vector<double> x = {0, 1, 0, -2, 3, 1, 0, 2};
  const std::vector<bool> all(x.size(), true);
  std::vector<double> later(2, 5.0);  // x two samples later, scaled and moved
  for (double v : x) {
    later.push_back(3 * v + 1);
  }
  std::vector<double> negated;
  for (double v : x) {
    negated.push_back(-v);
  }
  EXPECT_NEAR(correlation_at(x, all, later, 2, 4), 1.0, 1e-12);
  EXPECT_NEAR(correlation_at(x, all, negated, 0, 4), -1.0, 1e-12);
  EXPECT_EQ(correlation_at(x, all, std::vector<double>(8, 1.0), 0, 4), 0);  // flat
  EXPECT_EQ(correlation_at(x, all, later, 2, 9), 0);                        // too few
  EXPECT_EQ(correlation_at(x, all, later, 20, 1), 0);                       // no overlap
}

TEST(ParabolicPeak, FindsTheVertexWithinHalfASample) {
  EXPECT_NEAR(parabolic_peak(1, 2, 1), 0, 1e-12);
  // y = -(x - 0.25)^2: at -1, 0, 1.
  EXPECT_NEAR(parabolic_peak(-1.5625, -0.0625, -0.5625), 0.25, 1e-12);
  EXPECT_EQ(parabolic_peak(1, 1, 1), 0);  // no vertex
  EXPECT_EQ(parabolic_peak(0, 1, 5), 0);  // a minimum
}

struct PeakCase {
  const char* name;
  std::vector<double> scores;
  std::size_t apart;
  std::size_t at;
  bool interior;
  double confidence;  // 0: nothing to compare the best with
};

class BestPeak : public ::testing::TestWithParam<PeakCase> {};

TEST_P(BestPeak, ComparesTheBestWithTheHighestValueFarEnoughAway) {
  const PeakCase& c = GetParam();
  const Peak peak = best_peak(c.scores, c.apart);
  EXPECT_EQ(peak.at, c.at);
  EXPECT_EQ(peak.interior, c.interior);
  EXPECT_NEAR(peak.confidence, c.confidence, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestPeak,
    ::testing::Values(
        //                0    1    2    3    4    5    6    7    8
        PeakCase{"another peak",
                 {0.1, 0.2, 0.9, 0.5, 0.1, 0.3, 0.1, 0.4, 0.2},
                 2,
                 2,
                 true,
                 0.9 / 0.4},  // index 7; 3 is the best peak's own flank
        PeakCase{"a flank rising to an end counts",
                 {0.1, 0.8, 0.2, 0.1, 0.3, 0.4, 0.5, 0.6},
                 3,
                 1,
                 true,
                 0.8 / 0.6},
        PeakCase{"the best at an end is no peak", {0.2, 0.3, 0.1, 0.4, 0.6}, 2, 4, false, 2},
        PeakCase{"a plateau is no peak", {0.1, 0.5, 0.5, 0.1, 0.2}, 2, 1, false, 2.5},
        PeakCase{"nothing far enough", {0.1, 0.5, 0.1}, 5, 1, true, 0},
        PeakCase{"nothing else agrees at all", {0, 0, 0, 0.5, 0.2, 0, 0, 0}, 3, 3, true, 0}));

TEST(FitLine, GivesTheLineThroughItsPointsAndTheErrorOfItsSlope) {
  const Line exact = fit_line({0, 10, 20, 30}, {7.35, 17.39, 27.43, 37.47});
  EXPECT_NEAR(exact.intercept, 7.35, 1e-9);
  EXPECT_NEAR(exact.slope, 1.004, 1e-9);
  EXPECT_NEAR(exact.slope_error, 0, 1e-9);
  // Residuals +0.1, -0.1, -0.1, +0.1 about y = x: their variance over
  // 4 - 2 degrees of freedom is 0.02, over the spread of x (500).
  const Line scattered = fit_line({0, 10, 20, 30}, {0.1, 9.9, 19.9, 30.1});
  EXPECT_NEAR(scattered.slope, 1, 1e-9);
  EXPECT_NEAR(scattered.slope_error, std::sqrt(0.02 / 500), 1e-9);
  EXPECT_EQ(fit_line({0, 10}, {0, 11}).slope_error, 0);  // two points: no scatter to tell
}

TEST(Searchable, KeepsTheOffsetsThatPutEnoughOfTheVideoOverTheLog) {
  // A 40 s video over 100 s of sticks, 20 s of it at least.
  const auto within = [](double from, double to) { return searchable({from, to}, 40, 100, 20); };
  ASSERT_TRUE(within(10, 50));
  EXPECT_EQ(within(10, 50)->from_s, 10);
  EXPECT_EQ(within(10, 50)->to_s, 50);
  EXPECT_EQ(within(-40, 30)->from_s, -20);        // the video's last 20 s over the log's first
  EXPECT_EQ(within(60, 120)->to_s, 80);           // its first 20 s over the log's last
  EXPECT_FALSE(within(-90, -30));                 // all before the log
  EXPECT_FALSE(within(85, 130));                  // all after it
  EXPECT_FALSE(searchable({0, 10}, 40, 15, 20));  // the log shorter than the overlap needed
}

TEST(DriftSignificant, NeedsStudentsMarginOfItsErrorAndTwoHundredPpm) {
  // Student's t at the normal's three standard errors: 19.21 for 4
  // windows (2 degrees of freedom), 3.96 from 12 on.
  EXPECT_TRUE(drift_significant(1.004, 0.0002, 4));
  EXPECT_FALSE(drift_significant(1.004, 0.00021, 4));
  EXPECT_TRUE(drift_significant(0.996, 0.001, 20));
  EXPECT_FALSE(drift_significant(0.996, 0.00102, 20));
  EXPECT_FALSE(drift_significant(1.0015, 0.001, 8));      // +0.15 % +/- 0.10 %
  EXPECT_FALSE(drift_significant(1.00015, 0.00001, 20));  // clear, but below 200 ppm
  EXPECT_FALSE(drift_significant(1.01, 0, 2));            // two windows: no line to trust
}

TEST(StickAt, IsStraightBetweenSamplesAndHoldsTheEnds) {
  const StickTrack sticks{0.1, {{0, 0, 0}, {1, -1, 0.5}}};
  EXPECT_NEAR(stick_at(sticks, 0.025)[0], 0.25, 1e-12);
  EXPECT_NEAR(stick_at(sticks, 0.05)[1], -0.5, 1e-12);
  EXPECT_EQ(stick_at(sticks, -3)[0], 0);
  EXPECT_EQ(stick_at(sticks, 9)[2], 0.5);
}

// --- the fitting, on motion made from sticks -------------------------------

// What a camera on a craft flying `sticks` would measure: rates with gains
// and signs of their own (rate mode) or tilts (angle mode), late by
// kResponseS, `offset_s` into the log and `rate` log seconds per video
// second, with a little noise and every 29th frame unmeasured.
CameraMotion motion_of(const StickTrack& sticks, FlightMode mode, double offset_s, double rate,
                       double seconds) {
  CameraMotion motion;
  motion.frame_s = 1.0 / 60;
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0, 2e-4);
  const auto frames = static_cast<std::size_t>(seconds / motion.frame_s);
  std::array<double, 3> before{};
  for (std::size_t i = 0; i < frames; ++i) {
    const double log_s = offset_s + rate * static_cast<double>(i) * motion.frame_s - kResponseS;
    const std::array<double, 3> s = stick_at(sticks, log_s);
    const std::array<double, 3> now = {-0.6 * s[0], 0.1 * s[1], 0.2 * s[2]};
    FrameMotion f;
    f.measured = i > 0 && i % 29 != 0;
    if (mode == FlightMode::rate) {
      const std::array<double, 3> mid =
          stick_at(sticks, log_s - rate * motion.frame_s / 2);  // the step's middle
      f.turn = -0.05 * mid[0];
      f.up = 0.01 * mid[1];
      f.across = -0.02 * mid[2];
    } else {
      f.turn = now[0] - before[0];
      f.up = now[1] - before[1];
      f.across = -0.02 * s[2];
    }
    before = now;
    f.turn += noise(random);
    f.up += noise(random);
    f.across += noise(random);
    motion.frames.push_back(f);
  }
  return motion;
}

struct FitCase {
  const char* name;
  FlightMode mode;
  double offset_s;
  double rate;
  double seconds;
};

class FitMotion : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitMotion, FindsTheOffsetTheDriftAndTheMode) {
  const FitCase& c = GetParam();
  const StickTrack sticks = testing::random_sticks(200, 11);
  const CameraMotion motion = motion_of(sticks, c.mode, c.offset_s, c.rate, c.seconds);
  const MotionSync sync = fit_motion(motion, sticks, {-c.seconds / 2, 200 - c.seconds / 2});
  EXPECT_TRUE(sync.confident()) << sync.refusal;
  EXPECT_EQ(sync.mode, c.mode);
  EXPECT_NEAR(sync.offset_s, c.offset_s, 0.004);
  EXPECT_GE(sync.windows, 3U);
  EXPECT_GT(sync.confidence, kConfidenceThreshold);
  // A clock that keeps time is found to, within 200 ppm, and left at rate
  // 1; a drift is applied as fitted.
  EXPECT_NEAR(sync.fitted_rate, c.rate, c.rate == 1 ? 2e-4 : 3e-4);
  EXPECT_EQ(sync.drift_significant, c.rate != 1);
  if (c.rate == 1) {
    EXPECT_EQ(sync.rate, 1);
  } else {
    EXPECT_NEAR(sync.rate, c.rate, 3e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Series, FitMotion,
    ::testing::Values(FitCase{"rate mode, 0.4 % fast", FlightMode::rate, 12.5, 1.004, 90},
                      FitCase{"rate mode, 1.5 % slow", FlightMode::rate, 40.0, 0.985, 60},
                      FitCase{"angle mode, on time", FlightMode::angle, 3.25, 1.0, 45},
                      FitCase{"rate mode, on time", FlightMode::rate, 25.0, 1.0, 90},
                      FitCase{"a video starting before the log", FlightMode::rate, -6.0, 1.002,
                              40}));

TEST(FitMotion, SearchesOnlyWithinTheRangeGiven) {
  const StickTrack sticks = testing::random_sticks(200, 11);
  const CameraMotion motion = motion_of(sticks, FlightMode::rate, 50, 1, 40);
  EXPECT_NEAR(fit_motion(motion, sticks, {45, 55}).offset_s, 50, 0.004);
  // Kept away from the truth, it finds no peak that stands out.
  EXPECT_FALSE(fit_motion(motion, sticks, {100, 130}).confident());
}

TEST(FitMotion, SearchesOnlyWhereTheVideoLiesOverTheLog) {
  const StickTrack sticks = testing::random_sticks(200, 11);
  const CameraMotion motion = motion_of(sticks, FlightMode::rate, 50, 1, 40);
  // Half the measured part of the video at least over the log's 200 s.
  const MotionSync wide = fit_motion(motion, sticks, {-100, 300});
  EXPECT_TRUE(wide.confident()) << wide.refusal;
  const double half = static_cast<double>(wide.measured_frames) * motion.frame_s / 2;
  EXPECT_NEAR(wide.searched.from_s, half - 40, 1e-9);
  EXPECT_NEAR(wide.searched.to_s, 200 - half, 1e-9);
  const MotionSync beyond = fit_motion(motion, sticks, {190, 250});
  EXPECT_FALSE(beyond.confident());
  EXPECT_THAT(beyond.refusal, HasSubstr("no offset searched (190.000 s to 250.000 s) puts "));
  EXPECT_THAT(beyond.refusal, HasSubstr(" s of the video within the log's 200.0 s of records"));
}

struct SearchRefusal {
  const char* name;
  SearchRange search;
  const char* says;
};

class FitMotionRefuses : public ::testing::TestWithParam<SearchRefusal> {};

TEST_P(FitMotionRefuses, WhatTheSearchCannotTell) {
  const StickTrack sticks = testing::random_sticks(200, 11);
  const CameraMotion motion = motion_of(sticks, FlightMode::rate, 50, 1, 40);
  const MotionSync sync = fit_motion(motion, sticks, GetParam().search);
  EXPECT_FALSE(sync.confident());
  EXPECT_THAT(sync.refusal, HasSubstr(GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitMotionRefuses,
    ::testing::Values(
        // The truth (50 s) just past the end: the best is the flank of its peak.
        SearchRefusal{"at an end",
                      {30, 49.9},
                      "the best agreement lies at an end of the offsets searched (30.000 s to "
                      "49.900 s): no peak"},
        SearchRefusal{"too narrow to compare",
                      {49.6, 50.4},
                      "no offset searched (49.600 s to 50.400 s) 1 s or more from the best "
                      "agrees at all"}));

TEST(FitMotion, ReportsNoDriftBeyondTheDriftsSearched) {
  // 2.3 % fast: the coarse search stops at 2 %, the windows' line goes on.
  const StickTrack sticks = testing::random_sticks(200, 11);
  const CameraMotion motion = motion_of(sticks, FlightMode::rate, 30, 1.023, 90);
  const MotionSync sync = fit_motion(motion, sticks, {-45, 155});
  EXPECT_FALSE(sync.confident());
  EXPECT_THAT(sync.refusal, HasSubstr("lies at or beyond the end of the drifts searched (2 % "
                                      "either way)"));
}

struct RefusalCase {
  const char* name;
  const char* says;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameWhyNoSyncIsMade) {
  const std::string name = GetParam().name;
  StickTrack sticks = testing::random_sticks(120, 11);
  CameraMotion motion = motion_of(sticks, FlightMode::rate, 20, 1, 40);
  if (name == "unmeasured") {
    for (FrameMotion& f : motion.frames) {
      f.measured = f.measured && &f < &motion.frames[500];  // 8 s of 40
    }
  } else if (name == "still picture") {
    for (FrameMotion& f : motion.frames) {
      f = {true, 1e-6, -2e-6, 1e-6};
    }
  } else if (name == "still sticks") {
    for (auto& v : sticks.values) {
      v = {0.01, 0, -0.01};
    }
  } else if (name == "another flight") {
    sticks = testing::random_sticks(120, 12);
  }
  const MotionSync sync = fit_motion(motion, sticks, {-20, 100});
  EXPECT_FALSE(sync.confident());
  EXPECT_THAT(sync.refusal, HasSubstr(GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(RefusalCase{"unmeasured", "too little of the video could be measured"},
                      RefusalCase{"still picture", "the video's picture hardly moves"},
                      RefusalCase{"still sticks", "the log's roll, nick and yaw sticks never move"},
                      RefusalCase{"another flight", "the motion matches the sticks too weakly"}));

// --- the tracking ---------------------------------------------------------

cv::Mat texture(int width, int height) {
  cv::Mat noise(height / 8, width / 8, CV_8U);
  cv::randu(noise, cv::Scalar(30), cv::Scalar(220));
  cv::Mat picture;
  cv::resize(noise, picture, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
  return picture;
}

TEST(FrameMotion, MeasuresATurnAndAShiftOfThePicture) {
  const cv::Mat before = texture(480, 270);
  // The picture turned 2 degrees clockwise about its centre and moved 3
  // pixels right and 2 up.
  const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(240, 135), -2, 1);
  cv::Mat moved = turn.clone();
  moved.at<double>(0, 2) += 3;
  moved.at<double>(1, 2) -= 2;
  cv::Mat after;
  cv::warpAffine(before, after, moved, before.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
  const cv::Rect inner(40, 40, 400, 190);
  const cv::Mat a = before(inner).clone();
  const cv::Mat b = after(inner).clone();
  const FrameMotion m = frame_motion(a.data, b.data, a.cols, a.rows, static_cast<int>(a.step));
  ASSERT_TRUE(m.measured);
  EXPECT_NEAR(m.turn, -2 * std::numbers::pi / 180, 0.002);
  EXPECT_NEAR(m.across, 3.0 / 400, 0.1 / 400);
  EXPECT_NEAR(m.up, 2.0 / 400, 0.1 / 400);
}

TEST(FrameMotion, LeavesDarkUniformAndBlurredPicturesUnmeasured) {
  const cv::Mat textured = texture(320, 180);
  const cv::Mat dark = textured / 20;
  const cv::Mat uniform = cv::Mat(180, 320, CV_8U, cv::Scalar(128));
  cv::Mat blurred;
  cv::GaussianBlur(textured, blurred, cv::Size(0, 0), 12);
  for (const cv::Mat* picture : std::array<const cv::Mat*, 3>{&dark, &uniform, &blurred}) {
    EXPECT_FALSE(
        frame_motion(picture->data, picture->data, 320, 180, static_cast<int>(picture->step))
            .measured);
  }
  EXPECT_TRUE(frame_motion(textured.data, textured.data, 320, 180, static_cast<int>(textured.step))
                  .measured);
}

// One flight filmed at a size; the file is gone with the value.
struct FilmedFlight {
  std::filesystem::path file;
  explicit FilmedFlight(int width, int height) {
    file = std::filesystem::temp_directory_path() /
           ("davrinex-motion-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
            std::to_string(::getpid()) + ".mp4");
    testing::FlightRecipe recipe;
    recipe.sticks = testing::random_sticks(20, 5);
    recipe.width = width;
    recipe.height = height;
    recipe.fps = 30;
    recipe.seconds = 8;  // more than one chunk of frames
    recipe.offset_s = 2;
    recipe.rate = 1;
    testing::render_flight(file, recipe);
  }
  ~FilmedFlight() { std::filesystem::remove(file); }
  FilmedFlight(const FilmedFlight&) = delete;
  FilmedFlight& operator=(const FilmedFlight&) = delete;
};

std::size_t measured_count(const CameraMotion& motion) {
  return static_cast<std::size_t>(std::count_if(motion.frames.begin(), motion.frames.end(),
                                                [](const FrameMotion& f) { return f.measured; }));
}

TEST(MeasureCameraMotion, GivesEveryFrameOfASmallVideoItsMotion) {
  const FilmedFlight flight(320, 180);
  const CameraMotion motion = measure_camera_motion(flight.file.string());
  ASSERT_EQ(motion.frames.size(), 240U);
  EXPECT_FALSE(motion.frames[0].measured);
  EXPECT_NEAR(motion.frame_s, 1.0 / 30, 1e-9);
  EXPECT_GE(measured_count(motion), 230U);
}

// How much larger y is than x where valid, by least squares through 0.
double gain_of(const std::vector<double>& x, const std::vector<bool>& valid,
               const std::vector<double>& y) {
  double xy = 0;
  double xx = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (valid[i]) {
      xy += x[i] * y[i];
      xx += x[i] * x[i];
    }
  }
  return xy / xx;
}

// Larger videos are made small before measuring: halved (cutting a last
// odd row or column), then brought to the measuring size. The motion they
// give is the small video's.
class MeasureLargerVideo : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(MeasureLargerVideo, GivesTheMotionOfTheSameFlightFilmedSmall) {
  static const CameraMotion small = [] {
    const FilmedFlight flight(320, 180);
    return measure_camera_motion(flight.file.string());
  }();
  const FilmedFlight flight(GetParam().first, GetParam().second);
  const CameraMotion large = measure_camera_motion(flight.file.string());
  ASSERT_EQ(large.frames.size(), small.frames.size());
  EXPECT_GE(measured_count(large), 230U);
  std::vector<bool> both;
  std::vector<double> turn[2];
  std::vector<double> across[2];
  std::vector<double> up[2];
  for (std::size_t i = 0; i < large.frames.size(); ++i) {
    both.push_back(large.frames[i].measured && small.frames[i].measured);
    for (int k = 0; k < 2; ++k) {
      const FrameMotion& f = (k == 0 ? small : large).frames[i];
      turn[k].push_back(f.turn);
      across[k].push_back(f.across);
      up[k].push_back(f.up);
    }
  }
  for (const auto* series : {turn, across, up}) {
    EXPECT_GT(correlation_at(series[0], both, series[1], 0, 100), 0.99);
    EXPECT_NEAR(gain_of(series[0], both, series[1]), 1, 0.02);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MeasureLargerVideo,
                         ::testing::Values(std::pair{1280, 720},  // halved twice, exactly
                                           std::pair{1288,
                                                     726},  // an odd row cut, then made 320 x 180
                                           std::pair{960, 720}));  // 4:3, made 320 x 240

TEST(MeasureCameraMotion, RefusesWhatIsNoVideo) {
  EXPECT_THROW(measure_camera_motion("/nonexistent/dvr.mp4"), VideoInputError);
}

}  // namespace
}  // namespace davrinex::exporter
