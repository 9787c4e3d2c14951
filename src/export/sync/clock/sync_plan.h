// The clocks lined up: each video paired with the flight that overlaps it
// most, the offset that puts the flight on the video's frames, and what
// makes a clock untrustworthy, as values; the run reads the files and
// composites, --print-sync prints the table (sync_table).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/core/options.h"
#include "export/sync/clock/flights.h"
#include "export/sync/clock/log_clock.h"

namespace davrinex::exporter {

// A flight of a log with its name in messages and the clock it was timed by.
struct NamedFlight {
  std::string name;     // "flight.csv", "flight.csv#2"
  std::size_t log = 0;  // which log it is of
  Flight flight;
  std::string clock;  // "Date and Time, Europe/Berlin"
};

// What a video's start was read from: it tells which clock a whole
// number of hours off is likely to be set wrong.
enum class VideoTimedBy {
  nothing,
  creation_time,        // the container's creation time, in UTC as it says
  local_creation_time,  // --video-clock local: the creation time read in the log's zone
  subtitles,            // frame-dated subtitles, read in the log's zone
};

// A video on its own clock.
struct VideoSpan {
  std::string name;
  VideoTimedBy timed_by = VideoTimedBy::creation_time;
  std::optional<UtcMs> start;  // none without a creation time or subtitles
  std::int64_t duration_ms = 0;
  double rate = 1.0;  // clock seconds per video second: 1 but for a drifting camera's
  std::string clock;  // where the start came from: a creation time ("start" or "end"), subtitles
  std::vector<std::string> warnings;
  std::string problem;  // why its clock is not trusted; empty when it is
  UtcMs end() const {
    return start.value_or(0) + static_cast<std::int64_t>(std::llround(duration_ms * rate));
  }
};

// The first moment the machine's clock dates a log to, and the earliest a
// radio's clock is believed.
inline constexpr std::int32_t kTrustedFromDay = 16'436;  // 2015-01-01

struct SyncRow {
  std::size_t video = 0;
  std::optional<std::size_t> flight;  // the flight overlapping most, or nearest
  std::int64_t overlap_ms = 0;
  TimeMap map;          // where the video's frames fall in the flight
  std::string problem;  // why no sync is made; empty when it is
  bool paired() const { return problem.empty(); }
};

struct SyncPlan {
  std::vector<SyncRow> rows;               // one per video, in order
  std::vector<std::size_t> without_video;  // flights no video was paired with
};

// Pairs each video with the flight overlapping it most. A video is synced
// only when its clock and the flight's can be trusted: a creation time (or
// subtitles without a problem), a flight dated from 2015 to `now`, and an
// overlap of at least half the video. The time map's rate is the video's.
// A video that would overlap a flight so, moved by a whole number of
// hours, is told as likely on a clock set to another zone.
SyncPlan plan_sync(const std::vector<VideoSpan>& videos, const std::vector<NamedFlight>& flights,
                   UtcMs now);

// The whole number of hours (within kMostWholeHours either way) that,
// added to the video's clock, makes it overlap one of the flights by at
// least half its length, the fewest of them; none where no such number
// does. (Moved so, a video that started with its log lies within 2 s of it.)
inline constexpr int kMostWholeHours = 14;  // the zones lie from -12 to +14 hours
std::optional<int> whole_hours_off(const VideoSpan& video, const std::vector<NamedFlight>& flights);

// The table --print-sync prints, with the videos and flights left unpaired
// at its end. Names and warnings are escaped onto one line (one_line), so a
// newline or tab in a file name cannot break the table's rows or columns.
std::string sync_table(const SyncPlan& plan, const std::vector<VideoSpan>& videos,
                       const std::vector<NamedFlight>& flights);

// Seconds with three decimals, as the table and messages show them.
std::string seconds_text(std::int64_t ms);

}  // namespace davrinex::exporter
