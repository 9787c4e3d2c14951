#include "export/output/outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/core/output_file.h"
#include "export/look/frame_drawer.h"
#include "export/look/window_look.h"
#include "export/output/png_image.h"

#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/video/encoder.h"
#else
#include <thread>

#include "export/ffmpeg_exe/ffmpeg_command.h"
#include "platform/piped_program.h"
#endif

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

int workers(const Options& options) {
  return std::max(options.jobs, 1);
}

Sharing sharing(const Options& options, FrameSize size, std::size_t copies, int max_batch) {
  const std::size_t frame_bytes =
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4 * copies;
  return share_frames(workers(options), frame_bytes, max_batch);
}

// The drawing of the frames in the options' look and size.
FrameDrawer view_renderer(const OutputContext& context) {
  return FrameDrawer(context.options, context.picture);
}

Overwrite overwrite_of(const Options& options) {
  return options.force ? Overwrite::yes : Overwrite::no;
}

// Raw frames are drawn on one thread: one slot drawn again in place takes
// a few microseconds a frame (only the knobs move), less than writing it,
// while a ring of slots for workers to share is drawn whole, out of the
// cache, and handed between threads.
PipelineEnd render_raw(const Job& job, const OutputContext& context, Progress& progress) {
  const FrameDrawer renderer = view_renderer(context);
  std::vector<OverlayFrame> slots(1);
  return run_ordered<OverlayFrame>(
      job.clock.frame_count(), 1, 1, slots,
      [&](std::int64_t frame, OverlayFrame& slot) { renderer.draw(job, frame, slot); },
      [&](std::int64_t frame, OverlayFrame& slot) {
        const RgbaFrame& pixels = slot.pixels;
        if (std::fwrite(pixels.data(), 1, pixels.size_bytes(), context.raw_output) !=
            pixels.size_bytes()) {
          throw OutputError("standard output",
                            std::string("standard output: ") + std::strerror(errno));
        }
        progress.update(frame + 1);
      },
      context.stop);
}

// The frames of a job that differ from the one before, in order (frame 0
// first), and the frame count after them: the frames from runs[i] to
// runs[i + 1] - 1 all show what runs[i] shows. Without interpolation most
// frames repeat their record; those are drawn and encoded once a run, so
// that the workers share out the runs and a ring of slots holds as many
// runs as it would hold frames.
std::vector<std::int64_t> runs_of(const Job& job, const FrameDrawer& drawer) {
  const std::int64_t count = job.clock.frame_count();
  std::vector<std::int64_t> runs;
  for (std::int64_t frame = 0; frame < count; ++frame) {
    if (!drawer.repeats(job, frame)) {
      runs.push_back(frame);
    }
  }
  runs.push_back(count);
  return runs;
}

// Runs `output(frame)` for each frame of run `run`, as long as no stop is
// asked; false when one was.
template <typename Output>
bool each_frame_of(const std::vector<std::int64_t>& runs, std::int64_t run,
                   const std::atomic<bool>& stop, Output output) {
  const auto i = static_cast<std::size_t>(run);
  for (std::int64_t frame = runs[i]; frame < runs[i + 1]; ++frame) {
    if (frame > runs[i] && stop.load()) {
      return false;
    }
    output(frame);
  }
  return true;
}

struct PngSlot {
  OverlayFrame frame;
  std::vector<std::uint8_t> file;
};

PipelineEnd render_png(const Job& job, const fs::path& path, const OutputContext& context,
                       Progress& progress) {
  const Options& options = context.options;
  const FramePattern pattern = *parse_frame_pattern(path.filename().string());
  const fs::path folder = path.parent_path();
  const std::int64_t count = job.clock.frame_count();
  const Overwrite overwrite = overwrite_of(options);
  if (overwrite == Overwrite::no) {
    for (std::int64_t frame = 0; frame < count; ++frame) {
      const fs::path name = folder / frame_file(pattern, frame);
      if (name_taken(name)) {
        throw exists_error(name);
      }
    }
  }
  const PngChannels channels =
      options.background.kind == BackgroundKind::transparent ? PngChannels::rgba : PngChannels::rgb;
  const FrameDrawer renderer = view_renderer(context);
  const Sharing share = sharing(options, renderer.size(), 1, 1);
  std::vector<PngSlot> slots(share.slots);
  const std::vector<std::int64_t> runs = runs_of(job, renderer);
  // The repeats of a run's first frame are second names of its file (hard
  // links), or where there are none or --copy-repeats asks, copies.
  bool links = !options.copy_repeats;
  bool cut_short = false;
  // The workers draw and encode; the files are written here, in frame
  // order, so that a failure leaves frames 0..k on disk and none after.
  const PipelineEnd end = run_ordered<PngSlot>(
      static_cast<std::int64_t>(runs.size()) - 1, workers(options), share.batch, slots,
      [&](std::int64_t run, PngSlot& slot) {
        renderer.draw(job, runs[static_cast<std::size_t>(run)], slot.frame);
        slot.file = encode_png(slot.frame.pixels, channels);
      },
      [&](std::int64_t run, PngSlot& slot) {
        const fs::path first = folder / frame_file(pattern, runs[static_cast<std::size_t>(run)]);
        cut_short = !each_frame_of(runs, run, context.stop, [&](std::int64_t frame) {
          const fs::path name = folder / frame_file(pattern, frame);
          if (name == first || !links || !(links = link_file(first, name, overwrite))) {
            write_file(name, slot.file, overwrite);
          }
          progress.update(frame + 1);
        });
      },
      context.stop);
  return cut_short ? PipelineEnd::stopped : end;
}

#ifdef DAVRINEX_EXPORT_VIDEO
struct VideoSlot {
  OverlayFrame frame;
  std::unique_ptr<VideoEncoder::Picture, void (*)(VideoEncoder::Picture*)> picture{nullptr,
                                                                                   nullptr};
};

// Encodes the frames into `encoder`; the file is complete when it ends done.
PipelineEnd encode_frames(const Job& job, VideoEncoder& encoder, const OutputContext& context,
                          Progress& progress) {
  const Options& options = context.options;
  const FrameDrawer renderer(options, context.picture, encoder.frame_size());
  // A video slot holds the frame and its converted picture.
  const Sharing share = sharing(options, renderer.size(), 3, 1);
  std::vector<VideoSlot> slots(share.slots);
  for (VideoSlot& slot : slots) {
    slot.picture = encoder.make_picture();
  }
  const std::vector<std::int64_t> runs = runs_of(job, renderer);
  bool cut_short = false;
  PipelineEnd end = run_ordered<VideoSlot>(
      static_cast<std::int64_t>(runs.size()) - 1, workers(options), share.batch, slots,
      [&](std::int64_t run, VideoSlot& slot) {
        // Only what changed since the slot's last frame is converted.
        const Redrawn changed = renderer.draw(job, runs[static_cast<std::size_t>(run)], slot.frame);
        encoder.convert(slot.frame.pixels, *slot.picture, changed);
      },
      [&](std::int64_t run, VideoSlot& slot) {
        const std::int64_t first = runs[static_cast<std::size_t>(run)];
        cut_short = !each_frame_of(runs, run, context.stop, [&](std::int64_t frame) {
          if (frame == first) {
            encoder.encode(*slot.picture, frame);
          } else {
            encoder.repeat(frame);
          }
          progress.update(frame + 1);
        });
      },
      context.stop);
  if (cut_short) {
    end = PipelineEnd::stopped;
  }
  if (end == PipelineEnd::done) {
    encoder.finish();
  }
  return end;
}
#else
// ffmpeg stopped reading its input: it has failed, and says why.
struct ProgramEnded {};

// Feeds the frames to ffmpeg in order: a run's frame once for each frame
// it lasts, as ffmpeg's input has one frame per --fps step.
PipelineEnd pipe_frames(const Job& job, platform::PipedProgram& ffmpeg, FrameSize size,
                        const OutputContext& context, Progress& progress) {
  const Options& options = context.options;
  const FrameDrawer renderer(options, context.picture, size);
  const Sharing share = sharing(options, renderer.size(), 1, 1);
  std::vector<OverlayFrame> slots(share.slots);
  const std::vector<std::int64_t> runs = runs_of(job, renderer);
  bool cut_short = false;
  const PipelineEnd end = run_ordered<OverlayFrame>(
      static_cast<std::int64_t>(runs.size()) - 1, workers(options), share.batch, slots,
      [&](std::int64_t run, OverlayFrame& slot) {
        renderer.draw(job, runs[static_cast<std::size_t>(run)], slot);
      },
      [&](std::int64_t run, OverlayFrame& slot) {
        cut_short = !each_frame_of(runs, run, context.stop, [&](std::int64_t frame) {
          if (!ffmpeg.write(slot.pixels.data(), slot.pixels.size_bytes())) {
            throw ProgramEnded{};
          }
          progress.update(frame + 1);
        });
      },
      context.stop);
  return cut_short ? PipelineEnd::stopped : end;
}
#endif

PipelineEnd render_video(const Job& job, const OutputTarget& target, const OutputContext& context,
                         Progress& progress) {
  const Options& options = context.options;
  const fs::path path = target.path;
  const Overwrite overwrite = overwrite_of(options);
  if (overwrite == Overwrite::no && name_taken(path)) {
    throw exists_error(path);
  }
  // The temporary file goes whatever happens, unless it became the output
  // (where ffmpeg writes it, ffmpeg has ended before it goes).
  TemporaryFile temporary(path);
  temporary.close();
#ifdef DAVRINEX_EXPORT_VIDEO
  VideoSettings settings;
  settings.file_name = path.string();
  settings.path = temporary.path().string();
  settings.choice = *target.video;
  settings.crf = options.crf;
  settings.fps = options.fps;
  settings.vfr = options.vfr;
  settings.size = video_frame_size(settings.choice, frame_size(options));
  settings.verbose = options.verbose;
  PipelineEnd end = PipelineEnd::done;
  {
    VideoEncoder encoder(settings);
    end = encode_frames(job, encoder, context, progress);
  }
  if (end == PipelineEnd::done) {
    temporary.publish(overwrite);
  }
  return end;
#else
  PipeVideo video;
  video.file_name = path.string();
  video.path = temporary.path().string();
  video.choice = *target.video;
  video.crf = options.crf;
  video.fps = options.fps;
  video.size = pipe_frame_size(video.choice, frame_size(options));
  video.cores = std::max(1u, std::thread::hardware_concurrency());
  video.verbose = options.verbose;
  std::vector<std::string> arguments = ffmpeg_arguments(video);
  arguments.insert(arguments.begin(), target.ffmpeg);
  PipelineEnd end = PipelineEnd::done;
  bool ended_early = false;
  unsigned long status = 0;
  std::string messages;
  {
    platform::PipedProgram ffmpeg(target.ffmpeg, windows_command_line(arguments), !options.verbose);
    try {
      end = pipe_frames(job, ffmpeg, video.size, context, progress);
    } catch (const ProgramEnded&) {
      ended_early = true;
    }
    if (end == PipelineEnd::stopped) {
      ffmpeg.end();
      return end;
    }
    status = ffmpeg.finish();
    messages = ffmpeg.errors();
  }
  if (ended_early || status != 0) {
    throw OutputError(path.string(),
                      path.string() + ": " + target.ffmpeg + " failed (exit status " +
                          std::to_string(status) + ")",
                      messages);
  }
  temporary.publish(overwrite);
  return end;
#endif
}

}  // namespace

Sharing share_frames(int jobs, std::size_t frame_bytes, int max_batch) {
  const auto n = static_cast<std::size_t>(std::max(jobs, 1));
  const std::size_t affordable =
      std::max<std::size_t>(kSlotBudget / std::max<std::size_t>(frame_bytes, 1), 1);
  Sharing result;
  result.batch = static_cast<int>(std::clamp<std::size_t>(
      affordable / (2 * (n + 1)), 1, static_cast<std::size_t>(std::max(max_batch, 1))));
  const auto batch = static_cast<std::size_t>(result.batch);
  // Two batches a worker, within the budget: whole batches, at least one.
  const std::size_t wanted = (2 * n * batch + 2 + batch - 1) / batch;
  result.slots = std::max<std::size_t>(std::min(wanted, affordable / batch), 1) * batch;
  return result;
}

PipelineEnd write_output(const Job& job, const OutputTarget& target, const OutputContext& context,
                         Progress& progress) {
  switch (target.kind) {
    case OutputKind::raw:
      return render_raw(job, context, progress);
    case OutputKind::png_sequence:
      make_folder_of(target.path);
      return render_png(job, target.path, context, progress);
    case OutputKind::video:
      make_folder_of(target.path);
      return render_video(job, target, context, progress);
  }
  return PipelineEnd::done;
}

}  // namespace davrinex::exporter
