// The evidence a sync report draws, found again on motion series made here
// from sticks (no video): the sync is given by hand, so that what is
// checked is the evidence of it, not the fit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "export/sync/motion/motion_evidence.h"
#include "export/sync/motion/motion_fit.h"
#include "motion_fixture.h"

namespace davrinex::exporter {
namespace {

constexpr double kFrame = 1.0 / 60;

// What a camera on a craft flying `sticks` in rate mode would measure,
// each axis with its own gain and sign, late by kResponseS, `offset_s`
// into the log and `rate` log seconds per video second, every 29th frame
// unmeasured.
CameraMotion rate_motion(const StickTrack& sticks, double offset_s, double rate, double seconds) {
  CameraMotion motion;
  motion.frame_s = kFrame;
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0, 2e-4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(seconds / kFrame); ++i) {
    const double log_s = offset_s + rate * (static_cast<double>(i) - 0.5) * kFrame - kResponseS;
    const std::array<double, 3> s = stick_at(sticks, log_s);
    FrameMotion f;
    f.measured = i > 0 && i % 29 != 0;
    f.turn = -0.05 * s[0] + noise(random);
    f.up = 0.01 * s[1] + noise(random);
    f.across = -0.02 * s[2] + noise(random);
    motion.frames.push_back(f);
  }
  return motion;
}

MotionSync sync_at(double offset_s, double rate) {
  MotionSync sync;
  sync.offset_s = offset_s;
  sync.rate = rate;
  sync.mode = FlightMode::rate;
  sync.confidence = 3;
  return sync;
}

// The correlation of two series over the samples where both are numbers.
double correlation(const std::vector<double>& x, const std::vector<double>& y) {
  double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0, n = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isfinite(x[i]) && std::isfinite(y[i])) {
      sx += x[i];
      sy += y[i];
      sxy += x[i] * y[i];
      sxx += x[i] * x[i];
      syy += y[i] * y[i];
      ++n;
    }
  }
  return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

struct Flight {
  StickTrack sticks = testing::random_sticks(200, 11);
  CameraMotion motion = rate_motion(sticks, 12.5, 1.004, 90);
  SearchRange search{-45, 155};
};

TEST(MotionEvidence, PeaksAtTheChosenOffsetWithTheNextPeakAwayAndLower) {
  const Flight f;
  const SyncEvidence e = motion_evidence(f.motion, f.sticks, sync_at(12.5, 1.004), f.search);
  ASSERT_FALSE(e.scores.empty());
  ASSERT_EQ(e.offsets_s.size(), e.scores.size());
  const double step = e.offsets_s[1] - e.offsets_s[0];
  EXPECT_DOUBLE_EQ(e.offsets_s.front(), f.search.from_s);
  EXPECT_GT(e.offsets_s.back(), f.search.to_s - step);
  EXPECT_LE(e.offsets_s.back(), f.search.to_s + 1e-9);
  const auto best = std::max_element(e.scores.begin(), e.scores.end()) - e.scores.begin();
  EXPECT_NEAR(e.offsets_s[static_cast<std::size_t>(best)], 12.5, step);
  ASSERT_TRUE(e.chosen && e.next);
  EXPECT_EQ(e.chosen->offset_s, 12.5);
  // The curve passes through the chosen offset itself, however coarse
  // its step: the marker sits on its peak.
  EXPECT_NEAR(e.chosen->score, e.scores[static_cast<std::size_t>(best)], 0.02);
  EXPECT_GE(std::abs(e.next->offset_s - 12.5), kPeakApartS - step);
  EXPECT_LT(e.next->score * kConfidenceThreshold, e.chosen->score);
  EXPECT_EQ(e.confidence, 3);
  EXPECT_EQ(e.threshold, kConfidenceThreshold);
}

TEST(MotionEvidence, TheModelFollowsTheMotionAtTheRightOffsetOnly) {
  const Flight f;
  const SyncEvidence right = motion_evidence(f.motion, f.sticks, sync_at(12.5, 1.004), f.search);
  const SyncEvidence wrong = motion_evidence(f.motion, f.sticks, sync_at(40, 1.004), f.search);
  ASSERT_EQ(right.axes.size(), 3U);
  ASSERT_EQ(wrong.axes.size(), 3U);
  const char* names[] = {"roll", "nick", "yaw"};
  for (std::size_t a = 0; a < 3; ++a) {
    EXPECT_EQ(right.axes[a].name, names[a]);
    EXPECT_EQ(right.axes[a].video_s.size(), f.motion.frames.size());
    // Signs and gains are the craft's: the model is turned and scaled to
    // agree.
    EXPECT_GT(correlation(right.axes[a].measured, right.axes[a].model), 0.9) << names[a];
    EXPECT_LT(std::abs(correlation(wrong.axes[a].measured, wrong.axes[a].model)), 0.3) << names[a];
  }
  // Where a frame could not be measured (every 29th), the change across
  // it cannot be taken: no number there.
  const auto gaps = std::count_if(right.axes[0].measured.begin(), right.axes[0].measured.end(),
                                  [](double v) { return std::isnan(v); });
  EXPECT_GT(gaps, 0);
  EXPECT_LT(gaps, static_cast<std::ptrdiff_t>(right.axes[0].measured.size() / 5));
}

// The windows are the fit's own, the ones its drift line went through.
TEST(MotionEvidence, ShowsTheFitsWindowsOnTheDriftLine) {
  const Flight f;
  const MotionSync fitted = fit_motion(f.motion, f.sticks, f.search);
  ASSERT_TRUE(fitted.confident()) << fitted.refusal;
  const SyncEvidence e = motion_evidence(f.motion, f.sticks, fitted, f.search);
  ASSERT_GE(e.window_video_s.size(), 5U);
  ASSERT_EQ(e.window_video_s, fitted.window_video_s);
  ASSERT_EQ(e.window_offset_s, fitted.window_offset_s);
  EXPECT_EQ(e.line_offset_s, fitted.offset_s);
  EXPECT_EQ(e.line_rate, fitted.rate);
  for (std::size_t w = 0; w < e.window_video_s.size(); ++w) {
    const double t = e.window_video_s[w];
    EXPECT_GT(t, 0);
    EXPECT_LT(t, 90);
    // The log's time less the video's grows with the drift.
    EXPECT_NEAR(e.window_offset_s[w], 12.5 + 0.004 * t, 2 * kFrame) << "at " << t << " s";
  }
}

TEST(MotionEvidence, ARefusedSyncShowsTheCurveWithoutPeaksOrWindows) {
  const Flight f;
  MotionSync refused;  // nothing matched: no confidence, no offset
  refused.refusal = "the video's picture hardly moves";
  const SyncEvidence e = motion_evidence(f.motion, f.sticks, refused, f.search);
  EXPECT_FALSE(e.scores.empty());
  EXPECT_FALSE(e.chosen);
  EXPECT_FALSE(e.next);
  EXPECT_TRUE(e.window_video_s.empty());
  const SyncEvidence none = motion_evidence(CameraMotion{}, f.sticks, refused, f.search);
  EXPECT_TRUE(none.axes.empty());
  EXPECT_TRUE(none.scores.empty());
}

TEST(CurveStepFrames, KeepsTheCurveToAModestNumberOfPoints) {
  EXPECT_EQ(curve_step_frames(10, kFrame), 1U);
  EXPECT_EQ(curve_step_frames(0, kFrame), 1U);
  EXPECT_EQ(curve_step_frames(180, kFrame), 3U);  // 10 800 frames over 4 000 points
  EXPECT_LE(180 / (curve_step_frames(180, kFrame) * kFrame), kMostCurvePoints);
}

struct NextPeakCase {
  const char* name;
  std::vector<double> scores;
  std::size_t best;
  std::size_t apart;
  std::optional<std::size_t> next;
};

class NextPeak : public ::testing::TestWithParam<NextPeakCase> {};

TEST_P(NextPeak, IsTheBestOtherLocalMaximumFarEnoughAway) {
  const NextPeakCase& c = GetParam();
  EXPECT_EQ(next_peak(c.scores, c.best, c.apart), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextPeak,
    ::testing::Values(NextPeakCase{"the higher of two others", {0, 5, 0, 9, 0, 3, 0}, 3, 2, 1},
                      NextPeakCase{"one too near is passed over", {0, 3, 0, 9, 6, 0, 4}, 3, 2, 6},
                      NextPeakCase{"an end counts", {4, 1, 0, 9, 0, 1, 2}, 3, 2, 0},
                      NextPeakCase{"none far enough", {1, 2, 9, 2, 1}, 2, 3, std::nullopt},
                      NextPeakCase{"nothing at all", {}, 0, 1, std::nullopt}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
}  // namespace davrinex::exporter
