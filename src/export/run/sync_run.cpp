#include "export/run/sync_run.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "export/composite/onto_run.h"
#include "export/log/log_plan.h"
#include "export/log/mapping_steps.h"
#include "export/look/sticks_style.h"
#include "export/output/output_plan.h"
#include "export/run/log_runs.h"
#include "export/run/motion_run.h"
#include "export/run/sync_report_run.h"
#include "export/run/teller.h"
#include "export/sync/clock/flights.h"
#include "export/sync/clock/subtitle_clock.h"
#include "export/sync/clock/sync_plan.h"
#include "platform/input_file.h"
#include "presentation/error_box_text.h"
#include "stick_log/line_store.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool of_type(const fs::path& file, const std::string& type) {
  const std::string extension = lower(file.extension().string());
  if (type != ".video") {
    return extension == type;
  }
  constexpr std::array kVideos = {".mp4", ".mov", ".m4v", ".mkv", ".avi", ".mts", ".ts"};
  return std::find(kVideos.begin(), kVideos.end(), extension) != kVideos.end();
}

// A log read and planned, with its flights.
struct TimedLog {
  std::string name;
  Job job;
};

// The flight as a log of its own: its records, at the times the log's
// timeline gives them, from 0. The records are copied: a flight's are few
// beside a video's frames, and its timeline is a new one anyway.
LogTrack flight_track(const LogTrack& log, const Flight& flight) {
  std::vector<std::int64_t> offsets;
  const std::int64_t first = log.timeline.record_ms(flight.first);
  for (std::size_t r = flight.first; r < flight.end; ++r) {
    offsets.push_back(log.timeline.record_ms(r) - first);
  }
  const auto from = log.records.begin() + static_cast<std::ptrdiff_t>(flight.first);
  const auto to = log.records.begin() + static_cast<std::ptrdiff_t>(flight.end);
  return {{from, to},
          Timeline::at_times(std::move(offsets), log.timeline.period_ms()),
          log.interpolation};
}

// A subtitle file larger than this is no frame-dated one worth reading
// (a frame's entry takes some 200 bytes: hours of video at 60 fps).
constexpr std::size_t kMostSubtitleBytes = std::size_t{64} << 20;

// The whole of a small file; raises InOutError, and std::length_error for
// a file over `most` bytes.
std::string read_small_file(const std::string& path, std::size_t most) {
  const std::unique_ptr<ByteSource> source = platform::open_for_reading(path);
  std::string text;
  std::array<char, 65536> buffer{};
  while (const std::size_t got = source->read(buffer)) {
    if (text.size() + got > most) {
      throw std::length_error("larger than " + std::to_string(most >> 20) + " MiB");
    }
    text.append(buffer.data(), got);
  }
  source->close();
  return text;
}

// The video's clock by the frame-dated subtitle file beside it (its name
// with .srt or .SRT), read in the log's zone: the radio and the drone
// keep the time of the one place the pilot flies at. No fit where there
// is no such file; a file that cannot be read or holds fewer than two
// dated entries is left aside with a warning.
struct SubtitleTiming {
  std::string file;
  std::optional<SubtitleFit> fit;
  std::vector<std::string> warnings;
};
SubtitleTiming subtitle_timing(const std::string& video, const LogZone& zone) {
  SubtitleTiming timing;
  for (const char* type : {".srt", ".SRT"}) {
    const fs::path file = fs::path(video).replace_extension(type);
    std::error_code none;
    if (fs::exists(file, none)) {
      timing.file = file.string();
      break;
    }
  }
  if (timing.file.empty()) {
    return timing;
  }
  const std::string aside = ": left aside, the video is timed by its creation time";
  std::string text;
  try {
    text = read_small_file(timing.file, kMostSubtitleBytes);
  } catch (const InOutError& failure) {
    timing.warnings.push_back("the subtitles " + timing.file + " cannot be read (" +
                              failure.what() + ")" + aside);
    return timing;
  } catch (const std::length_error& failure) {
    timing.warnings.push_back("the subtitles " + timing.file + " are " + failure.what() + aside);
    return timing;
  }
  timing.fit = fit_subtitle_clock(parse_subtitles(text), zone);
  if (!timing.fit) {
    timing.warnings.push_back("the subtitles " + timing.file + " hold fewer than " +
                              std::to_string(kLeastDatedEntries) +
                              " entries dated at different times" + aside);
  }
  return timing;
}

}  // namespace

VideoFileClock read_video_clock(const std::string& path) {
  try {
    const VideoSource source(path);
    return {source.tags(), source.video().duration_s};
  } catch (const VideoOpenError&) {
    throw VideoInputError("cannot be opened as a video");
  }
}

std::vector<std::string> expand_folders(const std::vector<std::string>& inputs,
                                        const std::string& type) {
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    std::error_code no_folder;
    if (!fs::is_directory(input, no_folder)) {
      files.push_back(input);
      continue;
    }
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(input, no_folder)) {
      if (entry.is_regular_file(no_folder) && of_type(entry.path(), type)) {
        found.push_back(entry.path().string());
      }
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

namespace {

// The logs read and planned, their flights in order, and the worst status
// of reading them.
struct LogsRead {
  std::vector<TimedLog> logs;
  std::vector<NamedFlight> flights;
  int status = kExitDone;
};

// Each log (a file, or a folder's .csv files) planned into `store` and
// split into its flights by its clock; a log that cannot be planned or
// has no clock is told and left out.
LogsRead read_flights(const Options& options, RunEnvironment& env, const LogZone& zone,
                      LineStore& store, const Teller& tell) {
  const SyncSettings& sync = *options.onto->sync;
  const std::vector<MappingStep> steps = mapping_steps(env.registry, options.overrides);
  LogsRead read;
  for (const std::string& input : expand_folders(options.inputs, ".csv")) {
    std::optional<LogPlan> plan = plan_told(input, options, steps, store, tell,
                                            sync.print ? PlanNotes::kept : PlanNotes::told);
    if (!plan) {
      read.status = std::max(read.status, kExitInputFailed);
      continue;
    }
    const std::size_t records = plan->job->track.records.size();
    const LogClockInput clock{read_dates(store, records), read_time_stamps(store, records),
                              name_anchor(fs::path(input).filename().string())};
    const FlightsOrNot split = split_flights(clock, zone, sync.flight_gap_ms);
    if (split.none) {
      tell.error(input, "no clock to pair it by: " + split.none->reason);
      read.status = std::max(read.status, kExitInputFailed);
      continue;
    }
    const bool dated = std::any_of(clock.dates.begin(), clock.dates.end(),
                                   [](const auto& d) { return d.has_value(); });
    const std::string clock_text =
        std::string(dated ? "Date and Time" : "name and Time") + ", " + zone_text(zone);
    for (std::size_t f = 0; f < split.flights.size(); ++f) {
      read.flights.push_back(
          {flight_name(input, f), read.logs.size(), split.flights[f], clock_text});
    }
    read.logs.push_back({input, std::move(*plan->job)});
  }
  return read;
}

// The video's span on its clock: the subtitles' where they date the
// frames, else its creation time (at its start, at its end with
// --video-clock end, or its start in the log's zone with --video-clock
// local), its clock naming each reading where they disagree. Subtitles
// that jump (an edited video) give way to the creation time where there
// is one, with a warning.
VideoSpan video_span(const std::string& path, const VideoFileClock& file, const SyncSettings& sync,
                     const LogZone& zone) {
  const VideoClock clock = choose_video_clock(clock_readings(file.tags));
  VideoSpan video;
  video.name = path;
  video.duration_ms = static_cast<std::int64_t>(file.duration_s * 1000 + 0.5);
  // Subtitles that date the frames win over the creation time.
  const SubtitleTiming subtitles = subtitle_timing(path, zone);
  video.warnings = subtitles.warnings;
  if (subtitles.fit) {
    const SubtitleFit& fit = *subtitles.fit;
    const std::optional<std::string> joined = joined_clips(fit, subtitles.file);
    if (!joined || !clock.created) {
      video.timed_by = VideoTimedBy::subtitles;
      video.start = static_cast<UtcMs>(std::llround(fit.start_utc_ms));
      video.rate = fit.rate;
      video.clock = "subtitles " + subtitles.file + " (" + fit_text(fit) + ")";
      if (joined) {
        video.clock = "subtitles " + subtitles.file + " (jumping)";
        video.problem = *joined + ": give the offset with --offset";
      } else if (const std::optional<std::string> problem = untrusted_fit(fit, subtitles.file)) {
        video.problem = *problem;
      }
      return video;
    }
    video.warnings.push_back(*joined + ": left aside, the video is timed by its creation time");
  }
  video.warnings.insert(video.warnings.end(), clock.warnings.begin(), clock.warnings.end());
  using VideoStamp = SyncSettings::VideoStamp;
  if (clock.created) {
    switch (sync.video_stamp) {
      case VideoStamp::start:
        video.start = *clock.created;
        video.clock = clock.source;
        break;
      case VideoStamp::end:
        video.start = *clock.created - video.duration_ms;
        video.clock = clock.source + " (end)";
        break;
      case VideoStamp::local:
        video.timed_by = VideoTimedBy::local_creation_time;
        video.start = local_stamp_in_utc(*clock.created, zone);
        video.clock = clock.source + " (local time, " + zone_text(zone) + ")";
        break;
    }
  } else {
    video.timed_by = VideoTimedBy::nothing;
    video.clock = "no creation time";
  }
  if (!clock.warnings.empty()) {
    // Each reading, as they disagree.
    for (const ClockReading& reading : clock.readings) {
      video.clock += "; " + reading.source + " " + utc_text(reading.moment);
    }
  }
  return video;
}

// The videos read and put on their clocks, and the worst status of it.
struct VideosRead {
  std::vector<VideoSpan> spans;
  int status = kExitDone;
};

// Each video (a file, or a folder's videos) on its clock; one that cannot
// be read is told and left out.
VideosRead read_video_spans(const std::string& video, const SyncSettings& sync, const LogZone& zone,
                            const Teller& tell) {
  VideosRead read;
  for (const std::string& path : expand_folders({video}, ".video")) {
    VideoFileClock file;
    try {
      file = read_video_clock(path);
    } catch (const VideoInputError& failure) {
      tell.error(path, failure.what());
      read.status = std::max(read.status, kExitInputFailed);
      continue;
    }
    read.spans.push_back(video_span(path, file, sync, zone));
  }
  return read;
}

// The pairing as of the machine's clock: a flight dated after it is not
// trusted.
SyncPlan plan_pairing(const std::vector<VideoSpan>& videos,
                      const std::vector<NamedFlight>& flights) {
  const UtcMs now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  return plan_sync(videos, flights, now);
}

// What the video's motion made of each video's pairing, by the video's
// place: the note to tell of it (none where it was not measured) and
// whether its offset is the motion's.
struct MotionRefinement {
  explicit MotionRefinement(std::size_t videos)
      : notes(videos), by_motion(videos, false), matches(videos) {}
  std::vector<std::string> notes;
  std::vector<bool> by_motion;
  std::vector<std::optional<MotionMatch>> matches;  // what --sync-report draws again
};

// Whether the motion leaves the clocks' map as it is: it puts the first
// frame within a frame of theirs and finds no drift it can tell from none,
// so the clocks' rate (a subtitle file's drift, say) has nothing against
// it.
bool motion_confirms(const MotionSync& motion, const TimeMap& clocks) {
  return !motion.drift_significant && std::abs(motion.offset_s - clocks.offset_s) <= motion.frame_s;
}

// --sync auto: the video's motion refines the clocks' map where it is
// confident, within --search of their offset; where it agrees with them
// the clocks' map stands.
MotionRefinement refine_by_motion(SyncPlan& plan, const std::vector<VideoSpan>& videos,
                                  const LogsRead& read, double search_s) {
  MotionRefinement refinement(videos.size());
  for (SyncRow& row : plan.rows) {
    if (!row.paired()) {
      continue;
    }
    const NamedFlight& flight = read.flights[*row.flight];
    const LogTrack track = flight_track(read.logs[flight.log].job.track, flight.flight);
    std::string& note = refinement.notes[row.video];
    try {
      const MotionMatch& match = refinement.matches[row.video].emplace(
          match_by_motion(videos[row.video].name, track, row.map.offset_s, search_s));
      const MotionSync& motion = match.sync;
      if (motion.confident() && motion_confirms(motion, row.map)) {
        note = "motion: " + motion_text(motion) +
               "; within a frame of the clocks' offset, with no significant drift: the clocks' "
               "offset and rate kept";
      } else if (motion.confident()) {
        row.map = {motion.offset_s, motion.rate};
        refinement.by_motion[row.video] = true;
        note = "motion: " + motion_text(motion);
      } else {
        note = "motion: " + motion.refusal + "; the clocks' offset kept";
      }
    } catch (const VideoInputError& failure) {
      note = std::string("motion: not measured (") + failure.what() + "); the clocks' offset kept";
    }
  }
  return refinement;
}

// --sync-report: each paired video's evidence, at the offset its row
// ends with; the worst status of writing them.
int write_sync_reports(const Options& options, RunEnvironment& env, const SyncPlan& plan,
                       const std::vector<VideoSpan>& videos, const LogsRead& read,
                       const MotionRefinement& motion) {
  const ReportVideos several = videos.size() > 1 ? ReportVideos::several : ReportVideos::one;
  int status = kExitDone;
  for (const SyncRow& row : plan.rows) {
    const std::optional<MotionMatch>& match = motion.matches[row.video];
    if (!row.paired() || !match) {
      continue;
    }
    const NamedFlight& flight = read.flights[*row.flight];
    const LogTrack track = flight_track(read.logs[flight.log].job.track, flight.flight);
    const std::string& video = videos[row.video].name;
    status = std::max(status,
                      write_sync_report(options, env, *match, track, video, flight.name, row.map,
                                        motion.notes[row.video],
                                        report_file(options.onto->sync->report, video, several)));
  }
  return status;
}

// --print-sync: the table and the motion's notes in place of the
// composites; kExitInputFailed where a video is left unpaired.
int print_sync(const SyncPlan& plan, const std::vector<VideoSpan>& videos,
               const std::vector<NamedFlight>& flights, const MotionRefinement& motion,
               const Teller& tell) {
  tell.sync_shown(sync_table(plan, videos, flights));
  for (const SyncRow& row : plan.rows) {
    if (!motion.notes[row.video].empty()) {
      tell.note_shown(videos[row.video].name, motion.notes[row.video]);
    }
  }
  const bool unpaired = std::any_of(plan.rows.begin(), plan.rows.end(),
                                    [](const SyncRow& row) { return !row.paired(); });
  return unpaired ? kExitInputFailed : kExitDone;
}

// The flight composited onto its video at the row's map as `output`: the
// status of it.
int composite_pair(const Options& options, RunEnvironment& env, Progress& progress,
                   const SyncRow& row, const VideoSpan& video, const fs::path& output,
                   const LogsRead& read, const MotionRefinement& motion, const Teller& tell) {
  const NamedFlight& flight = read.flights[*row.flight];
  const LogTrack track = flight_track(read.logs[flight.log].job.track, flight.flight);
  OntoSettings settings = *options.onto;
  settings.video = video.name;
  settings.time_map = row.map;
  tell.onto_by_clocks(
      flight.name, video.name, seconds_text(static_cast<std::int64_t>(row.map.offset_s * 1000)),
      row.map.rate != 1 ? std::optional(drift_text(row.map.rate)) : std::nullopt,
      motion.by_motion[row.video] ? OffsetFound::by_clocks_and_motion : OffsetFound::by_clocks);
  return composite_told(options, env, progress, settings, track, output,
                        flight.name + " onto " + video.name + " -> " + output.string(), "");
}

// Each video in order: its warnings, then its flight composited onto it
// (into the output folder under the video's name, or as the output
// itself), or why it has none. The worst status of them, or
// kExitInterrupted as soon as the run is stopped.
int composite_pairs(const Options& options, RunEnvironment& env, const SyncPlan& plan,
                    const std::vector<VideoSpan>& videos, const LogsRead& read,
                    const MotionRefinement& motion, const Teller& tell) {
  int status = kExitDone;
  Progress progress(env.err, options.quiet ? ProgressMode::quiet : env.progress);
  const bool folder = is_folder_output(options.output);
  for (const SyncRow& row : plan.rows) {
    const VideoSpan& video = videos[row.video];
    for (const std::string& warning : video.warnings) {
      tell.warning(video.name, warning);
    }
    if (!row.paired()) {
      tell.error(video.name, row.problem);
      status = std::max(status, kExitInputFailed);
      continue;
    }
    if (env.stop.load()) {
      return kExitInterrupted;
    }
    if (!motion.notes[row.video].empty()) {
      tell.note(video.name, motion.notes[row.video]);
    }
    const fs::path output = folder ? fs::path(options.output) / fs::path(video.name).filename()
                                   : fs::path(options.output);
    const int done = composite_pair(options, env, progress, row, video, output, read, motion, tell);
    if (done == kExitInterrupted) {
      return done;
    }
    status = std::max(status, done);
  }
  return status;
}

// The videos left without a flight and the flights left without a video,
// after the composites, quiet or not.
void tell_unpaired(const SyncPlan& plan, const std::vector<VideoSpan>& videos,
                   const std::vector<NamedFlight>& flights, const Teller& tell) {
  for (const SyncRow& row : plan.rows) {
    if (!row.paired()) {
      tell.without_flight(videos[row.video].name);
    }
  }
  for (const std::size_t f : plan.without_video) {
    tell.without_video(flights[f].name);
  }
}

}  // namespace

int run_synced(const Options& options, RunEnvironment& env) {
  const OntoSettings& onto = *options.onto;
  const SyncSettings& sync = *onto.sync;
  const LogZone zone = *parse_log_zone(sync.log_tz);
  const Teller tell(options.quiet, env);

  const auto store = std::make_unique<LineStore>();
  const LogsRead logs = read_flights(options, env, zone, *store, tell);
  const VideosRead videos = read_video_spans(onto.video, sync, zone, tell);
  const int status = std::max(logs.status, videos.status);
  if (videos.spans.empty()) {
    tell.error(onto.video, "no video to composite onto");
    return std::max(status, kExitInputFailed);
  }

  SyncPlan plan = plan_pairing(videos.spans, logs.flights);
  const MotionRefinement motion = sync.method == SyncSettings::Method::automatic
                                      ? refine_by_motion(plan, videos.spans, logs, sync.search_s)
                                      : MotionRefinement(videos.spans.size());
  const int reported = sync.report.empty()
                           ? kExitDone
                           : write_sync_reports(options, env, plan, videos.spans, logs, motion);
  if (sync.print) {
    return std::max({status, reported, print_sync(plan, videos.spans, logs.flights, motion, tell)});
  }

  const int composited = composite_pairs(options, env, plan, videos.spans, logs, motion, tell);
  if (composited == kExitInterrupted) {
    return composited;
  }
  tell_unpaired(plan, videos.spans, logs.flights, tell);
  return std::max({status, reported, composited});
}

}  // namespace davrinex::exporter
