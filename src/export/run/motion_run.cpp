/*
 * Matches a log's stick movements to the camera motion measured in a video, and composites the log
 * at the offset and rate found. The log is resampled to even steps, the video is decoded into
 * motion, and both go to the fit with a range of offsets to search. The match keeps all of these
 * so that a report can be drawn without decoding the video again. The full run then prints,
 * reports, refuses or composites, in that order.
 */
#include "export/run/motion_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "export/log/log_plan.h"
#include "export/log/mapping_steps.h"
#include "export/log/sampling.h"
#include "export/run/log_runs.h"
#include "export/run/sync_report_run.h"
#include "export/run/teller.h"
#include "export/sync/clock/subtitle_clock.h"
#include "export/sync/motion/camera_motion.h"
#include "export/video/source.h"
#include "stick_log/line_store.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

constexpr double kStickStepS = 0.01;

std::string fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

// The step is set before the empty check, so a track without records still comes back with a valid
// step and no values.
StickTrack stick_track(const LogTrack& track) {
  StickTrack sticks;
  sticks.step_s = kStickStepS;
  if (track.records.empty()) {
    return sticks;
  }
  const double end_ms = static_cast<double>(track.timeline.record_ms(track.records.size() - 1));
  // Times are counted from 0 and the last record's time is included when a step lands on it: a log
  // ending at 25 ms gives samples at 0, 10 and 20 ms.
  for (double ms = 0; ms <= end_ms; ms += kStickStepS * 1000) {
    const StickSample sample =
        sample_at(track.records, track.timeline.position_at(ms), Interpolation::linear);
    // Dividing by 110 brings full deflection to 1, so a sample of 55 becomes 0.5.
    sticks.values.push_back({sample[0] / 110.0, sample[1] / 110.0, sample[2] / 110.0});
  }
  return sticks;
}

CameraMotion measure_camera_motion(const std::string& path) {
  VideoSource source(path);
  MotionMeter meter(source.video().frame_rate);
  decode_frames(source, [&](const AVFrame& frame) { meter.add(frame); });
  return meter.finish();
}

MotionSync sync_by_motion(const std::string& video, const LogTrack& track,
                          std::optional<double> clock_offset_s, double search_s) {
  return match_by_motion(video, track, clock_offset_s, search_s).sync;
}

MotionMatch match_by_motion(const std::string& video, const LogTrack& track,
                            std::optional<double> clock_offset_s, double search_s) {
  MotionMatch match;
  // These references name members of the result, so what is measured here is also what the caller
  // receives.
  const CameraMotion& motion = match.motion = measure_camera_motion(video);
  const StickTrack& sticks = match.sticks = stick_track(track);
  const double video_s = static_cast<double>(motion.frames.size()) * motion.frame_s;
  // An offset is the log's time at the video's first frame. With a clock offset of 100 s and a
  // search of 5 s the range is 95 to 105 s. Without one, a 60 s video and a 300 s log give -30 to
  // 270 s: at either end half of the video still lies over the log. In that case search_s is not
  // used.
  const SearchRange search = match.search =
      clock_offset_s ? SearchRange{*clock_offset_s - search_s, *clock_offset_s + search_s}
                     : SearchRange{-video_s / 2, sticks.duration_s() - video_s / 2};
  match.sync = fit_motion(motion, sticks, search);
  return match;
}

namespace {

// The drift and its standard error in the same unit: parts per million
// below 0.1 %, per cent from there on (as drift_text).
std::string drift_with_error(double rate, double error) {
  // A rate of 1.00397 is a drift of 0.00397 and reads +0.397 %, while 1.00015 reads +150 ppm. The
  // drift alone picks the unit, and the error follows it.
  const double drift = rate - 1;
  char text[64];
  if (std::abs(drift) >= 0.001) {
    std::snprintf(text, sizeof text, "%+.3f %% +/- %.3f %%", drift * 100, error * 100);
  } else {
    std::snprintf(text, sizeof text, "%+.0f ppm +/- %.0f ppm", drift * 1e6, error * 1e6);
  }
  return text;
}

std::string drift_part(const MotionSync& sync) {
  if (sync.windows == 0) {
    return "drift not fitted (fewer than 3 windows along the flight)";
  }
  // The fitted rate is shown here, not the rate in use, which is 1 when the drift is not
  // significant and would always read as no drift.
  if (!sync.drift_significant) {
    return "drift not significant (" + drift_with_error(sync.fitted_rate, sync.rate_error) + ")";
  }
  return "drift " + drift_with_error(sync.rate, sync.rate_error);
}

}  // namespace

std::string motion_text(const MotionSync& sync) {
  return "offset " + fixed(sync.offset_s, 3) + " s, " + drift_part(sync) + ", " +
         mode_name(sync.mode) + " mode, confidence " + fixed(sync.confidence, 2) + " (at least " +
         fixed(kConfidenceThreshold, 2) + "), " + std::to_string(sync.measured_frames) + " of " +
         std::to_string(sync.frames) + " frames measured" +
         (sync.windows > 0 ? ", drift fitted on " + std::to_string(sync.windows) + " windows" : "");
}

std::string motion_refusal(const MotionSync& sync) {
  std::string text = "no sync from the video's motion: " + sync.refusal;
  // With a confidence of 0 no best guess is offered, only the reason and the advice.
  if (sync.confidence > 0) {
    text += "; the best guess is offset " + fixed(sync.offset_s, 3) + " s (" +
            mode_name(sync.mode) + " mode)";
  }
  return text + "; give the log's time at the video's first frame with --offset";
}

// Needs options.onto with its sync settings and at least one input; only the first input is used.
int run_motion_synced(const Options& options, RunEnvironment& env) {
  const OntoSettings& onto = *options.onto;
  const Teller tell(options.quiet, env);
  const std::vector<MappingStep> steps = mapping_steps(env.registry, options.overrides);
  const std::string& input = options.inputs.front();
  // Declared before the plan, so the store outlives the plan made into it.
  const auto store = std::make_unique<LineStore>();
  const std::optional<LogPlan> plan = plan_told(
      input, options, steps, *store, tell, onto.sync->print ? PlanNotes::kept : PlanNotes::told);
  if (!plan) {
    return kExitInputFailed;
  }
  const LogTrack& track = plan->job->track;
  MotionMatch match;
  try {
    // No clock offset is given, so the whole range is searched and the 0 has no effect.
    match = match_by_motion(onto.video, track, std::nullopt, 0);
  } catch (const VideoInputError& failure) {
    tell.error(onto.video, failure.what());
    return kExitInputFailed;
  }
  const MotionSync& sync = match.sync;
  if (onto.sync->print) {
    tell.motion_shown(onto.video, input, motion_text(sync));
  }
  // The evidence is drawn whether the sync was made or refused: a refusal
  // is what a pilot most wants to see the reason of.
  const int reported =
      onto.sync->report.empty()
          ? kExitDone
          : write_sync_report(options, env, match, track, onto.video, input,
                              {sync.offset_s, sync.rate},
                              sync.confident() ? motion_text(sync) : motion_refusal(sync),
                              report_file(onto.sync->report, onto.video, ReportVideos::one));
  // This comes after printing and reporting, so a refused sync still shows its numbers and its
  // picture. The higher status wins: a report that could not be written outranks the refusal.
  if (!sync.confident()) {
    tell.error(onto.video, motion_refusal(sync));
    return std::max(kExitInputFailed, reported);
  }
  // A report that failed also ends the run before any compositing, even though the sync itself was
  // good.
  if (onto.sync->print || reported != kExitDone) {
    return reported;
  }
  tell.onto_by_motion(input, onto.video, motion_text(sync));
  OntoSettings settings = onto;
  // Compositing works on a copy of the settings, with the map found by the motion in place of the
  // one in the options.
  settings.time_map = {sync.offset_s, sync.rate};
  Progress progress(env.err, options.quiet ? ProgressMode::quiet : env.progress);
  return composite_told(options, env, progress, settings, track, fs::path(options.output),
                        input + " onto " + onto.video + " -> " + options.output, "");
}

}  // namespace davrinex::exporter
