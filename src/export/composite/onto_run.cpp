/*
 * Takes one overlay job from settings to a published file. run_onto settles everything that can be
 * refused cheaply first, opening the video, checking the time map and planning the layout, and
 * only then starts the progress and calls composite_onto. That function feeds composite_video a
 * callback which turns a frame's time into a log time and draws the overlay for it.
 */
#include "export/composite/onto_run.h"

namespace davrinex::exporter {

namespace fs = std::filesystem;

OntoOutcome composite_onto(VideoSource& source, const OntoSettings& onto, const OntoLayout& layout,
                           const LogTrack& log, const Bitmap& picture, const Look& look,
                           const fs::path& output, Overwrite overwrite, Progress& progress,
                           const std::atomic<bool>& stop) {
  if (overwrite == Overwrite::no && name_taken(output)) {
    throw exists_error(output);
  }
  // The temporary file goes whatever happens, unless it became the output.
  TemporaryFile temporary(output);
  // composite_video opens this path by name for itself, so the handle held here is given up first.
  temporary.close();

  OntoOverlay overlay(picture, look, layout);
  const FrameMoments moments{onto.time_map, log.timeline.end_ms()};
  const CompositeTarget target{output.string(), temporary.path().string(), onto.crf, onto.preset};
  const CompositeResult result = composite_video(
      source, target,
      [&](double seconds) -> std::optional<PlacedOverlay> {
        const std::optional<double> ms = moments.at(seconds);
        if (!ms) {
          return std::nullopt;
        }
        return overlay.draw_at(log, *ms);
      },
      stop, [&](std::int64_t frames) { progress.update(frames); });
  // A stopped run returns normally too, but its file has no trailer, so the end is checked before
  // publishing.
  if (result.end == PipelineEnd::done) {
    temporary.publish(overwrite);
  }
  return {result.end, result.frames, result.notes};
}

OntoRun run_onto(const OntoSettings& onto, const LogTrack& log, int scale, const Look& look,
                 const fs::path& output, Overwrite overwrite, const Bitmap& picture,
                 Progress& progress, const std::string& label, const std::atomic<bool>& stop) {
  // Failures ahead of progress.start() come through here as well, so abandon() has to cope with a
  // progress that was never started.
  const auto fail = [&](OntoFailure failure, const std::string& name, const std::string& message) {
    progress.abandon();
    return failed_run(failure, name, message);
  };
  OntoRun run;
  // Optional, so that the constructor can throw inside the try while the source lives on for the
  // later steps.
  std::optional<VideoSource> source;
  try {
    source.emplace(onto.video);
  } catch (const VideoInputError& error) {
    return fail(OntoFailure::input, onto.video, error.what());
  }
  const VideoStreamInfo& video = source->video();
  const FrameMoments moments{onto.time_map, log.timeline.end_ms()};
  if (const std::optional<std::string> outside = moments.outside(video.duration_s)) {
    return fail(OntoFailure::usage, onto.video, *outside);
  }
  OntoLayout layout;
  try {
    layout = plan_onto({video.stored, video.clockwise}, onto, scale, look);
  } catch (const OntoUsageError& error) {
    return fail(OntoFailure::usage, onto.video, error.what());
  }
  // The input error is caught first to blame the video; whatever else is thrown here is charged to
  // the output.
  try {
    make_folder_of(output);
    progress.start(label, expected_frames(source->video()));
    run.outcome = composite_onto(*source, onto, layout, log, picture, look, output, overwrite,
                                 progress, stop);
  } catch (const VideoInputError& error) {
    return fail(OntoFailure::input, onto.video, error.what());
  } catch (const std::exception& error) {
    return fail(OntoFailure::output, output.string(), error.what());
  }
  return run;
}

}  // namespace davrinex::exporter
