#include "export/export_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "export/file_output.h"
#include "export/mapping_steps.h"
#include "export/output_plan.h"
#include "export/overlay.h"
#include "export/pipeline.h"
#include "export/png_image.h"
#include "export/sampling.h"
#include "export/timeline.h"
#include "platform/input_file.h"
#include "stick_log/header.h"
#include "stick_log/log_store.h"
#include "stick_log/record_times.h"
#include "ui/controls.h"

#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/onto_run.h"
#include "export/video_encoder.h"
#endif

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "davrinex-export: ";

// A log that cannot be rendered: it is skipped with this message.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LoadedLog {
  HeaderColumns header;
  std::size_t records = 0;
};

// Reads the log as the window's Open command does; a file of fewer than
// two lines holds no record.
LoadedLog load(const std::string& path, LineStore& store) {
  const std::int32_t line_count = Load_log(*platform::open_for_reading(path), store);
  const std::optional<PlaybackCounters> counters = counters_after_load(line_count);
  if (!counters) {
    throw InputError("No records: the file holds a header at most");
  }
  return {Split_header(store[0]), static_cast<std::size_t>(counters->last_frame) + 1};
}

std::string shown_time(std::int64_t ms) {
  return std::to_string(ms / 1000) + "," + std::to_string(ms % 1000 / 100) + " s";
}

// Where the records of a log lie in time, as the options ask: at equal
// steps of the given period or of the median step of the Time column, or
// each at its own time stamp. What was found goes to `tell`.
Timeline timeline_of(const Options& options, const LineStore& store, const LoadedLog& log,
                     const std::function<void(const std::string&)>& tell) {
  if (!options.period_auto && options.timing == Timing::uniform) {
    return Timeline::uniform(log.records, options.period_ms);
  }
  const TimeStamps stamps = read_time_stamps(store, log.records);
  const std::optional<std::int32_t> median = median_period(stamps);
  if (!median) {
    // No guess: the user names the period or the timing instead.
    const std::string asked = options.period_auto ? "--period auto" : "--timing log";
    const std::string instead = options.period_auto ? "give --period in milliseconds instead"
                                                    : "render it with --timing uniform";
    if (!time_field(store[0])) {
      throw InputError(asked + ": the header has no Time column; " + instead);
    }
    throw InputError(asked +
                     ": the Time column holds no two neighbouring records with times of day "
                     "(hh:mm:ss.mmm); " +
                     instead);
  }
  const std::string used =
      std::to_string(trusted_count(stamps)) + " of " + std::to_string(log.records) + " stamps used";
  std::uint32_t period = options.period_ms;
  if (options.period_auto) {
    period = static_cast<std::uint32_t>(*median);
    tell("period " + std::to_string(period) + " ms, the median step of the Time column (" + used +
         ")");
  }
  if (options.timing == Timing::uniform) {
    return Timeline::uniform(log.records, period);
  }
  if (!options.period_auto) {
    tell("records at the times of the Time column (" + used + ")");
  }
  return Timeline::at_times(record_offsets(stamps, static_cast<std::int32_t>(period)), period);
}

// "roll CH1(us), nick CH2(us), ..." for the axes that kept the radio's
// default channel; empty when none did.
std::string default_channels_kept(const HeaderColumns& header, const ChannelMapping& mapping,
                                  const std::array<std::int32_t, kChannelCount>& defaults) {
  std::string text;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    if (mapping.selector_index[c] == defaults[c]) {
      text += (text.empty() ? "" : ", ") + std::string(channel_name(Channel(c))) + " " +
              header.names[static_cast<std::size_t>(defaults[c])];
    }
  }
  return text;
}

// Everything one log's frames need.
struct Job {
  const Options& options;
  std::vector<StickPositions> records;
  Timeline timeline;
  FrameClock clock;

  StickSample sample(std::int64_t frame) const {
    return sample_at(records, timeline.position_at(clock.frame_ms(frame)), options.interpolation);
  }
};

int workers(const Options& options) {
  return std::max(options.jobs, 1);
}
// How the frames of an output are shared out: frames a worker takes at a
// time, and the ring of slots they are made in. Two batches a worker keep
// every worker busy while the consumer catches up, within a memory budget
// for large frames. Frames that cost microseconds (raw output) go in
// batches; frames that cost milliseconds (PNG, video) one by one.
struct Sharing {
  int batch = 1;
  std::size_t slots = 1;
};
Sharing sharing(const Options& options, FrameSize size, std::size_t copies, int max_batch) {
  constexpr std::size_t kBudget = std::size_t{512} << 20;
  const std::size_t frame_bytes = std::max<std::size_t>(
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4 * copies, 1);
  const auto n = static_cast<std::size_t>(workers(options));
  const std::size_t affordable = kBudget / frame_bytes;
  Sharing result;
  result.batch = static_cast<int>(
      std::clamp<std::size_t>(affordable / (2 * (n + 1)), 1, static_cast<std::size_t>(max_batch)));
  const auto batch = static_cast<std::size_t>(result.batch);
  const std::size_t slots = std::max(batch * (n + 1), std::min(2 * n * batch + 2, affordable));
  result.slots = (slots + batch - 1) / batch * batch;  // whole batches
  return result;
}

PipelineEnd render_raw(const Job& job, const OverlayRenderer& renderer, RunEnvironment& env,
                       Progress& progress) {
  const Sharing share = sharing(job.options, renderer.size(), 1, 16);
  std::vector<OverlayFrame> slots(share.slots);
  return run_ordered<OverlayFrame>(
      job.clock.frame_count(), workers(job.options), share.batch, slots,
      [&](std::int64_t frame, OverlayFrame& slot) { renderer.render(job.sample(frame), slot); },
      [&](std::int64_t frame, OverlayFrame& slot) {
        const RgbaFrame& pixels = slot.pixels;
        if (std::fwrite(pixels.data(), 1, pixels.size_bytes(), env.raw_output) !=
            pixels.size_bytes()) {
          throw OutputError(std::string("standard output: ") + std::strerror(errno));
        }
        progress.update(frame + 1);
      },
      env.stop);
}

PipelineEnd render_png(const Job& job, const OverlayRenderer& renderer, const fs::path& path,
                       RunEnvironment& env, Progress& progress) {
  const FramePattern pattern = *parse_frame_pattern(path.filename().string());
  const fs::path folder = path.parent_path();
  const std::int64_t count = job.clock.frame_count();
  const Overwrite overwrite = job.options.force ? Overwrite::yes : Overwrite::no;
  if (overwrite == Overwrite::no) {
    for (std::int64_t frame = 0; frame < count; ++frame) {
      const fs::path name = folder / frame_file(pattern, frame);
      std::error_code error;
      if (fs::exists(name, error)) {
        throw exists_error(name);
      }
    }
  }
  const PngChannels channels = job.options.background.kind == BackgroundKind::transparent
                                   ? PngChannels::rgba
                                   : PngChannels::rgb;
  const Sharing share = sharing(job.options, renderer.size(), 1, 1);
  std::vector<OverlayFrame> slots(share.slots);
  return run_ordered<OverlayFrame>(
      count, workers(job.options), share.batch, slots,
      [&](std::int64_t frame, OverlayFrame& slot) {
        renderer.render(job.sample(frame), slot);
        write_file(folder / frame_file(pattern, frame), encode_png(slot.pixels, channels),
                   overwrite);
      },
      [&](std::int64_t frame, OverlayFrame&) { progress.update(frame + 1); }, env.stop);
}

#ifdef DAVRINEX_EXPORT_VIDEO
struct VideoSlot {
  OverlayFrame frame;
  bool repeat = false;  // the frame shows what the one before shows
  std::unique_ptr<VideoEncoder::Picture, void (*)(VideoEncoder::Picture*)> picture{nullptr,
                                                                                   nullptr};
};

PipelineEnd render_video(const Job& job, const fs::path& path, RunEnvironment& env,
                         Progress& progress) {
  const Options& options = job.options;
  const Overwrite overwrite = options.force ? Overwrite::yes : Overwrite::no;
  std::error_code error;
  if (overwrite == Overwrite::no && fs::exists(path, error)) {
    throw exists_error(path);
  }
  const fs::path temporary = temporary_name(path);
  // The temporary file goes whatever happens, unless it became the output.
  struct Cleanup {
    fs::path file;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  } cleanup{temporary};

  VideoSettings settings;
  settings.file_name = path.string();
  settings.path = temporary.string();
  settings.choice = choose_video(path.string(), options.codec,
                                 options.background.kind == BackgroundKind::transparent);
  settings.crf = options.crf;
  settings.fps = options.fps;
  settings.size = video_frame_size(settings.choice, view_size(options.scale));
  PipelineEnd end = PipelineEnd::done;
  {
    VideoEncoder encoder(settings);
    const OverlayRenderer renderer(env.picture, options.background, options.scale,
                                   encoder.frame_size());
    // A video slot holds the frame and its converted picture.
    const Sharing share = sharing(options, renderer.size(), 3, 1);
    std::vector<VideoSlot> slots(share.slots);
    for (VideoSlot& slot : slots) {
      slot.picture = encoder.make_picture();
    }
    end = run_ordered<VideoSlot>(
        job.clock.frame_count(), workers(options), share.batch, slots,
        [&](std::int64_t frame, VideoSlot& slot) {
          // Without interpolation most frames repeat their record: those
          // are neither drawn nor converted again.
          const StickSample values = job.sample(frame);
          slot.repeat = frame > 0 && values == job.sample(frame - 1);
          if (!slot.repeat) {
            renderer.render(values, slot.frame);
            encoder.convert(slot.frame.pixels, *slot.picture);
          }
        },
        [&](std::int64_t frame, VideoSlot& slot) {
          if (slot.repeat) {
            encoder.repeat(frame);
          } else {
            encoder.encode(*slot.picture, frame);
          }
          progress.update(frame + 1);
        },
        env.stop);
    if (end == PipelineEnd::done) {
      encoder.finish();
    }
  }
  if (end == PipelineEnd::done) {
    publish_file(temporary, path, overwrite);
  }
  return end;
}
#endif

struct Outcome {
  int status = kExitDone;
  void worst(int other) { status = std::max(status, other); }
};

}  // namespace

int run_export(const Options& options, RunEnvironment& env) {
  Outcome outcome;
  const auto report = [&](const std::string& name, const std::string& message) {
    env.err << kProgram << name << ": " << ui::ErrorBoxText(message) << "\n" << std::flush;
  };
  std::vector<MappingStep> steps;
  steps.push_back(saved_mapping_step(
      env.registry, [&](const std::string& message) { report("saved mapping", message); }));
  std::optional<std::array<std::int32_t, kChannelCount>> radio_default;
  steps.push_back(default_channel_step(
      env.registry,
      [&](const std::array<std::int32_t, kChannelCount>& indices) { radio_default = indices; }));
  steps.push_back(override_step(options.overrides));

  const auto store = std::make_unique<LineStore>();
  Progress progress(env.err, options.quiet ? ProgressMode::quiet : env.progress);
  for (const std::string& input : options.inputs) {
    if (env.stop.load()) {
      return kExitInterrupted;
    }
    std::optional<Job> job;
    try {
      const LoadedLog log = load(input, *store);
      radio_default.reset();
      const ChannelMapping mapping = resolve_mapping(log.header, steps);
      std::string radio_note;
      if (radio_default) {
        const std::string kept = default_channels_kept(log.header, mapping, *radio_default);
        if (!kept.empty()) {
          radio_note = "no mapping saved: " + kept + ", the radio's default channel order";
        }
      }
      if (options.print_mapping) {
        env.out << input << "\n" << describe_mapping(log.header, mapping);
        if (!radio_note.empty()) {
          env.out << "(" << radio_note << ")\n";
        }
        env.out << std::flush;
        continue;
      }
      const auto tell = [&](const std::string& message) {
        if (!options.quiet) {
          env.err << input << ": " << message << "\n" << std::flush;
        }
      };
      if (!radio_note.empty()) {
        tell(radio_note);
      }
      job.emplace(Job{options, decode_records(*store, log.records, mapping, log.header.separator),
                      timeline_of(options, *store, log, tell), FrameClock{}});
      const std::int64_t end = job->timeline.end_ms();
      job->clock = {options.from_ms.value_or(0), std::min(options.to_ms.value_or(end), end),
                    options.fps};
      if (job->clock.frame_count() == 0) {
        throw InputError("Nothing to render: the log ends at " + shown_time(end));
      }
    } catch (const std::bad_alloc&) {
      report(input, "Out of memory");
      outcome.worst(kExitInputFailed);
      continue;
    } catch (const std::exception& error) {
      report(input, error.what());
      outcome.worst(kExitInputFailed);
      continue;
    }

#ifdef DAVRINEX_EXPORT_VIDEO
    if (options.onto) {
      const OntoSettings& onto = *options.onto;
      const OntoRun run = run_onto(
          onto, LogTrack{job->records, job->timeline, options.interpolation}, options.scale,
          options.background, options.output, options.force ? Overwrite::yes : Overwrite::no,
          env.picture, progress, input + " onto " + onto.video + " -> " + options.output, env.stop);
      if (run.failure != OntoFailure::none) {
        report(run.failed_name, run.message);
        outcome.worst(run.failure == OntoFailure::usage   ? kExitUsage
                      : run.failure == OntoFailure::input ? kExitInputFailed
                                                          : kExitOutputFailed);
        continue;
      }
      if (run.outcome.end == PipelineEnd::stopped) {
        progress.abandon();
        env.err << kProgram << "stopped\n" << std::flush;
        return kExitInterrupted;
      }
      progress.finish(run.outcome.frames);
      for (const std::string& note : run.outcome.notes) {
        if (!options.quiet) {
          env.err << options.output << ": " << note << "\n" << std::flush;
        }
      }
      continue;
    }
#endif
    const OutputTarget target = output_for(options, input);
    const std::string shown = target.kind == OutputKind::raw ? "standard output" : target.path;
    progress.start(input + " -> " + shown, job->clock.frame_count());
    PipelineEnd end = PipelineEnd::done;
    try {
      if (target.kind != OutputKind::raw) {
        const fs::path parent = fs::path(target.path).parent_path();
        if (!parent.empty()) {
          std::error_code error;
          fs::create_directories(parent, error);
          if (error) {
            throw OutputError(parent.string() + ": " + error.message());
          }
        }
      }
      switch (target.kind) {
        case OutputKind::raw:
          end = render_raw(*job,
                           OverlayRenderer(env.picture, options.background, options.scale,
                                           view_size(options.scale)),
                           env, progress);
          break;
        case OutputKind::png_sequence:
          end = render_png(*job,
                           OverlayRenderer(env.picture, options.background, options.scale,
                                           view_size(options.scale)),
                           target.path, env, progress);
          break;
        case OutputKind::video:
#ifdef DAVRINEX_EXPORT_VIDEO
          end = render_video(*job, target.path, env, progress);
#else
          throw OutputError("this build writes no video");
#endif
          break;
      }
    } catch (const std::exception& error) {
      progress.abandon();
      report(shown, error.what());
      outcome.worst(kExitOutputFailed);
      continue;
    }
    if (end == PipelineEnd::stopped) {
      progress.abandon();
      env.err << kProgram << "stopped\n" << std::flush;
      return kExitInterrupted;
    }
    progress.finish(job->clock.frame_count());
  }
  if (options.output == "-" && !options.print_mapping && std::fflush(env.raw_output) != 0) {
    report("standard output", std::strerror(errno));
    outcome.worst(kExitOutputFailed);
  }
  return outcome.status;
}

}  // namespace davrinex::exporter
