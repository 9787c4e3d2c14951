#include "export/composite/onto_pipe.h"

#include <optional>
#include <vector>

#include "export/ffmpeg_exe/onto_ffmpeg.h"
#include "export/look/placement.h"
#include "platform/piped_program.h"

namespace davrinex::exporter {

namespace fs = std::filesystem;

namespace {

// The command line of ffmpeg with these arguments.
std::string command_of(const std::string& ffmpeg, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), ffmpeg);
  return windows_command_line(arguments);
}

}  // namespace

OntoRun run_onto_pipe(const OntoSettings& onto, const LogTrack& log, int scale, const Look& look,
                      const fs::path& output, Overwrite overwrite, const Bitmap& picture,
                      Progress& progress, const std::string& label, const std::atomic<bool>& stop,
                      const OntoPipe& pipe) {
  const auto fail = [&](OntoFailure failure, const std::string& name, const std::string& message,
                        const std::string& details) {
    progress.abandon();
    return failed_run(failure, name, message, details);
  };
  OntoRun run;
  std::optional<ProbedVideo> video;
  try {
    platform::PipedProgram probe(pipe.ffmpeg, command_of(pipe.ffmpeg, probe_arguments(onto.video)),
                                 true);
    probe.finish();
    const std::string text = probe.errors();
    video = read_probe(text);
    if (!video) {
      const std::string reason = probe_failure(text, onto.video);
      return fail(OntoFailure::input, onto.video,
                  "not a video FFmpeg can read" + (reason.empty() ? "" : " (" + reason + ")"), "");
    }
  } catch (const std::runtime_error& error) {
    return fail(OntoFailure::output, pipe.ffmpeg, error.what(), "");
  }
  OntoLayout layout;
  PipeVideo out;
  try {
    // ffmpeg hands the frames over upright.
    layout =
        plan_onto({video->size, 0, video->duration_s}, onto, scale, look, log.timeline.end_ms());
    out.file_name = output.string();
    out.choice = VideoChoice{"libx264", false, ""};
    out.crf = onto.crf;
    out.fps = video->rate.num > 0 ? video->rate : FrameRate{25};
    out.size = video->size;
    if (pipe_frame_size(out.choice, out.size) != out.size) {
      throw OntoUsageError("a video of odd width or height: H.264 in 4:2:0 needs even sides");
    }
  } catch (const OntoUsageError& error) {
    return fail(OntoFailure::usage, onto.video, error.what(), "");
  }
  try {
    const fs::path parent = output.parent_path();
    if (!parent.empty()) {
      std::error_code error;
      fs::create_directories(parent, error);
      if (error) {
        throw OutputError(parent.string() + ": " + error.message());
      }
    }
    if (overwrite == Overwrite::no && name_taken(output)) {
      throw exists_error(output);
    }
  } catch (const std::exception& error) {
    return fail(OntoFailure::output, output.string(), error.what(), "");
  }

  try {
    // ffmpeg writes the temporary file, which goes whatever happens unless
    // it became the output; both programs have ended before it goes.
    TemporaryFile temporary(output);
    temporary.close();
    out.path = temporary.path().string();
    OntoOverlay overlay(picture, look, layout);
    const std::int64_t log_end = log.timeline.end_ms();
    progress.start(label, probed_frames(*video));
    bool decoded = true;
    bool encoded = true;
    unsigned long decoder_status = 0;
    unsigned long encoder_status = 0;
    std::string decoder_messages;
    std::string encoder_messages;
    std::int64_t frames = 0;
    {
      platform::PipedProgram decoder(
          pipe.ffmpeg, command_of(pipe.ffmpeg, decode_arguments(onto.video)), true, true);
      platform::PipedProgram encoder(
          pipe.ffmpeg,
          command_of(pipe.ffmpeg, composite_arguments(out, onto.video, onto.preset, video->audio)),
          !pipe.verbose);
      RgbaFrame frame(out.size);
      for (;;) {
        if (stop.load()) {
          decoder.end();
          encoder.end();
          run.outcome = {PipelineEnd::stopped, frames, {}};
          return run;
        }
        const std::size_t got = decoder.read(frame.data(), frame.size_bytes());
        if (got != frame.size_bytes()) {
          decoded = got == 0;
          break;
        }
        // Each frame's moment from its number: ffmpeg gives the frames at
        // the video's rate, one each.
        const double seconds = static_cast<double>(frames) * static_cast<double>(out.fps.den) /
                               static_cast<double>(out.fps.num);
        if (const std::optional<double> ms = log_moment_ms(seconds, onto.time_map, log_end)) {
          blend(frame, overlay.draw_at(log, *ms));
        }
        if (!encoder.write(frame.data(), frame.size_bytes())) {
          encoded = false;
          break;
        }
        ++frames;
        progress.update(frames);
      }
      // The encoder first: it has what it will get.
      encoder_status = encoder.finish();
      encoder_messages = encoder.errors();
      decoder_status = decoder.finish();
      decoder_messages = decoder.errors();
    }
    if (encoded && (!decoded || decoder_status != 0 || frames == 0)) {
      return fail(
          OntoFailure::input, onto.video,
          pipe.ffmpeg + " failed to decode it (exit status " + std::to_string(decoder_status) + ")",
          decoder_messages);
    }
    if (!encoded || encoder_status != 0) {
      return fail(OntoFailure::output, output.string(),
                  pipe.ffmpeg + " failed (exit status " + std::to_string(encoder_status) + ")",
                  encoder_messages);
    }
    temporary.publish(overwrite);
    run.outcome = {PipelineEnd::done, frames, {}};
  } catch (const std::exception& error) {
    return fail(OntoFailure::output, output.string(), error.what(), "");
  }
  return run;
}

}  // namespace davrinex::exporter
