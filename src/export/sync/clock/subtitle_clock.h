// A video timed by its frame-dated subtitle file: the .srt that camera
// drones write beside each video (same name), one entry per frame or per
// second, each with its time range in the video and, in its text, the
// camera's date and time (local, no zone). The entries are read here, and
// the camera's clock fitted against the video's own time by least squares:
// where the video's first frame lies on that clock, and how fast the clock
// runs against the frames (the drift). Reading the file is the run's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/sync/clock/log_clock.h"

namespace davrinex::exporter {

// A date and a time of day with no zone: the day since 1970-01-01 and the
// milliseconds after its midnight.
struct LocalMoment {
  std::int32_t day = 0;
  std::int64_t ms = 0;
  friend bool operator==(const LocalMoment&, const LocalMoment&) = default;
};

// One entry of a subtitle file: when it shows in the video, and the date
// and time its text gives, if any.
struct SubtitleEntry {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::optional<LocalMoment> clock;
  friend bool operator==(const SubtitleEntry&, const SubtitleEntry&) = default;
};

// The first date and time in a text: YYYY-MM-DD (or with full stops or
// slashes), then spaces or a T, then hh:mm:ss, optionally with a fraction
// after a full stop or a comma ("2024-05-01 12:34:56.789",
// "2024-05-01 12:34:56,789,123" is 789 ms); HTML-like tags (<font ...>)
// are no part of it. None when the text holds none.
std::optional<LocalMoment> find_local_moment(std::string_view text);

// The entries of a SubRip (.srt) file, in the file's order: a time range
// "hh:mm:ss,mmm --> hh:mm:ss,mmm" and the text lines after it up to a
// blank line, the number before it optional. A byte order mark, CR LF or
// CR line ends and tags are taken in stride; a range that cannot be read
// drops its entry.
std::vector<SubtitleEntry> parse_subtitles(std::string_view text);

// The camera's clock as a straight line over the video's time: the clock
// (UTC) at the first frame, and its milliseconds per millisecond of video.
struct SubtitleFit {
  std::size_t entries = 0;       // the dated entries fitted
  double start_utc_ms = 0;       // the fitted clock at video time 0
  double rate = 1;               // clock time per video time
  double worst_residual_ms = 0;  // the largest distance of an entry from the line
};

// At least two dated entries at different video times.
inline constexpr std::size_t kLeastDatedEntries = 2;

// The least-squares line through the dated entries' clocks (read in
// `zone`) against their start times. None with fewer than two dated
// entries at different times.
std::optional<SubtitleFit> fit_subtitle_clock(const std::vector<SubtitleEntry>& entries,
                                              const LogZone& zone);

// A fit is trusted when no entry strays more than this from its line, and
// its clock runs within this fraction of the video's.
inline constexpr double kMostResidualMs = 1000;
inline constexpr double kMostDrift = 0.05;

// Why a fit is not to be trusted, naming the file; none when it is.
std::optional<std::string> untrusted_fit(const SubtitleFit& fit, const std::string& file);

// The drift of a clock running at `rate`: "+0.500 %" from a tenth of a per
// cent on, else in parts per million ("-250 ppm").
std::string drift_text(double rate);

}  // namespace davrinex::exporter
