// The offset and drift between a stick log and a flight video, found from
// how the camera moved: the sticks (centred, scaled, as the mapping turns
// them) modelled as the craft's rotation rates (rate mode) or its tilt
// (angle mode), and that model slid along the picture's measured motion
// until they agree most. Pure functions over sampled values; measuring the
// motion from a video is camera_motion's, the command line motion_run's.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace davrinex::exporter {

// How the picture moved from one frame to the next, as seen by the camera.
struct FrameMotion {
  bool measured = false;  // false: too dark, uniform, blurred or too few points to tell
  double turn = 0;        // about the view axis, radians, counter-clockwise as seen
  double across = 0;      // the picture's shift to the right, in picture widths
  double up = 0;          // the picture's shift upwards, in picture widths
};

// Frame i's motion since frame i - 1 (frame 0 is never measured), frames
// `frame_s` apart.
struct CameraMotion {
  double frame_s = 1.0 / 30;
  std::vector<FrameMotion> frames;
};

// The three sticks that move the camera (roll, nick, yaw), each -1..1 about
// its centre, sampled every `step_s` of the log's time from 0.
struct StickTrack {
  double step_s = 0.01;
  std::vector<std::array<double, 3>> values;
  double duration_s() const { return values.empty() ? 0 : (values.size() - 1) * step_s; }
};

// The stick at log time `t_s`, straight between samples, the ends held.
std::array<double, 3> stick_at(const StickTrack& sticks, double t_s);

enum class FlightMode { rate, angle };
std::string mode_name(FlightMode mode);

// The offsets (the log's time at the video's first frame) to try.
struct SearchRange {
  double from_s = 0;
  double to_s = 0;
};

// Below these a measured axis is taken as still (radians, or picture
// widths, per frame, as the root mean square over the measured frames), and
// a stick whose spread (of -1..1) is below kStickStill as never moved.
inline constexpr double kTurnStill = 1e-4;
inline constexpr double kShiftStill = 1e-4;
inline constexpr double kStickStill = 0.02;
// The least of the video the motion must be measured on.
inline constexpr double kLeastMeasuredS = 10.0;

// The craft answers its sticks this much later on the picture (the flight
// controller, motors and inertia): a found match is moved back by it.
inline constexpr double kResponseS = 0.030;
// The confidence below which no sync is made from the motion: the
// agreement at the best offset over the highest agreement at any offset
// searched kPeakApartS or more from it (best_peak). Calibrated by
// bench/export/motion_calibration.sh on 135 unrelated pairs (real radio
// logs against generated videos) and 16 matched flights: a tenth above
// the highest unrelated confidence (1.75), below the lowest matched one
// (1.94).
inline constexpr double kConfidenceThreshold = 1.85;
// Offsets nearer the best than this belong to its peak.
inline constexpr double kPeakApartS = 1.0;
// The video's clock is taken to run up to this much fast or slow against
// the log's: the drifts searched, and the most that is reported.
inline constexpr double kMostMotionDrift = 0.02;
// A drift fitted on the windows is applied only when it lies further from
// none than its standard error times drift_margin, and than kLeastDrift:
// else the windows' offsets cannot tell it from a clock that keeps time.
// drift_margin is Student's t for the windows less two degrees of freedom
// at the level of three standard errors of a normal distribution (99.73 %
// two-sided): a line through a few windows knows its own scatter poorly.
inline constexpr double kLeastDrift = 0.0002;
double drift_margin(std::size_t windows);

struct MotionSync {
  double offset_s = 0;  // the log's time at the video's first frame
  double rate = 1;      // log seconds per video second: log = offset_s + rate x video
  FlightMode mode = FlightMode::rate;
  double score = 0;         // the agreement at the best offset, 0..1 (mean |correlation|)
  double confidence = 0;    // best_peak's over the whole search: see kConfidenceThreshold
  std::size_t windows = 0;  // windows along the flight the drift was fitted on
  // The windows that found the match on their own and were kept: each one's
  // centre on the video's time, and the log's time less the video's there
  // (the craft's answer taken off, as in offset_s).
  std::vector<double> window_video_s;
  std::vector<double> window_offset_s;
  std::size_t measured_frames = 0;  // of frames
  std::size_t frames = 0;
  std::string refusal;  // why nothing may be composited by it; empty when it may
  // The drift as the windows' line measured it (log seconds per video
  // second) and the standard error of that slope, whether applied or not;
  // rate is it only where drift_significant, else 1. Both 1 and 0 where
  // no line was fitted (windows 0).
  double fitted_rate = 1;
  double rate_error = 0;
  bool drift_significant = false;
  double frame_s = 0;    // the video's frame period
  SearchRange searched;  // the offsets searched: the range asked for, within the log
  bool confident() const { return refusal.empty(); }
  double drift_ppm() const { return (rate - 1) * 1e6; }
};

// The best match of the sticks to the motion over `search` (where the video
// overlaps the log's sticks enough to be compared: searchable), the drift
// fitted over windows along the flight, and the confidence; `refusal` says
// when it is not to be trusted (the picture or the sticks never move, no
// offset of the search overlaps the log, the best agreement lies at an end
// of the search, the confidence is below kConfidenceThreshold, the drift
// fitted is beyond kMostMotionDrift).
MotionSync fit_motion(const CameraMotion& motion, const StickTrack& sticks, SearchRange search);

// The offsets of `search` at which a video of `video_s` (at rate 1) lies
// over at least `overlap_s` of sticks `sticks_s` long; none where there are
// none.
std::optional<SearchRange> searchable(SearchRange search, double video_s, double sticks_s,
                                      double overlap_s);

// Whether a drift fitted on `windows` with `slope` and standard error
// `slope_error` is told apart from none: drift_margin standard errors and
// kLeastDrift.
bool drift_significant(double slope, double slope_error, std::size_t windows);

// The pieces, for the tests.

// Each axis (roll, nick, yaw) of the measured motion per frame as the model
// of `mode` compares it: rates at the frame (the mean of the steps into and
// out of it), or in angle mode the turn and the rise summed from the start
// (yaw stays a rate). Then, as for the sticks, each axis's change across
// kChangeS either side (change_of): what the pilot did, not where the
// sticks rested, which makes the match sharp in time. `valid` is false
// where a frame cannot be used.
inline constexpr double kChangeS = 0.05;
struct AxisSignals {
  std::array<std::vector<double>, 3> axis;
  std::vector<bool> valid;
};
AxisSignals measured_signals(const CameraMotion& motion, FlightMode mode);

// The signals every `step_s` of the log's time when the video runs at
// `rate` log seconds per second: sample k at video time k x step_s / rate,
// straight between frames, valid where both frames are.
AxisSignals resampled(const AxisSignals& signals, double frame_s, double rate, double step_s);

// values[i + span] - values[i - span], 0 where it cannot be taken; valid
// becomes false there and where either end is not valid.
std::vector<double> change_of(const std::vector<double>& values, std::vector<bool>& valid,
                              std::size_t span);

// The normalised cross-correlation of x[j] with y[j + lag] over the j
// where valid[j] and 0 <= j + lag < y.size(); 0 when fewer than `least`
// samples overlap or one side is flat.
double correlation_at(const std::vector<double>& x, const std::vector<bool>& valid,
                      const std::vector<double>& y, std::ptrdiff_t lag, std::size_t least);

// The vertex of the parabola through (-1, left), (0, middle), (1, right),
// within -0.5..0.5.
double parabolic_peak(double left, double middle, double right);

// The best value's index; whether it is a peak (a lower value on both
// sides: the best at an end may only be the flank of one beyond); and the
// confidence: the ratio of the best to the highest value at least `apart`
// indices from it, ends included (`rival`). 0 where no value is that far,
// or none of them above 0: nothing then tells the best from chance.
struct Peak {
  std::size_t at = 0;
  bool interior = false;
  double confidence = 0;
  std::optional<std::size_t> rival;
};
Peak best_peak(const std::vector<double>& scores, std::size_t apart);

// The least-squares line y = intercept + slope x, and the standard error
// of its slope from the points' scatter about it (0 for fewer than three
// points).
struct Line {
  double intercept = 0;
  double slope = 0;
  double slope_error = 0;
};
Line fit_line(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace davrinex::exporter
