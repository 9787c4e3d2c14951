#include "export/sync/motion/motion_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace davrinex::exporter {
namespace {

// The drift: windows this long, each searched this far
// either side of the whole flight's best offset.
constexpr double kWindowS = 20.0;  // half of it apart
constexpr double kShortestWindowS = 8.0;
constexpr double kWindowSearchS = 0.5;
constexpr double kWindowConfidence = 1.2;  // over any other peak in its search
// The whole flight is searched at every kCoarse-th frame, for drifts up to
// kMostMotionDrift either way in steps of kDriftStep.
constexpr std::size_t kCoarse = 4;
constexpr double kDriftStep = 0.0025;

std::string fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

double spread(const std::vector<double>& values) {
  if (values.empty()) {
    return 0;
  }
  double mean = 0;
  for (double v : values) {
    mean += v;
  }
  mean /= static_cast<double>(values.size());
  double sum = 0;
  for (double v : values) {
    sum += (v - mean) * (v - mean);
  }
  return std::sqrt(sum / static_cast<double>(values.size()));
}

std::size_t change_span(double frame_s) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kChangeS / frame_s)));
}

// The sticks every frame period from `origin_s`, `count` samples, each axis
// changing as the measurement is compared.
std::array<std::vector<double>, 3> stick_grid(const StickTrack& sticks, double origin_s,
                                              double frame_s, std::size_t count) {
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
  const std::size_t span = change_span(frame_s);
  for (auto& axis : grid) {
    std::vector<bool> all(count, true);
    axis = change_of(axis, all, span);
  }
  return grid;
}

// Every `step`-th sample of each axis.
std::array<std::vector<double>, 3> decimated(const std::array<std::vector<double>, 3>& grid,
                                             std::size_t step) {
  std::array<std::vector<double>, 3> result;
  for (std::size_t a = 0; a < 3; ++a) {
    for (std::size_t k = 0; k < grid[a].size(); k += step) {
      result[a].push_back(grid[a][k]);
    }
  }
  return result;
}

// The agreement at each lag 0..lags-1 of frames [first, last): the mean
// over the live axes of the correlation's magnitude (signs and gains are
// the craft's and the mapping's, not known here).
std::vector<double> score_curve(const AxisSignals& measured,
                                const std::array<std::vector<double>, 3>& grid,
                                const std::array<bool, 3>& live, std::size_t first,
                                std::size_t last, std::ptrdiff_t lag_from, std::size_t lags,
                                std::size_t least) {
  std::vector<bool> valid(measured.valid.size(), false);
  for (std::size_t j = first; j < last && j < valid.size(); ++j) {
    valid[j] = measured.valid[j];
  }
  std::size_t axes = 0;
  for (bool l : live) {
    axes += l ? 1 : 0;
  }
  std::vector<double> scores(lags, 0.0);
  for (std::size_t d = 0; d < lags; ++d) {
    double sum = 0;
    for (std::size_t a = 0; a < 3; ++a) {
      if (live[a]) {
        sum += std::abs(correlation_at(measured.axis[a], valid, grid[a],
                                       lag_from + static_cast<std::ptrdiff_t>(d), least));
      }
    }
    scores[d] = axes == 0 ? 0 : sum / static_cast<double>(axes);
  }
  return scores;
}

double refined(const std::vector<double>& scores, std::size_t at) {
  if (at == 0 || at + 1 >= scores.size()) {
    return static_cast<double>(at);
  }
  return static_cast<double>(at) + parabolic_peak(scores[at - 1], scores[at], scores[at + 1]);
}

}  // namespace

// The signals every `step_s` of the log's time when the video runs at
// `rate` log seconds per second: sample k at video time k x step_s / rate,
// straight between frames, valid where both frames are.
AxisSignals resampled(const AxisSignals& signals, double frame_s, double rate, double step_s) {
  const std::size_t n = signals.valid.size();
  AxisSignals result;
  if (n < 2) {
    return result;
  }
  const auto count =
      static_cast<std::size_t>(static_cast<double>(n - 1) * frame_s * rate / step_s) + 1;
  for (auto& axis : result.axis) {
    axis.assign(count, 0.0);
  }
  result.valid.assign(count, false);
  for (std::size_t k = 0; k < count; ++k) {
    const double position = static_cast<double>(k) * step_s / rate / frame_s;
    const auto i = std::min(n - 2, static_cast<std::size_t>(position));
    const double along = std::min(1.0, position - static_cast<double>(i));
    if (!signals.valid[i] || !signals.valid[i + 1]) {
      continue;
    }
    result.valid[k] = true;
    for (std::size_t a = 0; a < 3; ++a) {
      result.axis[a][k] = signals.axis[a][i] * (1 - along) + signals.axis[a][i + 1] * along;
    }
  }
  return result;
}

std::array<double, 3> stick_at(const StickTrack& sticks, double t_s) {
  if (sticks.values.empty()) {
    return {0, 0, 0};
  }
  const double position = t_s / sticks.step_s;
  if (position <= 0) {
    return sticks.values.front();
  }
  const auto before = static_cast<std::size_t>(position);
  if (before + 1 >= sticks.values.size()) {
    return sticks.values.back();
  }
  const double along = position - static_cast<double>(before);
  std::array<double, 3> value{};
  for (std::size_t a = 0; a < 3; ++a) {
    value[a] = sticks.values[before][a] * (1 - along) + sticks.values[before + 1][a] * along;
  }
  return value;
}

std::string mode_name(FlightMode mode) {
  return mode == FlightMode::rate ? "rate" : "angle";
}

std::vector<double> change_of(const std::vector<double>& values, std::vector<bool>& valid,
                              std::size_t span) {
  const std::size_t n = values.size();
  std::vector<double> change(n, 0.0);
  std::vector<bool> ends(n, false);
  for (std::size_t i = span; i + span < n; ++i) {
    ends[i] = valid[i - span] && valid[i + span];
    change[i] = ends[i] ? values[i + span] - values[i - span] : 0;
  }
  valid = std::move(ends);
  return change;
}

double correlation_at(const std::vector<double>& x, const std::vector<bool>& valid,
                      const std::vector<double>& y, std::ptrdiff_t lag, std::size_t least) {
  const auto size_y = static_cast<std::ptrdiff_t>(y.size());
  const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, -lag);
  const std::ptrdiff_t last =
      std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(x.size()), size_y - lag);
  double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
  std::size_t n = 0;
  for (std::ptrdiff_t j = first; j < last; ++j) {
    if (!valid[static_cast<std::size_t>(j)]) {
      continue;
    }
    const double a = x[static_cast<std::size_t>(j)];
    const double b = y[static_cast<std::size_t>(j + lag)];
    sx += a;
    sy += b;
    sxy += a * b;
    sxx += a * a;
    syy += b * b;
    ++n;
  }
  if (n < least || n < 2) {
    return 0;
  }
  const double count = static_cast<double>(n);
  const double vx = count * sxx - sx * sx;
  const double vy = count * syy - sy * sy;
  if (vx <= 1e-30 || vy <= 1e-30) {
    return 0;
  }
  return (count * sxy - sx * sy) / std::sqrt(vx * vy);
}

double parabolic_peak(double left, double middle, double right) {
  const double curvature = left - 2 * middle + right;
  if (curvature >= 0) {
    return 0;
  }
  return std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
}

Peak best_peak(const std::vector<double>& scores, std::size_t apart) {
  Peak peak;
  if (scores.empty()) {
    return peak;
  }
  const std::size_t at =
      static_cast<std::size_t>(std::max_element(scores.begin(), scores.end()) - scores.begin());
  peak.at = at;
  peak.interior = at > 0 && at + 1 < scores.size() && scores[at - 1] < scores[at] &&
                  scores[at + 1] < scores[at];
  // The rival is the highest value far enough away, whether a peak of its
  // own or the rising flank towards an end: the best must stand out from
  // everything else searched, not only from other peaks.
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const std::size_t distance = i > at ? i - at : at - i;
    if (distance >= apart && (!peak.rival || scores[i] > scores[*peak.rival])) {
      peak.rival = i;
    }
  }
  if (peak.rival && scores[*peak.rival] > 0) {
    peak.confidence = scores[at] / scores[*peak.rival];
  }
  return peak;
}

Line fit_line(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t count = x.size();
  const double n = static_cast<double>(count);
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < count; ++i) {
    sx += x[i];
    sy += y[i];
    sxy += x[i] * y[i];
    sxx += x[i] * x[i];
  }
  Line line;
  const double denominator = n * sxx - sx * sx;
  line.slope = denominator == 0 ? 0 : (n * sxy - sx * sy) / denominator;
  line.intercept = count == 0 ? 0 : (sy - line.slope * sx) / n;
  if (count >= 3 && denominator > 0) {
    // The residuals' variance over n - 2 degrees of freedom, over the
    // spread of x about its mean (denominator / n).
    double squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const double residual = y[i] - (line.intercept + line.slope * x[i]);
      squares += residual * residual;
    }
    line.slope_error = std::sqrt(squares / (n - 2) / (denominator / n));
  }
  return line;
}

std::optional<SearchRange> searchable(SearchRange search, double video_s, double sticks_s,
                                      double overlap_s) {
  const SearchRange within{std::max(search.from_s, overlap_s - video_s),
                           std::min(search.to_s, sticks_s - overlap_s)};
  if (within.from_s > within.to_s) {
    return std::nullopt;
  }
  return within;
}

double drift_margin(std::size_t windows) {
  // Student's t at 1 - 0.0027 / 2 for 1 to 10 degrees of freedom; above
  // them the tenth's, a little over the normal's 3.
  constexpr std::array<double, 10> kT = {235.8, 19.21, 9.22, 6.62, 5.51,
                                         4.90,  4.53,  4.28, 4.09, 3.96};
  if (windows < 3) {
    return std::numeric_limits<double>::infinity();
  }
  return kT[std::min(windows - 3, kT.size() - 1)];
}

bool drift_significant(double slope, double slope_error, std::size_t windows) {
  const double drift = std::abs(slope - 1);
  return drift > drift_margin(windows) * slope_error && drift > kLeastDrift;
}

AxisSignals measured_signals(const CameraMotion& motion, FlightMode mode) {
  const std::size_t n = motion.frames.size();
  AxisSignals signals;
  for (auto& axis : signals.axis) {
    axis.assign(n, 0.0);
  }
  signals.valid.assign(n, false);
  // The rate at frame i: the mean of the steps into and out of it, so that
  // it belongs to the frame's own moment.
  const auto steps = [&](std::size_t i) {
    const FrameMotion& f = motion.frames[i];
    return std::array<double, 3>{f.turn, f.up, f.across};
  };
  std::array<double, 3> summed{};
  for (std::size_t i = 0; i < n; ++i) {
    const bool into = motion.frames[i].measured;
    const bool out = i + 1 < n && motion.frames[i + 1].measured;
    if (into) {
      const std::array<double, 3> s = steps(i);
      summed[0] += s[0];
      summed[1] += s[1];
    }
    if (mode == FlightMode::angle) {
      // The tilt is where the steps summed up to lead; yaw stays a rate.
      signals.axis[0][i] = summed[0];
      signals.axis[1][i] = summed[1];
      if (into && out) {
        signals.axis[2][i] = 0.5 * (steps(i)[2] + steps(i + 1)[2]);
      }
      signals.valid[i] = into && out;
    } else if (into && out) {
      for (std::size_t a = 0; a < 3; ++a) {
        signals.axis[a][i] = 0.5 * (steps(i)[a] + steps(i + 1)[a]);
      }
      signals.valid[i] = true;
    }
  }
  const std::size_t span = change_span(motion.frame_s);
  const std::vector<bool> valid = signals.valid;
  for (auto& axis : signals.axis) {
    signals.valid = valid;
    axis = change_of(axis, signals.valid, span);
  }
  return signals;
}

namespace {

// The frames whose motion could be measured.
std::size_t measured_count(const CameraMotion& motion) {
  std::size_t measured = 0;
  for (const FrameMotion& f : motion.frames) {
    measured += f.measured ? 1 : 0;
  }
  return measured;
}

// The axes compared: those that move both in the picture and on the
// sticks; the refusal where there is none.
struct LiveAxes {
  std::array<bool, 3> live{};
  std::string refusal;  // empty where an axis is live
};

LiveAxes live_axes(const CameraMotion& motion, const StickTrack& sticks,
                   std::size_t measured_frames) {
  std::array<double, 3> squares{};
  for (const FrameMotion& f : motion.frames) {
    if (f.measured) {
      squares[0] += f.turn * f.turn;
      squares[1] += f.up * f.up;
      squares[2] += f.across * f.across;
    }
  }
  std::array<bool, 3> picture_moves{};
  for (std::size_t a = 0; a < 3; ++a) {
    const double rms = std::sqrt(squares[a] / static_cast<double>(measured_frames));
    picture_moves[a] = rms > (a == 0 ? kTurnStill : kShiftStill);
  }
  std::array<bool, 3> sticks_move{};
  {
    std::array<std::vector<double>, 3> axes;
    for (const auto& v : sticks.values) {
      for (std::size_t a = 0; a < 3; ++a) {
        axes[a].push_back(v[a]);
      }
    }
    for (std::size_t a = 0; a < 3; ++a) {
      sticks_move[a] = spread(axes[a]) > kStickStill;
    }
  }
  LiveAxes axes;
  if (std::none_of(sticks_move.begin(), sticks_move.end(), [](bool b) { return b; })) {
    axes.refusal = "the log's roll, nick and yaw sticks never move";
    return axes;
  }
  if (std::none_of(picture_moves.begin(), picture_moves.end(), [](bool b) { return b; })) {
    axes.refusal = "the video's picture hardly moves";
    return axes;
  }
  for (std::size_t a = 0; a < 3; ++a) {
    axes.live[a] = picture_moves[a] && sticks_move[a];
  }
  if (std::none_of(axes.live.begin(), axes.live.end(), [](bool b) { return b; })) {
    axes.refusal = "no stick that moves has a motion in the picture to match";
  }
  return axes;
}

// The sticks the motion is slid along: every frame period from the search's
// start less the craft's response, far enough for the video at the fastest
// drift placed at the search's end, with a window's search and a second to
// spare.
struct SearchGrid {
  double from_s = 0;  // the log's time at the first sample, and at lag 0
  double to_s = 0;    // at the last lag searched
  std::array<std::vector<double>, 3> sticks;
};

SearchGrid search_grid(const StickTrack& sticks, SearchRange search, double frame_s,
                       double video_s) {
  SearchGrid grid;
  grid.from_s = search.from_s - kResponseS;
  grid.to_s = std::max(grid.from_s, search.to_s - kResponseS);
  const auto count = static_cast<std::size_t>(
      (grid.to_s - grid.from_s + video_s * (1 + kMostMotionDrift) + kWindowSearchS + 1) / frame_s);
  grid.sticks = stick_grid(sticks, grid.from_s, frame_s, count);
  return grid;
}

// The samples that must overlap for a correlation to count: kLeastMeasuredS
// of them, or half the valid ones where that is more.
std::size_t least_overlap(const AxisSignals& signals, double step_s) {
  const auto valid =
      static_cast<std::size_t>(std::count(signals.valid.begin(), signals.valid.end(), true));
  return std::max(static_cast<std::size_t>(kLeastMeasuredS / step_s), valid / 2);
}

// The mode and rate that agree best over the whole search, and the peak of
// them at every kCoarse-th frame.
struct CoarseMatch {
  FlightMode mode = FlightMode::rate;
  double rate = 1;
  Peak peak;
};

CoarseMatch coarse_match(const std::array<AxisSignals, 2>& by_mode, const SearchGrid& grid,
                         const std::array<bool, 3>& live, double frame_s) {
  const auto coarse_grid = decimated(grid.sticks, kCoarse);
  const double coarse_s = frame_s * static_cast<double>(kCoarse);
  const auto coarse_lags = static_cast<std::size_t>((grid.to_s - grid.from_s) / coarse_s) + 1;
  CoarseMatch match;
  std::vector<double> scores;
  for (const FlightMode mode : {FlightMode::rate, FlightMode::angle}) {
    for (double rate = 1 - kMostMotionDrift; rate <= 1 + kMostMotionDrift + 1e-9;
         rate += kDriftStep) {
      const AxisSignals x =
          resampled(by_mode[static_cast<std::size_t>(mode)], frame_s, rate, coarse_s);
      std::vector<double> curve = score_curve(x, coarse_grid, live, 0, x.valid.size(), 0,
                                              coarse_lags, least_overlap(x, coarse_s));
      const Peak found = best_peak(curve, static_cast<std::size_t>(kPeakApartS / coarse_s));
      if (scores.empty() || curve[found.at] > scores[match.peak.at]) {
        match.mode = mode;
        match.rate = rate;
        scores = std::move(curve);
        match.peak = found;
      }
    }
  }
  return match;
}

// The best offset to a frame and below, near the coarse peak, with the
// agreement there.
struct FineMatch {
  double offset_s = 0;  // the log's time at the first frame, the response not yet taken off
  double score = 0;
};

// Searched within `near` frames of the coarse peak, and within the search.
FineMatch fine_match(const AxisSignals& fine, const SearchGrid& grid,
                     const std::array<bool, 3>& live, std::size_t coarse_at, std::ptrdiff_t near,
                     double frame_s) {
  const auto at = static_cast<std::ptrdiff_t>(coarse_at * kCoarse);
  const auto last = static_cast<std::ptrdiff_t>(std::lround((grid.to_s - grid.from_s) / frame_s));
  const std::ptrdiff_t fine_from = std::max<std::ptrdiff_t>(0, at - near);
  const std::ptrdiff_t fine_to = std::max(fine_from, std::min(last, at + near));
  const std::vector<double> fine_curve =
      score_curve(fine, grid.sticks, live, 0, fine.valid.size(), fine_from,
                  static_cast<std::size_t>(fine_to - fine_from + 1), least_overlap(fine, frame_s));
  const auto fine_at = static_cast<std::size_t>(
      std::max_element(fine_curve.begin(), fine_curve.end()) - fine_curve.begin());
  return {grid.from_s + (static_cast<double>(fine_from) + refined(fine_curve, fine_at)) * frame_s,
          fine_curve[fine_at]};
}

// Whether no other peak of `scores` at least `apart` from `at` (a local
// maximum, or a rise to an end) comes within `ratio` of it. A window is
// searched only close about an offset already found, where the flanks of
// its own peak are high: only another peak would make it doubtful.
bool stands_out(const std::vector<double>& scores, std::size_t at, std::size_t apart,
                double ratio) {
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const std::size_t distance = i > at ? i - at : at - i;
    const bool local = (i == 0 || scores[i] >= scores[i - 1]) &&
                       (i + 1 == scores.size() || scores[i] >= scores[i + 1]);
    if (distance >= apart && local && scores[i] * ratio > scores[at]) {
      return false;
    }
  }
  return true;
}

// The best offsets of windows along the flight: where each window's centre
// is (in video seconds), and the log's time there.
struct WindowOffsets {
  std::vector<double> centres;
  std::vector<double> offsets;
};

// Each window half a window after the one before, searched within
// kWindowSearchS of `best_s` (the whole flight's offset); a window with
// too little measured, lying beyond the log's `sticks_s` of records there,
// or with no clear peak within its search is left out. A short video has
// shorter windows, at least three of them.
WindowOffsets window_offsets(const AxisSignals& fine, const SearchGrid& grid,
                             const std::array<bool, 3>& live, double best_s, double rate,
                             double frame_s, double video_s, double sticks_s) {
  WindowOffsets windows;
  const double window_s = std::min(kWindowS, video_s / 3);
  const auto window = static_cast<std::size_t>(window_s / frame_s);
  const auto step = std::max<std::size_t>(1, window / 2);
  const auto reach = static_cast<std::ptrdiff_t>(kWindowSearchS / frame_s);
  const std::size_t samples = fine.valid.size();
  for (std::size_t first = 0; window_s >= kShortestWindowS && first + window <= samples;
       first += step) {
    std::size_t measured = 0;
    for (std::size_t j = first; j < first + window; ++j) {
      measured += fine.valid[j] ? 1 : 0;
    }
    const double starts_s = best_s + static_cast<double>(first) * frame_s;
    const double ends_s = starts_s + static_cast<double>(window) * frame_s;
    if (measured < window / 4 || starts_s < 0 || ends_s > sticks_s) {
      continue;
    }
    const std::ptrdiff_t lag_from =
        static_cast<std::ptrdiff_t>(std::lround((best_s - grid.from_s) / frame_s)) - reach;
    const std::vector<double> curve =
        score_curve(fine, grid.sticks, live, first, first + window, lag_from,
                    static_cast<std::size_t>(2 * reach + 1), measured / 2);
    const Peak found = best_peak(curve, static_cast<std::size_t>(reach / 2));
    if (!found.interior || curve[found.at] <= 0 ||
        !stands_out(curve, found.at, static_cast<std::size_t>(reach / 2), kWindowConfidence)) {
      continue;
    }
    const double offset =
        grid.from_s + (static_cast<double>(lag_from) + refined(curve, found.at)) * frame_s;
    const double centre = (static_cast<double>(first) + static_cast<double>(window) / 2) * frame_s;
    windows.centres.push_back(centre / rate);
    windows.offsets.push_back(offset + centre);
  }
  return windows;
}

// Windows that stray more than a frame and a half from the line are left
// out, one at a time, the worst first.
void drop_strays(WindowOffsets& windows, double frame_s) {
  std::vector<double>& centres = windows.centres;
  std::vector<double>& offsets = windows.offsets;
  while (centres.size() >= 3) {
    const Line line = fit_line(centres, offsets);
    std::size_t worst = 0;
    double worst_error = -1;
    for (std::size_t w = 0; w < centres.size(); ++w) {
      const double error = std::abs(offsets[w] - (line.intercept + line.slope * centres[w]));
      if (error > worst_error) {
        worst_error = error;
        worst = w;
      }
    }
    if (worst_error <= 1.5 * frame_s) {
      break;
    }
    centres.erase(centres.begin() + static_cast<std::ptrdiff_t>(worst));
    offsets.erase(offsets.begin() + static_cast<std::ptrdiff_t>(worst));
  }
}

}  // namespace

MotionSync fit_motion(const CameraMotion& motion, const StickTrack& sticks, SearchRange search) {
  MotionSync sync;
  const double frame_s = motion.frame_s;
  sync.frame_s = frame_s;
  sync.frames = motion.frames.size();
  sync.measured_frames = measured_count(motion);
  sync.searched = search;
  const double measured_s = static_cast<double>(sync.measured_frames) * frame_s;
  if (measured_s < kLeastMeasuredS) {
    sync.refusal = "too little of the video could be measured (" + fixed(measured_s, 1) +
                   " s; at least " + fixed(kLeastMeasuredS, 0) +
                   " s with enough light and texture are needed)";
    return sync;
  }

  // Which axes move at all, in the picture and on the sticks.
  const LiveAxes axes = live_axes(motion, sticks, sync.measured_frames);
  if (!axes.refusal.empty()) {
    sync.refusal = axes.refusal;
    return sync;
  }

  // Only offsets that put the video over the log's records as much as a
  // correlation needs (least_overlap): beyond them the log's ends are held,
  // and a sliver of overlap can agree by chance.
  const double video_s = static_cast<double>(sync.frames) * frame_s;
  const double overlap_s = std::max(kLeastMeasuredS, measured_s / 2);
  const std::optional<SearchRange> within =
      searchable(search, video_s, sticks.duration_s(), overlap_s);
  if (!within) {
    sync.refusal = "no offset searched (" + fixed(search.from_s, 3) + " s to " +
                   fixed(search.to_s, 3) + " s) puts " + fixed(overlap_s, 1) +
                   " s of the video within the log's " + fixed(sticks.duration_s(), 1) +
                   " s of records";
    return sync;
  }
  sync.searched = *within;

  // The whole flight, coarsely: both modes, and the video's clock taken as
  // running at each rate from 1 - kMostMotionDrift to 1 + kMostMotionDrift against the
  // log's (a drift of 1 % moves the sticks a second off the picture over
  // 100 s).
  const SearchGrid grid = search_grid(sticks, sync.searched, frame_s, video_s);
  const std::array<AxisSignals, 2> by_mode = {measured_signals(motion, FlightMode::rate),
                                              measured_signals(motion, FlightMode::angle)};
  const CoarseMatch coarse = coarse_match(by_mode, grid, axes.live, frame_s);
  sync.mode = coarse.mode;
  sync.confidence = coarse.peak.confidence;

  // Then to a frame and below, at that rate.
  const AxisSignals& signals = by_mode[static_cast<std::size_t>(sync.mode)];
  const auto near = static_cast<std::ptrdiff_t>(2 * kCoarse);
  const AxisSignals fine = resampled(signals, frame_s, coarse.rate, frame_s);
  const FineMatch best = fine_match(fine, grid, axes.live, coarse.peak.at, near, frame_s);
  sync.score = best.score;

  // The drift, finer: the best offset of windows along the flight, on the
  // motion as re-timed at the rate found, fitted with a line. Its slope is
  // applied only where it stands out from its own scatter; else the clocks
  // are taken to keep time, and the offset is the windows' at rate 1.
  WindowOffsets windows = window_offsets(fine, grid, axes.live, best.offset_s, coarse.rate, frame_s,
                                         video_s, sticks.duration_s());
  drop_strays(windows, frame_s);
  for (std::size_t w = 0; w < windows.centres.size(); ++w) {
    sync.window_video_s.push_back(windows.centres[w]);
    sync.window_offset_s.push_back(windows.offsets[w] - windows.centres[w] + kResponseS);
  }
  const Line line =
      windows.centres.size() >= 3 ? fit_line(windows.centres, windows.offsets) : Line{};
  const bool fitted =
      windows.centres.size() >= 3 && std::abs(line.slope - coarse.rate) < 2 * kDriftStep;
  double drift_found = coarse.rate - 1;
  if (fitted) {
    sync.windows = windows.centres.size();
    sync.fitted_rate = line.slope;
    sync.rate_error = line.slope_error;
    sync.drift_significant =
        drift_significant(line.slope, line.slope_error, windows.centres.size());
    drift_found = line.slope - 1;
    if (sync.drift_significant) {
      sync.rate = line.slope;
      sync.offset_s = line.intercept + kResponseS;
    } else {
      double sum = 0;
      for (std::size_t w = 0; w < windows.centres.size(); ++w) {
        sum += windows.offsets[w] - windows.centres[w];
      }
      sync.offset_s = sum / static_cast<double>(windows.centres.size()) + kResponseS;
    }
  } else {
    // No drift measured: the match again at rate 1, searched as far as the
    // drift found moves the middle of the video.
    const AxisSignals on_time = resampled(signals, frame_s, 1, frame_s);
    const auto moved =
        static_cast<std::ptrdiff_t>(std::abs(coarse.rate - 1) * video_s / 2 / frame_s);
    const FineMatch at_one =
        fine_match(on_time, grid, axes.live, coarse.peak.at, near + moved, frame_s);
    sync.score = at_one.score;
    sync.offset_s = at_one.offset_s + kResponseS;
  }

  const std::string searched =
      "(" + fixed(sync.searched.from_s, 3) + " s to " + fixed(sync.searched.to_s, 3) + " s)";
  if (!coarse.peak.interior) {
    sync.refusal = "the best agreement lies at an end of the offsets searched " + searched +
                   ": no peak, the match may lie beyond them";
  } else if (sync.confidence <= 0) {
    sync.refusal = "no offset searched " + searched + " " + fixed(kPeakApartS, 0) +
                   " s or more from the best agrees at all: nothing to compare the best with";
  } else if (sync.confidence < kConfidenceThreshold) {
    sync.refusal = "the motion matches the sticks too weakly (confidence " +
                   fixed(sync.confidence, 2) + ", below " + fixed(kConfidenceThreshold, 2) + ")";
  } else if (std::abs(drift_found) > kMostMotionDrift - 1e-9) {
    sync.refusal = std::string("the drift found (") + (drift_found < 0 ? "" : "+") +
                   fixed(drift_found * 100, 3) +
                   " %) lies at or beyond the end of the drifts searched (" +
                   fixed(kMostMotionDrift * 100, 0) + " % either way)";
  } else if (!fitted) {
    // A match by chance holds for the whole video at one offset only; a
    // true one is found again by the windows along it, each on its own.
    sync.refusal =
        "the match is not borne out along the video: " + std::to_string(windows.centres.size()) +
        " of its windows find it on their own, 3 at least are needed";
  }
  return sync;
}

}  // namespace davrinex::exporter
