// Where a flight video's frames fall in a log's time, and which moment of
// the log each frame shows: the one place that both compositors (FFmpeg's
// libraries, FFmpeg's program) ask, so that the drawing is handed moments
// of the log alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace davrinex::exporter {

struct FrameRate;  // options.h, which holds a TimeMap itself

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

// A flight video's frames against a log `log_end_ms` long, as the time map
// places them.
struct FrameMoments {
  TimeMap map;
  std::int64_t log_end_ms = 0;

  // The log's moment, in milliseconds, of a frame `seconds` after the
  // video's first frame; nothing before the log's start or from its end
  // on.
  std::optional<double> at(double seconds) const;
  // The same of frame `frame` (0 the first) of frames that come one each
  // at `rate`, as FFmpeg's program hands a video's frames over.
  std::optional<double> of_frame(std::int64_t frame, const FrameRate& rate) const;
  // For a video `video_s` long: a message naming both spans when no frame
  // would show the log; nothing when some frame does.
  std::optional<std::string> outside(double video_s) const;
};

}  // namespace davrinex::exporter
