// A video timed by its frame-dated subtitle file: the .srt that camera
// drones write beside each video (same name), one entry per frame or per
// second, each with its time range in the video and, in its text, the
// camera's date and time (local, no zone). The entries are read here, and
// the camera's clock fitted against the video's own time by least squares:
// where the video's first frame lies on that clock, how fast the clock
// runs against the frames (the drift, where it is significant), and where
// it jumps (an edited video). Reading the file is the run's.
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
// slashes; older drones write one-digit months and days, 2017.8.5), then
// spaces or a T, then h:mm:ss or hh:mm:ss, optionally with a fraction
// after a full stop or a comma ("2024-05-01 12:34:56.789",
// "2024-05-01 12:34:56,789,123" is 789 ms); HTML-like tags (<font ...>)
// are no part of it. None when the text holds none.
std::optional<LocalMoment> find_local_moment(std::string_view text);

// The entries of a SubRip (.srt) file, in the file's order: a time range
// "hh:mm:ss,mmm --> hh:mm:ss,mmm" and the text lines after it up to a
// blank line, the number before it optional. A byte order mark, CR LF or
// CR line ends and tags are taken in stride; second 60 in a range (one
// drone's last entry of each minute ends at 00:00:60,000) is the next
// minute's first; a range that cannot be read drops its entry.
std::vector<SubtitleEntry> parse_subtitles(std::string_view text);

// Whether the drift the entries give is taken: only where they span
// enough of the video, and the drift stands out of its own uncertainty.
enum class DriftTaken {
  yes,              // significant: the fitted rate is the video's
  too_short,        // the entries span less than kLeastDriftSpanMs: rate 1
  not_significant,  // within kDriftSignificance standard errors of none: rate 1
};

// The camera's clock as a straight line over the video's time: the clock
// (UTC) at the first frame, and its milliseconds per millisecond of video.
struct SubtitleFit {
  std::size_t entries = 0;   // the dated entries fitted
  double start_utc_ms = 0;   // the clock at video time 0 on the line taken
  double rate = 1;           // clock time per video time, as taken
  double fitted_rate = 1;    // the least-squares slope, taken or not
  double rate_error = 0;     // its standard error; 0 with fewer than three entries
  std::int64_t span_ms = 0;  // video time from the first dated entry to the last
  DriftTaken drift = DriftTaken::yes;
  double worst_residual_ms = 0;  // the largest distance of an entry from the line taken
  // Steps between one dated entry and the next where the clock moves
  // more than kMostJumpMs unlike the video: clips joined into one video.
  std::size_t jumps = 0;
  double largest_jump_ms = 0;  // of them, with its sign: back in time is negative
};

// At least two dated entries at different video times.
inline constexpr std::size_t kLeastDatedEntries = 2;

// A drift is taken only from entries spanning this much video, and only
// where it lies more than this many standard errors of the fitted slope
// from none: a short file, or a drift within its noise, gives rate 1.
inline constexpr std::int64_t kLeastDriftSpanMs = 10'000;
inline constexpr double kDriftSignificance = 3;

// A step of the clock this far from the video's between two dated entries
// is a jump: the camera's clock does not do that, an editor joining clips does.
inline constexpr double kMostJumpMs = 2000;

// The least-squares line through the dated entries' clocks (read in
// `zone`) against their start times, with the drift taken as DriftTaken
// says (the start then fitted at rate 1). None with fewer than two dated
// entries at different times.
std::optional<SubtitleFit> fit_subtitle_clock(const std::vector<SubtitleEntry>& entries,
                                              const LogZone& zone);

// A fit is trusted when no entry strays more than this from its line, and
// its clock runs within this fraction of the video's.
inline constexpr double kMostResidualMs = 1000;
inline constexpr double kMostDrift = 0.05;

// Where the fit's clock jumps (an edited video), what to tell of it,
// naming the file: the creation time may stand in for it. None without jumps.
std::optional<std::string> joined_clips(const SubtitleFit& fit, const std::string& file);

// Why a fit is not to be trusted, naming the file; none when it is.
std::optional<std::string> untrusted_fit(const SubtitleFit& fit, const std::string& file);

// How many entries the fit went by and the drift it took, or why it took
// none, as --print-sync shows it: "1800 dated entries, drift +0.500 %
// (standard error 12 ppm)".
std::string fit_text(const SubtitleFit& fit);

// The drift of a clock running at `rate`: "+0.500 %" from a tenth of a per
// cent on, else in parts per million ("-250 ppm").
std::string drift_text(double rate);

// An uncertainty of a rate, a fraction, in the same units: "12 ppm", "0.150 %".
std::string spread_text(double fraction);

}  // namespace davrinex::exporter
