// Sync from the video's own motion on synthetic flights: the radio
// example's sticks flown in rate and in angle mode by a camera over a
// textured ground, 1280x720 at 60 fps, H.264 at a DVR's bit rate with
// sensor noise, 7.35 s into the log and 0.4 % fast. The videos are made
// once for the whole program (its cases run in one process).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include "export/camera_motion.h"
#include "export/motion_fit.h"
#include "motion_fixture.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using testing::FlightRecipe;
using ::testing::HasSubstr;

constexpr double kTruthOffset = 7.35;
constexpr double kTruthRate = 1.004;
constexpr double kFrame = 1.0 / 60;

fs::path work_folder() {
  static const fs::path folder = [] {
    const fs::path made =
        fs::temp_directory_path() / ("davrinex-motion-" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

fs::path radio_csv() { return fs::path(DAVRINEX_EXAMPLES_DIR) / "flight-radio.csv"; }

// The flights, each rendered and measured once.
struct Flight {
  fs::path video;
  CameraMotion motion;
};

const Flight& flight(const std::string& name) {
  static std::map<std::string, Flight> made;
  const auto found = made.find(name);
  if (found != made.end()) {
    return found->second;
  }
  FlightRecipe recipe;
  recipe.sticks = testing::radio_example_sticks(radio_csv());
  recipe.offset_s = kTruthOffset;
  recipe.rate = kTruthRate;
  if (name == "rate") {
    recipe.seconds = 70;
    recipe.creation_time = "2026-05-12T14:32:14.300000Z";  // 1.65 s off the truth
  } else if (name == "angle") {
    recipe.mode = FlightMode::angle;
    recipe.seconds = 30;
  } else if (name == "still") {
    recipe.still = true;
    recipe.seconds = 12;
  }
  Flight flight;
  flight.video = work_folder() / (name + ".mp4");
  if (std::getenv("MOTION_DEBUG") != nullptr) {
    flight.video = fs::path("/tmp/h25-motion") / (name + ".mp4");
    fs::create_directories(flight.video.parent_path());
  }
  if (!fs::exists(flight.video)) {
    testing::render_flight(flight.video, recipe);
  }
  const auto t0 = std::chrono::steady_clock::now();
  flight.motion = measure_camera_motion(flight.video.string());
  std::printf("measure %s: %.2f s\n", name.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  if (std::getenv("MOTION_DEBUG") != nullptr) {
    FILE* f = std::fopen(("/tmp/h25-motion/" + name + ".txt").c_str(), "w");
    for (const auto& m : flight.motion.frames) std::fprintf(f, "%d %g %g %g\n", m.measured ? 1 : 0, m.turn, m.across, m.up);
    std::fclose(f);
  }
  return made.emplace(name, std::move(flight)).first->second;
}

CameraMotion first_seconds(const CameraMotion& motion, double seconds) {
  CameraMotion cut = motion;
  cut.frames.resize(static_cast<std::size_t>(seconds / motion.frame_s));
  return cut;
}

SearchRange whole(const CameraMotion& motion, const StickTrack& sticks) {
  const double video = static_cast<double>(motion.frames.size()) * motion.frame_s;
  return {-video / 2, sticks.duration_s() - video / 2};
}

struct Case {
  const char* name;
  const char* flight;
  double seconds;  // of the video used, 0 for all
  FlightMode mode;
};

class MotionSyncCase : public ::testing::TestWithParam<Case> {};

TEST_P(MotionSyncCase, FindsTheOffsetToAFrameAndTheDriftToAHalfPerMille) {
  const Case& c = GetParam();
  const StickTrack sticks = testing::radio_example_sticks(radio_csv());
  CameraMotion motion = flight(c.flight).motion;
  if (c.seconds > 0) {
    motion = first_seconds(motion, c.seconds);
  }
  const MotionSync sync = fit_motion(motion, sticks, whole(motion, sticks));
  std::printf("%s: offset %.4f s (error %.1f ms), rate %.5f (drift %+.0f ppm, error %.0f ppm), "
              "mode %s, score %.3f, confidence %.2f, windows %zu, measured %zu of %zu\n",
              c.name, sync.offset_s, (sync.offset_s - kTruthOffset) * 1000, sync.rate,
              sync.drift_ppm(), (sync.rate - kTruthRate) * 1e6, mode_name(sync.mode).c_str(),
              sync.score, sync.confidence, sync.windows, sync.measured_frames, sync.frames);
  EXPECT_TRUE(sync.confident()) << sync.refusal;
  EXPECT_EQ(sync.mode, c.mode);
  EXPECT_NEAR(sync.offset_s, kTruthOffset, kFrame);
  EXPECT_NEAR(sync.rate, kTruthRate, 0.0005);
}

INSTANTIATE_TEST_SUITE_P(Flights, MotionSyncCase,
                         ::testing::Values(Case{"rate mode, 70 s", "rate", 0, FlightMode::rate},
                                           Case{"rate mode, first 60 s", "rate", 60,
                                                FlightMode::rate},
                                           Case{"angle mode, 30 s", "angle", 0,
                                                FlightMode::angle}));

}  // namespace
}  // namespace davrinex::exporter
namespace davrinex::exporter {
namespace {
TEST(Debug, Truth) {
  if (std::getenv("MOTION_DEBUG") == nullptr) GTEST_SKIP();
  const StickTrack sticks = testing::radio_example_sticks(radio_csv());
  const CameraMotion& m = flight("rate").motion;
  const AxisSignals sig = measured_signals(m, FlightMode::rate);
  for (double shift : {-0.1, -0.05, 0.0, 0.05, 0.1}) {
    std::array<std::vector<double>, 3> truth;
    for (std::size_t j = 0; j < m.frames.size(); ++j) {
      const auto s = stick_at(sticks, kTruthOffset + kTruthRate * j / 60.0 - 0.03 + shift);
      for (int a = 0; a < 3; ++a) truth[a].push_back(200 * s[a] + 350 * s[a] * s[a] * s[a]);
    }
    for (int a = 0; a < 3; ++a) {
      std::vector<bool> v(truth[a].size(), true); const auto t = change_of(truth[a], v, 3);
      std::printf("shift %.2f axis %d: ncc %.3f\n", shift, a, correlation_at(sig.axis[a], sig.valid, t, 0, 100));
    }
  }
}
}
}
