/*
 * Gathers what shows how well a match between the camera's motion and the sticks holds: scaled
 * traces of both for each live axis, the agreement at offsets across the search, and the highest
 * other peak beside the chosen offset. motion_evidence picks the axes and takes the signals once,
 * then hands both to axis_traces and agreement_curve, so traces and curve rest on the same axes.
 * Both turn the sticks into changes over change_span frames, reading them kResponseS earlier than
 * the sync's offset says.
 */
#include "export/sync/motion/motion_evidence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace davrinex::exporter {
namespace {

// The arrays here share these axis indexes: 0 pairs the picture's turn with roll, 1 its shift up
// with nick, 2 its shift across with yaw.
constexpr const char* kAxisNames[] = {"roll", "nick", "yaw"};

// At least one frame, so that a change is never taken over no time at a slow frame rate.
std::size_t change_span(double frame_s) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kChangeS / frame_s)));
}

// The axes both the picture and the sticks move on; all three where none
// does both, so that a refused sync still shows what there is.
std::array<bool, 3> live_axes(const CameraMotion& motion, const StickTrack& sticks) {
  std::array<double, 3> squares{};
  std::size_t measured = 0;
  for (const FrameMotion& f : motion.frames) {
    if (f.measured) {
      squares[0] += f.turn * f.turn;
      squares[1] += f.up * f.up;
      squares[2] += f.across * f.across;
      ++measured;
    }
  }
  std::array<double, 3> sum{}, sum_squares{};
  for (const auto& v : sticks.values) {
    for (std::size_t a = 0; a < 3; ++a) {
      sum[a] += v[a];
      sum_squares[a] += v[a] * v[a];
    }
  }
  const double count = static_cast<double>(std::max<std::size_t>(1, sticks.values.size()));
  std::array<bool, 3> live{};
  for (std::size_t a = 0; a < 3; ++a) {
    const double rms = measured == 0 ? 0 : std::sqrt(squares[a] / static_cast<double>(measured));
    const double mean = sum[a] / count;
    // The spread is about the mean, so a stick held steady off centre counts as still. Rounding
    // can push the variance just below zero, and max keeps the square root from giving NaN.
    const double spread = std::sqrt(std::max(0.0, sum_squares[a] / count - mean * mean));
    live[a] = rms > (a == 0 ? kTurnStill : kShiftStill) && spread > kStickStill;
  }
  if (std::none_of(live.begin(), live.end(), [](bool l) { return l; })) {
    live = {true, true, true};
  }
  return live;
}

// The sticks every `frame_s` of the log's time from `origin_s`, each axis
// changing as the measurement is compared, then every `step`-th sample.
std::array<std::vector<double>, 3> stick_changes(const StickTrack& sticks, double origin_s,
                                                 double frame_s, std::size_t count,
                                                 std::size_t step) {
  std::array<std::vector<double>, 3> grid;
  for (auto& axis : grid) {
    axis.resize(count);
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::array<double, 3> v = stick_at(sticks, origin_s + static_cast<double>(k) * frame_s);
    for (std::size_t a = 0; a < 3; ++a) {
      grid[a][k] = v[a];
    }
  }
  for (auto& axis : grid) {
    std::vector<bool> all(count, true);
    // The change is taken at the full frame rate, before thinning: on thinned samples the same
    // span would cover `step` times as long.
    axis = change_of(axis, all, change_span(frame_s));
    std::vector<double> kept;
    for (std::size_t k = 0; k < axis.size(); k += step) {
      kept.push_back(axis[k]);
    }
    axis = std::move(kept);
  }
  return grid;
}

// The mean over the live axes of the correlation's magnitude of the
// signals against the grid, at each lag from `lag_from`, over the valid
// samples of `valid`.
std::vector<double> agreement(const AxisSignals& x, const std::vector<bool>& valid,
                              const std::array<std::vector<double>, 3>& grid,
                              const std::array<bool, 3>& live, std::ptrdiff_t lag_from,
                              std::size_t lags, std::size_t least) {
  // Never zero, since live_axes falls back to all three axes.
  const auto axes = static_cast<double>(std::count(live.begin(), live.end(), true));
  std::vector<double> scores(lags, 0.0);
  for (std::size_t d = 0; d < lags; ++d) {
    double sum = 0;
    for (std::size_t a = 0; a < 3; ++a) {
      if (live[a]) {
        // Magnitudes, because an axis may run against its stick: correlations of 0.8 and -0.6 on
        // two live axes score 0.7.
        sum += std::abs(correlation_at(x.axis[a], valid, grid[a],
                                       lag_from + static_cast<std::ptrdiff_t>(d), least));
      }
    }
    scores[d] = sum / axes;
  }
  return scores;
}

double root_mean_square(const std::vector<double>& values, const std::vector<bool>& valid) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (valid[i]) {
      sum += values[i] * values[i];
      ++n;
    }
  }
  return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}

// Each live axis on the video's frames: the measured change and the
// sticks' change at the log's time the sync gives each frame, the craft's
// response taken off, both scaled to a unit root mean square.
std::vector<EvidenceAxis> axis_traces(const AxisSignals& signals, const StickTrack& sticks,
                                      const MotionSync& sync, const std::array<bool, 3>& live,
                                      double frame_s) {
  const std::size_t n = signals.valid.size();
  std::array<std::vector<double>, 3> model;
  for (auto& axis : model) {
    axis.resize(n);
  }
  for (std::size_t j = 0; j < n; ++j) {
    // The rate and offset carry a frame's video time to log time: at rate 1 and offset 12 s, a
    // frame at 1 s reads the sticks at 13 s less kResponseS.
    const double log_s = sync.offset_s - kResponseS + sync.rate * static_cast<double>(j) * frame_s;
    const std::array<double, 3> v = stick_at(sticks, log_s);
    for (std::size_t a = 0; a < 3; ++a) {
      model[a][j] = v[a];
    }
  }
  std::vector<EvidenceAxis> traces;
  for (std::size_t a = 0; a < 3; ++a) {
    if (!live[a]) {
      continue;
    }
    std::vector<bool> all(n, true);
    const std::vector<double> change = change_of(model[a], all, change_span(frame_s));
    // Where an axis runs against its stick the model is flipped, so that the two traces can be
    // laid over each other.
    const double sign =
        correlation_at(signals.axis[a], signals.valid, change, 0, 2) < 0 ? -1.0 : 1.0;
    const double measured_rms = root_mean_square(signals.axis[a], signals.valid);
    const double model_rms = root_mean_square(change, all);
    EvidenceAxis trace;
    trace.name = kAxisNames[a];
    for (std::size_t j = 0; j < n; ++j) {
      trace.video_s.push_back(static_cast<double>(j) * frame_s);
      // NaN marks an unmeasured frame as a gap, not as stillness, and keeps the three vectors the
      // same length.
      trace.measured.push_back(signals.valid[j] && measured_rms > 0
                                   ? signals.axis[a][j] / measured_rms
                                   : std::numeric_limits<double>::quiet_NaN());
      trace.model.push_back(model_rms > 0 ? sign * change[j] / model_rms : 0);
    }
    traces.push_back(std::move(trace));
  }
  return traces;
}

// The agreement over the search at the sync's rate and mode, and its peaks.
void agreement_curve(SyncEvidence& evidence, const AxisSignals& signals, const StickTrack& sticks,
                     const MotionSync& sync, SearchRange search, const std::array<bool, 3>& live,
                     double frame_s, double video_s) {
  const double range_s = std::max(0.0, search.to_s - search.from_s);
  const std::size_t step = curve_step_frames(range_s, frame_s);
  const double step_s = static_cast<double>(step) * frame_s;
  // Signals and grid must share step_s of log time, so that one lag more is one step more of
  // offset.
  const AxisSignals x = resampled(signals, frame_s, sync.rate, step_s);
  if (x.valid.empty()) {
    return;
  }
  // Enough sticks for the last lag: the search, the flight in log time and a spare second. A 20 s
  // search and a 60 s video at rate 1 and 30 frames a second take about 2430 frames, plus one
  // step.
  const auto count = static_cast<std::size_t>((range_s + video_s * sync.rate + 1) / frame_s) + step;
  const auto grid = stick_changes(sticks, search.from_s - kResponseS, frame_s, count, step);
  const auto lags = static_cast<std::size_t>(range_s / step_s) + 1;
  const auto valid = static_cast<std::size_t>(std::count(x.valid.begin(), x.valid.end(), true));
  const std::size_t least = std::max(static_cast<std::size_t>(kLeastMeasuredS / step_s), valid / 2);
  evidence.scores = agreement(x, x.valid, grid, live, 0, lags, least);
  for (std::size_t d = 0; d < lags; ++d) {
    evidence.offsets_s.push_back(search.from_s + static_cast<double>(d) * step_s);
  }
  if (sync.confidence <= 0) {
    return;  // refused before any match was made: no offset was chosen
  }
  // The chosen offset's own agreement, on sticks sampled from it, put in
  // the curve in its place.
  const auto at_chosen =
      stick_changes(sticks, sync.offset_s - kResponseS, frame_s,
                    static_cast<std::size_t>((video_s * sync.rate + 1) / frame_s) + step, step);
  // This grid starts at the chosen offset itself, so lag 0 meets it exactly where the curve's
  // steps could miss it. The same `least` keeps the score comparable with the curve's.
  const double chosen_score = agreement(x, x.valid, at_chosen, live, 0, 1, least).front();
  evidence.chosen = EvidencePeak{sync.offset_s, chosen_score};
  // The offsets rise, and this index keeps them sorted: 0.6 among 0, 0.5 and 1 goes to index 2.
  // Both vectors take their insertion there, so that they stay paired.
  const auto chosen_at = static_cast<std::size_t>(
      std::upper_bound(evidence.offsets_s.begin(), evidence.offsets_s.end(), sync.offset_s) -
      evidence.offsets_s.begin());
  evidence.offsets_s.insert(evidence.offsets_s.begin() + static_cast<std::ptrdiff_t>(chosen_at),
                            sync.offset_s);
  evidence.scores.insert(evidence.scores.begin() + static_cast<std::ptrdiff_t>(chosen_at),
                         chosen_score);
  const auto apart = static_cast<std::size_t>(std::lround(kPeakApartS / step_s));
  // Must follow the insertions: only then does chosen_at point at the chosen score.
  if (const std::optional<std::size_t> other = next_peak(evidence.scores, chosen_at, apart)) {
    evidence.next = EvidencePeak{evidence.offsets_s[*other], evidence.scores[*other]};
  }
}

// The windows' offsets along the flight, as fit_motion kept them.
void window_offsets(SyncEvidence& evidence, const MotionSync& sync) {
  evidence.window_video_s = sync.window_video_s;
  evidence.window_offset_s = sync.window_offset_s;
}

}  // namespace

// Rounded up, so that a long range is thinned enough: 2.5 times kMostCurvePoints frames gives a
// step of 3.
std::size_t curve_step_frames(double range_s, double frame_s) {
  const double frames = range_s / frame_s / static_cast<double>(kMostCurvePoints);
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(frames)));
}

// For scores 1, 3, 2, 5, 2, 4 with `best` 3 and `apart` 2, indexes 1 and 5 qualify and 5 is
// returned. None when no local maximum lies far enough away.
std::optional<std::size_t> next_peak(const std::vector<double>& scores, std::size_t best,
                                     std::size_t apart) {
  std::optional<std::size_t> next;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const std::size_t distance = i > best ? i - best : best - i;
    if (distance < apart) {
      continue;
    }
    // Neighbours too near `best` still count in the comparison, so the slope climbing towards it
    // is no peak. An end needs only its one neighbour, and of equal peaks the first stays.
    const bool local = (i == 0 || scores[i] >= scores[i - 1]) &&
                       (i + 1 == scores.size() || scores[i] >= scores[i + 1]);
    if (local && (!next || scores[i] > scores[*next])) {
      next = i;
    }
  }
  return next;
}

SyncEvidence motion_evidence(const CameraMotion& motion, const StickTrack& sticks,
                             const MotionSync& sync, SearchRange search) {
  SyncEvidence evidence;
  evidence.confidence = sync.confidence;
  evidence.threshold = kConfidenceThreshold;
  evidence.line_offset_s = sync.offset_s;
  evidence.line_rate = sync.rate;
  // The sync's own figures are set by now, so a video too short or a track without sticks still
  // returns them, with no traces or curve.
  if (motion.frames.size() < 2 || sticks.values.empty()) {
    return evidence;
  }
  const double frame_s = motion.frame_s;
  const double video_s = static_cast<double>(motion.frames.size()) * frame_s;
  const std::array<bool, 3> live = live_axes(motion, sticks);
  const AxisSignals signals = measured_signals(motion, sync.mode);
  evidence.axes = axis_traces(signals, sticks, sync, live, frame_s);
  agreement_curve(evidence, signals, sticks, sync, search, live, frame_s, video_s);
  window_offsets(evidence, sync);
  return evidence;
}

}  // namespace davrinex::exporter
