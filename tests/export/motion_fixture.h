// Synthetic flight videos for the motion sync tests: a large textured
// picture of our own, seen through a camera that turns and moves as a craft
// flying the given sticks would (rate or angle mode, through a rates curve,
// a little late), drawn with OpenCV, with sensor noise, encoded to H.264 at
// a DVR's bit rate with FFmpeg's libraries.
#pragma once

#include <filesystem>
#include <string>

#include "export/sync/motion/motion_fit.h"

namespace davrinex::exporter::testing {

struct FlightRecipe {
  StickTrack sticks;  // as the log holds them: log time from 0
  FlightMode mode = FlightMode::rate;
  double offset_s = 7.35;     // the log's time at the first frame
  double rate = 1.004;        // log seconds per video second
  double response_s = 0.030;  // how late the craft follows its sticks
  double seconds = 10;        // the video's length
  int width = 1280;
  int height = 720;
  int fps = 60;
  int bit_rate = 5'000'000;
  double noise = 3;           // the sensor noise's standard deviation, grey levels
  bool still = false;         // a camera that never moves
  double light = 1;           // the picture's brightness, 1 as made
  std::string creation_time;  // the movie header's, empty for none
};

void render_flight(const std::filesystem::path& file, const FlightRecipe& recipe);

// The radio example's sticks (CH1 roll, CH2 nick, CH4 yaw), a record every
// 100 ms, -1..1 about 1500 us.
StickTrack radio_example_sticks(const std::filesystem::path& csv);

// Sticks of another flight, moved smoothly at random (from `seed`).
StickTrack random_sticks(double seconds, unsigned seed);

// A radio log of these sticks, a record every 100 ms from `start` (local
// time "YYYY-MM-DD hh:mm:ss.mmm"), in the radio's columns.
void write_radio_log(const std::filesystem::path& file, const StickTrack& sticks,
                     const std::string& date, const std::string& time);

}  // namespace davrinex::exporter::testing
