// Where a flight video's frames fall in a log's time, and which moment of
// the log each frame shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace davrinex::exporter {

// Where a flight video's frames fall in the log: a frame `video_s` after
// the video's first shows the log at offset_s + rate * video_s seconds.
// --offset gives rate 1; a camera whose clock runs fast or slow against
// its own frames (timed by a frame-dated subtitle file) another rate.
struct TimeMap {
  double offset_s = 0;  // the log's time at the video's first frame
  double rate = 1.0;    // log seconds per video second
  double log_s(double video_s) const { return offset_s + rate * video_s; }
  friend bool operator==(const TimeMap&, const TimeMap&) = default;
};

// The log's moment, in milliseconds, of a frame `seconds` after the
// video's first frame, as the time map places it; nothing before the log's
// start or from its end on.
std::optional<double> log_moment_ms(double seconds, const TimeMap& map, std::int64_t log_end_ms);

}  // namespace davrinex::exporter
