// The plain values that the parts of davrinex-export hand each other: what
// the command line asks for (Options) and the types it is made of. A leaf:
// it includes no other header of the exporter, so that each part can take
// these values without depending on the part that makes or uses them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/bitmap.h"
#include "stick_log/record.h"

namespace davrinex::exporter {

// The program's name, as its messages begin.
inline constexpr std::string_view kProgramName = "davrinex-export";

// The exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitInputFailed = 2;
inline constexpr int kExitOutputFailed = 3;
inline constexpr int kExitInterrupted = 130;  // the shell's status for Ctrl-C
inline constexpr int kExitTerminated = 143;   // the shell's for SIGTERM: 128 + 15

// Where records lie in time.
enum class Timing {
  uniform,  // at equal steps of the period
  log,      // at the time stamps of the log's Time column
};

enum class Interpolation {
  none,    // the record in force, exactly as the window would show it
  linear,  // straight between the record in force and the next
};

// Stick values in the order roll, nick, yaw, gas, each within -110..110;
// whole numbers unless interpolated.
using StickSample = std::array<double, kChannelCount>;

enum class BackgroundKind {
  picture,      // the transmitter picture, as in the window
  transparent,  // knobs only: alpha 0 everywhere else
  colour,       // one opaque colour
};

struct Background {
  BackgroundKind kind = BackgroundKind::picture;
  Rgb colour;  // for BackgroundKind::colour
};

inline constexpr int kMaxScale = 8;

// What the command line sets of a log's mapping: a column per axis, by the
// header's name or by the index the selectors give it (0 for the first
// name); and the set of reversed axes, which replaces the saved flags.
struct MappingOverrides {
  std::array<std::optional<std::string>, kChannelCount> columns;
  std::optional<std::array<bool, kChannelCount>> reversed;
};

// The encoder of a video and whether it keeps alpha.
struct VideoChoice {
  std::string codec;  // an FFmpeg encoder name, e.g. "libx264"
  bool alpha = false;
};

// How a column's values become stick deflections: the window's scale, or
// a range whose ends give full travel (values beyond clamp to the ends).
struct ValueScale {
  enum class Kind { window, range };
  Kind kind = Kind::window;
  std::int32_t low = 0;   // for a range: the value at one end of travel
  std::int32_t high = 0;  // and at the other, above low
  friend bool operator==(const ValueScale&, const ValueScale&) = default;
};

// A frame rate as an exact fraction of frames per second, e.g. 60000/1001;
// a whole number converts to its rate.
struct FrameRate {
  constexpr FrameRate() = default;
  constexpr FrameRate(std::int64_t frames, std::int64_t seconds = 1)  // NOLINT: whole rates
      : num(frames), den(seconds) {}
  std::int64_t num = 30;
  std::int64_t den = 1;
  friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

struct Options {
  std::vector<std::string> inputs;
  std::string output;               // "-": raw RGBA frames on standard output
  std::string folder_type = "mp4";  // the type of each output when `output` is a folder
  bool force = false;
  MappingOverrides overrides;
  bool print_mapping = false;
  std::uint32_t period_ms = 100;
  bool period_auto = false;  // the period is the median step of each log's Time column
  Timing timing = Timing::uniform;
  FrameRate fps;
  std::optional<std::int64_t> from_ms;
  std::optional<std::int64_t> to_ms;
  Interpolation interpolation = Interpolation::none;
  Background background;
  int scale = 1;  // 1..kMaxScale
  std::optional<std::string> codec;
  std::optional<int> crf;
  int jobs = 1;
  bool quiet = false;
  bool verbose = false;              // FFmpeg's own messages too
  std::optional<ValueScale> range;  // --range for every axis; none: each column's own
  char decimal_separator = ',';     // of the window's read-out, for times in messages
  bool vfr = false;                  // videos: each distinct frame once, lasting until the next
  bool copy_repeats = false;         // PNG sequences: a repeated frame's own file, not a link
};

}  // namespace davrinex::exporter
