// The matched flights of the motion calibration (motion_calibration.sh):
// synthetic flights whose truth is known, each a radio log and the video
// of a camera flying its sticks (the tests' fixture: a textured ground,
// rate or angle mode, 30 ms late, sensor noise, H.264). Two are the tests'
// (the radio example's sticks, 70 s in rate mode and 50 s in angle mode,
// 7.35 s in and 0.4 % fast); the others fly made-up sticks at other
// offsets, drifts, sizes and frame rates, a zero drift among them. Each
// video's creation time puts the clocks 1.2 s off the truth, for --sync
// auto. Run by the script, or by hand:
//   build/test/bench/export/motion_calibration_flights FOLDER
// Writes NAME.csv and NAME.mp4 for each flight into FOLDER (a flight
// already there is kept) and prints one line a flight:
//   NAME LOG VIDEO OFFSET_S RATE FRAME_S MODE
// with LOG the log to give the program (its CH1, CH2, CH4 columns roll,
// nick, yaw).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "motion_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace davrinex::exporter;

struct Planned {
  std::string name;
  unsigned seed;  // of the made-up sticks; 0 for the radio example's
  FlightMode mode;
  double seconds;
  double offset_s;
  double rate;
  int width;
  int height;
  int fps;
};

// The made-up flights' logs start at this time of day, in UTC.
constexpr int kLogStartS = 10 * 3600;
constexpr double kLogSeconds = 150;
constexpr double kClockError = 1.2;

// "2026-05-12T10:00:07.350000Z" for a number of seconds after midnight.
std::string utc_stamp(const std::string& date, double seconds) {
  const auto ms = static_cast<long>(std::lround(seconds * 1000));
  char text[64];
  std::snprintf(text, sizeof text, "%sT%02ld:%02ld:%02ld.%03ld000Z", date.c_str(), ms / 3'600'000,
                ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: motion_calibration_flights FOLDER\n");
    return 1;
  }
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  const fs::path radio = fs::path(DAVRINEX_EXAMPLES_DIR) / "flight-radio.csv";
  // The radio example starts 14:32:05.300 on 2026-05-12 (UTC here).
  const double radio_start_s = (14 * 60 + 32) * 60 + 5.3;
  const std::vector<Planned> flights = {
      {"tests-rate-70s", 0, FlightMode::rate, 70, 7.35, 1.004, 1280, 720, 60},
      {"tests-angle-50s", 0, FlightMode::angle, 50, 7.35, 1.004, 1280, 720, 60},
      {"made-rate-nodrift", 11, FlightMode::rate, 50, 20.0, 1.0, 1280, 720, 60},
      {"made-angle-nodrift", 12, FlightMode::angle, 45, 35.5, 1.0, 960, 540, 30},
      {"made-rate-slow", 13, FlightMode::rate, 60, 12.25, 0.997, 960, 540, 30},
      {"made-angle-fast", 14, FlightMode::angle, 40, 60.8, 1.006, 1280, 720, 60},
      {"made-rate-640", 15, FlightMode::rate, 55, 41.1, 1.002, 640, 360, 30},
      {"made-angle-640", 16, FlightMode::angle, 50, 3.4, 0.999, 640, 360, 30},
  };
  for (const Planned& p : flights) {
    const fs::path video = folder / (p.name + ".mp4");
    fs::path log = radio;
    testing::FlightRecipe recipe;
    double start_s = radio_start_s;
    std::string date = "2026-05-12";
    if (p.seed == 0) {
      recipe.sticks = testing::radio_example_sticks(radio);
    } else {
      recipe.sticks = testing::random_sticks(kLogSeconds, p.seed);
      log = folder / (p.name + ".csv");
      start_s = kLogStartS;
      if (!fs::exists(log)) {
        testing::write_radio_log(log, recipe.sticks, date, "10:00:00.000");
      }
    }
    recipe.mode = p.mode;
    recipe.seconds = p.seconds;
    recipe.offset_s = p.offset_s;
    recipe.rate = p.rate;
    recipe.width = p.width;
    recipe.height = p.height;
    recipe.fps = p.fps;
    recipe.creation_time = utc_stamp(date, start_s + p.offset_s + kClockError);
    if (!fs::exists(video)) {
      // Made under another name first, so that a run cut short leaves no
      // half a video to be taken for a whole one the next time.
      const fs::path part = folder / (p.name + ".part.mp4");
      std::fprintf(stderr, "making %s ...\n", video.c_str());
      testing::render_flight(part, recipe);
      fs::rename(part, video);
    }
    std::printf("%s %s %s %.4f %.4f %.6f %s\n", p.name.c_str(), log.c_str(), video.c_str(),
                p.offset_s, p.rate, 1.0 / p.fps, mode_name(p.mode).c_str());
  }
  return 0;
}
