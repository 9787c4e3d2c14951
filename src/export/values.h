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
#include "presentation/stick_view.h"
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

// Where --onto puts the overlay on the picture as it is shown.
enum class Anchor {
  top_left,
  top_center,
  top_right,
  bottom_left,
  bottom_center,
  bottom_right,
  center,
};

// An anchor, or the overlay's top left corner in pixels of the picture.
struct OverlayPosition {
  std::optional<Anchor> anchor = Anchor::bottom_center;
  Point corner;  // without an anchor
  friend bool operator==(const OverlayPosition&, const OverlayPosition&) = default;
};

// The overlay's width on a video: pixels, or a percentage of the picture's.
struct OverlayWidth {
  double value = 0;
  bool percent = false;
  friend bool operator==(const OverlayWidth&, const OverlayWidth&) = default;
};

inline constexpr int kOntoCrf = 18;

// What --onto and its options ask: the flight video to composite the
// overlay onto, the log's time at its first frame, where and how large the
// overlay goes, and the re-encoding's quality.
struct OntoSettings {
  std::string video;
  double offset_s = 0;  // the log's time at the video's first frame
  OverlayPosition position;
  int margin = 0;
  std::optional<OverlayWidth> width;  // default: the view at --scale
  double opacity = 1;
  std::optional<std::string> preset;  // default: the encoder's fast one
  int crf = kOntoCrf;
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
  int fps = 30;
  std::optional<std::int64_t> from_ms;
  std::optional<std::int64_t> to_ms;
  Interpolation interpolation = Interpolation::none;
  Background background;
  int scale = 1;  // 1..kMaxScale
  std::optional<std::string> codec;
  std::optional<int> crf;
  int jobs = 1;
  bool quiet = false;
  std::optional<OntoSettings> onto;  // composite onto a flight video
};

}  // namespace davrinex::exporter
