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

#include "export/core/time_map.h"
#include "presentation/bitmap.h"
#include "presentation/stick_view.h"
#include "stick_log/record.h"

namespace davrinex::exporter {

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
  std::string warning;  // what the user should know of this choice; "" for nothing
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

// The look of the frames.
enum class Style {
  window,  // the window's knobs, as the stick view draws them
  sticks,  // per stick its gimbal frame, travel limits, centre cross, dot and trail
};

// Which axes each gimbal shows: mode 2 (the window's) has yaw and gas on
// the left, roll and nick on the right; mode 1 swaps gas and nick.
enum class Layout { mode2, mode1 };

enum class GimbalShape { square, circle };

// The numbers drawn under each gimbal of the sticks style.
enum class ValueText {
  none,
  mapped,   // the stick values, -110..110
  percent,  // the same as percentages of full travel
};

// A colour with its opacity, straight (not premultiplied).
struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// What the sticks style draws, sizes in pixels of the 637-pixel-wide view
// (they grow with the frame).
struct SticksLook {
  GimbalShape shape = GimbalShape::square;
  double trail_seconds = 0.3;  // 0: no trail
  Rgba colour{255, 255, 255, 255};
  Rgba trail_colour{255, 190, 40, 255};
  double line_width = 2.0;
  double opacity = 1.0;  // of everything drawn, 0..1
  ValueText values = ValueText::none;
  friend bool operator==(const SticksLook&, const SticksLook&) = default;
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

// What --onto draws when no look, size or margin is asked for: the sticks
// style (where cairo draws it) a third of the video's width, at this share
// of its height from the edges, so that the overlay keeps its place in the
// picture whatever the video's resolution.
inline constexpr double kOntoSizePercent = 33;   // of the width as shown
inline constexpr double kOntoMarginPercent = 3;  // of the height as shown

// How --onto finds the offset by the clocks: the log's Date and Time in
// the zone `log_tz` (an IANA name, +hh:mm, or empty for the machine's),
// flights split at gaps of more than `flight_gap_ms`, and the video's
// creation time as its start, its end, or its start in local time.
struct SyncSettings {
  std::string log_tz;
  std::int64_t flight_gap_ms = 10'000;
  // --video-clock: what the video's creation time stamps. `local`: its
  // start, but in the local time of the `log_tz` zone written as UTC, as
  // many action cameras and drones write it.
  enum class VideoStamp { start, end, local };
  VideoStamp video_stamp = VideoStamp::start;
  bool print = false;  // --print-sync: the table, and nothing made
  // --sync: auto (the clocks, refined by the video's motion), clock (the
  // clocks alone) or motion (the motion alone, one log onto one video).
  enum class Method { automatic, clock, motion };
  Method method = Method::automatic;
  double search_s = 30;  // --search: how far either side of the clocks' offset motion looks
  // --sync-report: the picture of the motion's evidence, one PNG for each
  // video; empty for none.
  std::string report;
};

// What --onto and its options ask: the flight video to composite the
// overlay onto, where its frames fall in the log, where and how large the
// overlay goes, and the re-encoding's quality.
struct OntoSettings {
  std::string video;
  TimeMap time_map;  // from --offset, or by the clocks
  OverlayPosition position;
  std::optional<int> margin;          // pixels; default: kOntoMarginPercent of the height
  std::optional<OverlayWidth> width;  // default: the view at --scale
  double opacity = 1;
  std::optional<std::string> preset;  // default: the encoder's fast one
  int crf = kOntoCrf;
  // The offset by the clocks, unless --offset gives it; `video` may then
  // be a folder of videos, each paired with its flight among the logs.
  std::optional<SyncSettings> sync;
};

struct Options {
  std::vector<std::string> inputs;
  std::string output;               // "-": raw RGBA frames on standard output
  std::string folder_type = "mp4";  // the type of each output when `output` is a folder
  bool force = false;
  MappingOverrides overrides;
  bool print_mapping = false;
  // Where the records lie in time. A comma log whose Time column gives a
  // step is placed at its own times unless --period or --timing is given;
  // every other log at uniform steps of period_ms.
  std::uint32_t period_ms = 100;
  bool period_auto = false;   // the period is the median step of each log's Time column
  bool period_given = false;  // --period is on the command line (a number or auto)
  Timing timing = Timing::uniform;
  bool timing_given = false;  // --timing is on the command line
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
  bool verbose = false;             // FFmpeg's own messages too
  std::optional<ValueScale> range;  // --range for every axis; none: each column's own
  char decimal_separator = ',';     // of the window's read-out, for times in messages
  bool vfr = false;                 // videos: each distinct frame once, lasting until the next
  bool copy_repeats = false;        // PNG sequences: a repeated frame's own file, not a link
  Style style = Style::window;
  Layout layout = Layout::mode2;
  SticksLook sticks;
  std::optional<int> width;          // --width: frames this many pixels wide, drawn at that size
  std::optional<OntoSettings> onto;  // composite onto a flight video
  // --ffmpeg: FFmpeg's program that writes the videos of the Windows build.
  std::optional<std::string> ffmpeg;
};

}  // namespace davrinex::exporter
