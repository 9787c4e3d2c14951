// Sync from the video's own motion on synthetic flights: the radio
// example's sticks flown in rate and in angle mode by a camera over a
// textured ground, 1280x720 at 60 fps, H.264 at a DVR's bit rate with
// sensor noise, 7.35 s into the log and 0.4 % fast, and once on time; then
// what is refused, real radio logs against videos of other motion among it.
// The videos are made and measured once for the whole program (its cases
// run in one process).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>

#include "export/look/sync_report.h"
#include "export/output/png_image.h"
#include "export/run/motion_run.h"
#include "export/sync/motion/camera_motion.h"
#include "export/sync/motion/motion_fit.h"
#include "motion_fixture.h"
#include "support/program_run.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using testing::FlightRecipe;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Outcome;
using testing::quoted_word;

constexpr double kTruthOffset = 7.35;
constexpr double kTruthRate = 1.004;
constexpr double kFrame = 1.0 / 60;

// The folder of the videos and of the program's runs, with a settings
// store of its own; it goes, with its videos, when the test program ends.
const fs::path& work_folder() {
  static const testing::ScratchFolder folder("motion");
  return folder.path();
}

fs::path radio_csv() {
  return fs::path(DAVRINEX_EXAMPLES_DIR) / "flight-radio.csv";
}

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
  } else if (name == "angle") {
    recipe.mode = FlightMode::angle;
    recipe.seconds = 50;
    // The log starts 14:32:05.300 (UTC here): the clocks put it 9 s
    // before the video, 1.65 s off the truth.
    recipe.creation_time = "2026-05-12T14:32:14.300000Z";
  } else if (name == "still") {
    recipe.still = true;
    recipe.seconds = 12;
  } else if (name == "on time") {
    // A clock that keeps time, its creation time (whole seconds, as the
    // movie header keeps it) 7.35 s after on_time_log()'s start.
    recipe.rate = 1;
    recipe.seconds = 50;
    recipe.creation_time = "2026-05-12T14:32:12Z";
  }
  Flight flight;
  flight.video = work_folder() / (name + ".mp4");
  testing::render_flight(flight.video, recipe);
  flight.motion = measure_camera_motion(flight.video.string());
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
  std::printf(
      "%s: offset %.4f s (error %.1f ms), rate %.5f (drift %+.0f ppm, error %.0f ppm), "
      "mode %s, score %.3f, confidence %.2f, windows %zu, fitted drift %+.0f ppm +/- %.0f ppm, "
      "measured %zu of %zu\n",
      c.name, sync.offset_s, (sync.offset_s - kTruthOffset) * 1000, sync.rate, sync.drift_ppm(),
      (sync.rate - kTruthRate) * 1e6, mode_name(sync.mode).c_str(), sync.score, sync.confidence,
      sync.windows, (sync.fitted_rate - 1) * 1e6, sync.rate_error * 1e6, sync.measured_frames,
      sync.frames);
  EXPECT_TRUE(sync.confident()) << sync.refusal;
  EXPECT_EQ(sync.mode, c.mode);
  EXPECT_NEAR(sync.offset_s, kTruthOffset, kFrame);
  EXPECT_NEAR(sync.rate, kTruthRate, 0.0005);
}

INSTANTIATE_TEST_SUITE_P(
    Flights, MotionSyncCase,
    ::testing::Values(Case{"rate mode, 70 s", "rate", 0, FlightMode::rate},
                      Case{"rate mode, first 60 s", "rate", 60, FlightMode::rate},
                      Case{"angle mode, 50 s", "angle", 0, FlightMode::angle}));

TEST(MotionSync, FindsNoDriftInAClockThatKeepsTime) {
  const StickTrack sticks = testing::radio_example_sticks(radio_csv());
  const CameraMotion& motion = flight("on time").motion;
  const MotionSync sync = fit_motion(motion, sticks, whole(motion, sticks));
  std::printf(
      "on time, 50 s: offset %.4f s, fitted drift %+.0f ppm +/- %.0f ppm, confidence %.2f\n",
      sync.offset_s, (sync.fitted_rate - 1) * 1e6, sync.rate_error * 1e6, sync.confidence);
  EXPECT_TRUE(sync.confident()) << sync.refusal;
  EXPECT_NEAR(sync.offset_s, kTruthOffset, kFrame);
  EXPECT_GE(sync.windows, 3U);
  EXPECT_FALSE(sync.drift_significant);
  EXPECT_EQ(sync.rate, 1);
}

TEST(MotionSync, RefusesTheVideoOfAnotherFlight) {
  const CameraMotion& motion = flight("rate").motion;
  const StickTrack other = testing::random_sticks(180, 21);
  const MotionSync sync = fit_motion(motion, other, whole(motion, other));
  EXPECT_FALSE(sync.confident());
  EXPECT_THAT(sync.refusal, HasSubstr("the motion matches the sticks too weakly"));
}

// --- the real program -------------------------------------------------------

// Runs the program in the work folder with the radio's channels mapped.
Outcome run(const std::string& args) {
  const std::string mapping = " --roll 'CH1(us)' --nick 'CH2(us)' --yaw 'CH4(us)' --gas 'CH3(us)'";
  return testing::run_program(work_folder(), args + mapping + " --quiet");
}

// The seconds after `label` in `text`, NaN when it is not there.
double seconds_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

TEST(MotionSyncProgram, PrintsTheOffsetTheDriftAndTheConfidence) {
  const Outcome r =
      run(quoted_word(radio_csv().string()) + " --onto " +
          quoted_word(flight("angle").video.string()) + " --sync motion --print-sync");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("angle.mp4 onto "));
  EXPECT_THAT(r.out, HasSubstr("angle mode, confidence "));
  EXPECT_NEAR(seconds_after(r.out, "by the motion: offset "), kTruthOffset, kFrame) << r.out;
  EXPECT_NEAR(seconds_after(r.out, "drift +") / 100, kTruthRate - 1, 0.0005) << r.out;
}

TEST(MotionSyncProgram, DrawsTheEvidenceIntoTheSyncReport) {
  const fs::path report = work_folder() / "reports" / "r.png";
  const Outcome r = run(
      quoted_word(radio_csv().string()) + " --onto " + quoted_word(flight("angle").video.string()) +
      " --sync motion --print-sync --sync-report " + quoted_word(report.string()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("angle mode, confidence "));
  std::ifstream in(report, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty()) << r.err;
  EXPECT_EQ(decode_png(bytes).size(), kSyncReportSize);
  // Made already, it is kept unless --force replaces it.
  const Outcome again = run(
      quoted_word(radio_csv().string()) + " --onto " + quoted_word(flight("angle").video.string()) +
      " --sync motion --print-sync --sync-report " + quoted_word(report.string()));
  EXPECT_EQ(again.status, 3);
  EXPECT_THAT(again.err, HasSubstr("r.png"));
}

TEST(MotionSyncProgram, RefinesTheClocksOffsetWithinTheSearch) {
  const Outcome r =
      run(quoted_word(radio_csv().string()) + " --onto " +
          quoted_word(flight("angle").video.string()) + " --log-tz UTC --search 5 --print-sync");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("9.000 s")));  // the clocks' offset, refined in the table
  EXPECT_NEAR(seconds_after(r.out, "angle.mp4: motion: offset "), kTruthOffset, kFrame) << r.out;
}

// The radio example's sticks as the fixture flies them, a record every
// 100 ms, from 14:32:04.650: 7.35 s before the "on time" video's first
// frame by the clocks.
fs::path on_time_log() {
  const fs::path log = work_folder() / "on-time.csv";
  if (!fs::exists(log)) {
    testing::write_radio_log(log, testing::radio_example_sticks(radio_csv()), "2026-05-12",
                             "14:32:04.650");
  }
  return log;
}

TEST(MotionSyncProgram, LeavesTheClocksAloneWhereTheMotionAgreesWithThem) {
  const Outcome r =
      run(quoted_word(on_time_log().string()) + " --onto " +
          quoted_word(flight("on time").video.string()) + " --log-tz UTC --print-sync");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(" 7.350 s "));  // the clocks' offset, in the table
  EXPECT_THAT(r.out, HasSubstr("on time.mp4: motion: offset "));
  EXPECT_THAT(r.out, HasSubstr("drift not significant ("));
  EXPECT_THAT(r.out, HasSubstr("within a frame of the clocks' offset, with no significant drift: "
                               "the clocks' offset and rate kept"));
}

// --- real radio logs against videos of other motion -------------------------

fs::path radio_log(const std::string& name) {
  return fs::path(DAVRINEX_RADIO_LOGS_DIR) / name;
}

// The sticks of a video that has nothing to do with any log: a steady pan,
// a sway back and forth, a flight of made-up sticks.
StickTrack unrelated_sticks(const std::string& motion) {
  if (motion == "flight") {
    return testing::random_sticks(40, 31);
  }
  StickTrack sticks;
  sticks.step_s = 0.01;
  for (int k = 0; k <= 4000; ++k) {
    const double t = k * sticks.step_s;
    if (motion == "pan") {
      sticks.values.push_back({0, 0, 0.3});
    } else {
      sticks.values.push_back({0, 0.3 * std::sin(2 * std::numbers::pi * t / 5),
                               0.5 * std::sin(2 * std::numbers::pi * t / 3)});
    }
  }
  return sticks;
}

// A video of 30 s of that motion, small, made once, its creation time
// `created`.
fs::path unrelated_video(const std::string& motion, const std::string& created) {
  static std::map<std::string, fs::path> made;
  const std::string key = motion + created;
  if (const auto found = made.find(key); found != made.end()) {
    return found->second;
  }
  FlightRecipe recipe;
  recipe.sticks = unrelated_sticks(motion);
  recipe.offset_s = 0;
  recipe.rate = 1;
  recipe.seconds = 30;
  recipe.width = 320;
  recipe.height = 180;
  recipe.fps = 30;
  recipe.bit_rate = 1'000'000;
  recipe.creation_time = created;
  const fs::path video = work_folder() / (motion + "-" + std::to_string(made.size()) + ".mp4");
  testing::render_flight(video, recipe);
  return made.emplace(key, video).first->second;
}

// The Date and Time of the log's first record, from its first two
// columns: the whole second `later_s` seconds after it, as
// "YYYY-MM-DDThh:mm:ssZ" (within the same minute), and the seconds from
// the record to it.
struct Later {
  std::string moment;
  double seconds = 0;
};
Later first_record_later(const fs::path& log, int later_s) {
  std::ifstream in(log);
  std::string header;
  std::string record;
  std::getline(in, header);
  std::getline(in, record);
  const std::string date = record.substr(0, record.find(','));
  const std::string time = record.substr(date.size() + 1, 12);  // hh:mm:ss.mmm
  const int second = std::stoi(time.substr(6, 2)) + later_s;
  EXPECT_LT(second, 60);
  char text[32];
  std::snprintf(text, sizeof text, "%sT%s%02dZ", date.c_str(), time.substr(0, 6).c_str(), second);
  return {text, later_s - std::stod(time.substr(9)) / 1000};
}

struct UnrelatedPair {
  const char* log;
  const char* motion;
};

class UnrelatedPairs : public ::testing::TestWithParam<UnrelatedPair> {};

TEST_P(UnrelatedPairs, AreRefusedByTheMotion) {
  const UnrelatedPair& c = GetParam();
  const Outcome r =
      testing::run_program(work_folder(), quoted_word(radio_log(c.log).string()) + " --onto " +
                                              quoted_word(unrelated_video(c.motion, "").string()) +
                                              " --sync motion --print-sync --quiet");
  std::printf("%s x %s: %s", c.log, c.motion, r.out.c_str());
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_THAT(r.err, HasSubstr("no sync from the video's motion: "));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, UnrelatedPairs,
    ::testing::Values(UnrelatedPair{"etx-2025-flikwing-elrs-inav-100ms-excerpt.csv", "pan"},
                      UnrelatedPair{"etx-2025-flikwing-elrs-inav-100ms-excerpt.csv", "sway"},
                      UnrelatedPair{"etx-2025-flikwing-elrs-inav-100ms-excerpt.csv", "flight"},
                      UnrelatedPair{"etx-2026-quad-elrs-betaflight-excerpt.csv", "pan"},
                      UnrelatedPair{"etx-2026-quad-elrs-betaflight-excerpt.csv", "sway"},
                      UnrelatedPair{"etx-2026-quad-elrs-betaflight-excerpt.csv", "flight"},
                      UnrelatedPair{"etx-2025-fox-elrs-glider-excerpt.csv", "flight"}));

TEST(MotionSyncProgram, KeepsTheClocksOffsetWhereTheSearchReachesBeforeTheLog) {
  // The video's clock some 2 s after the log's first record: --search 30
  // reaches 28 s before the log, where no sticks were recorded.
  const fs::path log = radio_log("etx-2026-quad-elrs-betaflight-excerpt.csv");
  const Later clocks = first_record_later(log, 2);
  const fs::path video = unrelated_video("flight", clocks.moment);
  const Outcome r = testing::run_program(work_folder(), quoted_word(log.string()) + " --onto " +
                                                            quoted_word(video.string()) +
                                                            " --log-tz UTC --print-sync --quiet");
  EXPECT_EQ(r.status, 0) << r.err;
  char offset[32];
  std::snprintf(offset, sizeof offset, " %.3f s ", clocks.seconds);
  EXPECT_THAT(r.out, HasSubstr(offset));  // the clocks' offset, in the table
  EXPECT_THAT(r.out, HasSubstr("; the clocks' offset kept")) << r.out;
}

struct RefusedCase {
  const char* name;
  const char* args;  // after the log
  const char* says;
};

class MotionSyncRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(MotionSyncRefused, SaysWhyWithTheAdviceAndMakesNothing) {
  const RefusedCase& c = GetParam();
  fs::path log = radio_csv();
  if (std::string(c.name) == "still sticks") {
    StickTrack still = testing::radio_example_sticks(radio_csv());
    for (auto& v : still.values) {
      v = {0, 0, 0};
    }
    log = work_folder() / "still-sticks.csv";
    testing::write_radio_log(log, still, "2026-05-12", "14:32:05.300");
  }
  fs::remove(work_folder() / "out.mp4");
  const Outcome r = run(quoted_word(log.string()) + " --onto " +
                        quoted_word(flight("still").video.string()) + " " + c.args);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("no sync from the video's motion: "));
  EXPECT_THAT(r.err, HasSubstr(c.says));
  EXPECT_THAT(r.err, HasSubstr("give the log's time at the video's first frame with --offset"));
  EXPECT_FALSE(fs::exists(work_folder() / "out.mp4"));
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionSyncRefused,
                         ::testing::Values(RefusedCase{"still scene", "--sync motion -o out.mp4",
                                                       "the video's picture hardly moves"},
                                           RefusedCase{
                                               "still sticks", "--sync motion --print-sync",
                                               "the log's roll, nick and yaw sticks never move"}));

TEST(MotionSyncProgram, UsageErrors) {
  for (const auto& [args, says] : std::vector<std::pair<std::string, std::string>>{
           {"--sync clock --search 5", "--search: only with --sync auto"},
           {"--search 0", "--search: \"0\" is no positive number of seconds"},
           {"--offset 1 --search 5", "--search: --offset gives the offset by hand"},
           {"--sync clock --sync-report r.png", "--sync-report: only with --sync motion or auto"},
       }) {
    const Outcome r = run(quoted_word(radio_csv().string()) + " --onto dvr.mp4 -o out.mp4 " + args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_THAT(r.err, HasSubstr(says)) << args;
  }
  const Outcome two =
      run(quoted_word(radio_csv().string()) + " " + quoted_word(radio_csv().string()) +
          " --onto dvr.mp4 -o out.mp4 --sync motion");
  EXPECT_EQ(two.status, 1);
  EXPECT_THAT(two.err, HasSubstr("--sync motion: one log onto one video"));
}

}  // namespace
}  // namespace davrinex::exporter
