#include "export/outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/file_output.h"
#include "export/overlay.h"
#include "export/png_image.h"

#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/video_encoder.h"
#endif

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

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

// The renderer of the frames of the stick view at the options' scale.
OverlayRenderer view_renderer(const OutputContext& context) {
  const Options& options = context.options;
  return OverlayRenderer(context.picture, options.background, options.scale,
                         view_size(options.scale));
}

Overwrite overwrite_of(const Options& options) {
  return options.force ? Overwrite::yes : Overwrite::no;
}

PipelineEnd render_raw(const Job& job, const OutputContext& context, Progress& progress) {
  const OverlayRenderer renderer = view_renderer(context);
  const Sharing share = sharing(context.options, renderer.size(), 1, 16);
  std::vector<OverlayFrame> slots(share.slots);
  return run_ordered<OverlayFrame>(
      job.clock.frame_count(), workers(context.options), share.batch, slots,
      [&](std::int64_t frame, OverlayFrame& slot) { renderer.render(job.sample(frame), slot); },
      [&](std::int64_t frame, OverlayFrame& slot) {
        const RgbaFrame& pixels = slot.pixels;
        if (std::fwrite(pixels.data(), 1, pixels.size_bytes(), context.raw_output) !=
            pixels.size_bytes()) {
          throw OutputError(std::string("standard output: ") + std::strerror(errno));
        }
        progress.update(frame + 1);
      },
      context.stop);
}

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
      std::error_code error;
      if (fs::exists(name, error)) {
        throw exists_error(name);
      }
    }
  }
  const PngChannels channels =
      options.background.kind == BackgroundKind::transparent ? PngChannels::rgba : PngChannels::rgb;
  const OverlayRenderer renderer = view_renderer(context);
  const Sharing share = sharing(options, renderer.size(), 1, 1);
  std::vector<OverlayFrame> slots(share.slots);
  return run_ordered<OverlayFrame>(
      count, workers(options), share.batch, slots,
      [&](std::int64_t frame, OverlayFrame& slot) {
        renderer.render(job.sample(frame), slot);
        write_file(folder / frame_file(pattern, frame), encode_png(slot.pixels, channels),
                   overwrite);
      },
      [&](std::int64_t frame, OverlayFrame&) { progress.update(frame + 1); }, context.stop);
}

#ifdef DAVRINEX_EXPORT_VIDEO
struct VideoSlot {
  OverlayFrame frame;
  bool repeat = false;  // the frame shows what the one before shows
  std::unique_ptr<VideoEncoder::Picture, void (*)(VideoEncoder::Picture*)> picture{nullptr,
                                                                                   nullptr};
};

// Encodes the frames into `encoder`; the file is complete when it ends done.
PipelineEnd encode_frames(const Job& job, VideoEncoder& encoder, const OutputContext& context,
                          Progress& progress) {
  const Options& options = context.options;
  const OverlayRenderer renderer(context.picture, options.background, options.scale,
                                 encoder.frame_size());
  // A video slot holds the frame and its converted picture.
  const Sharing share = sharing(options, renderer.size(), 3, 1);
  std::vector<VideoSlot> slots(share.slots);
  for (VideoSlot& slot : slots) {
    slot.picture = encoder.make_picture();
  }
  const PipelineEnd end = run_ordered<VideoSlot>(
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
      context.stop);
  if (end == PipelineEnd::done) {
    encoder.finish();
  }
  return end;
}
#endif

PipelineEnd render_video(const Job& job, const OutputTarget& target, const OutputContext& context,
                         Progress& progress) {
#ifdef DAVRINEX_EXPORT_VIDEO
  const Options& options = context.options;
  const fs::path path = target.path;
  const Overwrite overwrite = overwrite_of(options);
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
  settings.choice = *target.video;
  settings.crf = options.crf;
  settings.fps = options.fps;
  settings.size = video_frame_size(settings.choice, view_size(options.scale));
  PipelineEnd end = PipelineEnd::done;
  {
    VideoEncoder encoder(settings);
    end = encode_frames(job, encoder, context, progress);
  }
  if (end == PipelineEnd::done) {
    publish_file(temporary, path, overwrite);
  }
  return end;
#else
  (void)job;
  (void)target;
  (void)context;
  (void)progress;
  throw OutputError("this build writes no video");
#endif
}

// The folder an output goes into, made when missing.
void make_folder_of(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) {
    return;
  }
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) {
    throw OutputError(parent.string() + ": " + error.message());
  }
}

}  // namespace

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
