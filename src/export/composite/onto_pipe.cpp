#include "export/composite/onto_pipe.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "export/core/time_map.h"
#include "export/ffmpeg_exe/onto_ffmpeg.h"
#include "export/look/placement.h"
#include "platform/piped_program.h"

namespace davrinex::exporter {

namespace fs = std::filesystem;

namespace {

// A step of the composite that failed: how, the file the message is about
// and ffmpeg's own messages.
class PipeFailure : public std::runtime_error {
 public:
  PipeFailure(OntoFailure failure, std::string name, const std::string& message,
              std::string details = "")
      : std::runtime_error(message),
        failure(failure),
        name(std::move(name)),
        details(std::move(details)) {}
  OntoFailure failure;
  std::string name;
  std::string details;
};

// The command line of ffmpeg with these arguments.
std::string command_of(const std::string& ffmpeg, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), ffmpeg);
  return windows_command_line(arguments);
}

// The video as ffmpeg describes it.
ProbedVideo probe_video(const std::string& video, const OntoPipe& pipe) {
  std::optional<ProbedVideo> probed;
  std::string reason;
  try {
    platform::PipedProgram probe(pipe.ffmpeg, command_of(pipe.ffmpeg, probe_arguments(video)),
                                 true);
    probe.finish();
    const std::string text = probe.errors();
    probed = read_probe(text);
    if (!probed) {
      reason = probe_failure(text, video);
    }
  } catch (const std::runtime_error& error) {
    throw PipeFailure(OntoFailure::output, pipe.ffmpeg, error.what());
  }
  if (!probed) {
    throw PipeFailure(OntoFailure::input, video,
                      "not a video FFmpeg can read" + (reason.empty() ? "" : " (" + reason + ")"));
  }
  return *probed;
}

// Where the overlay goes and what the encoder makes.
struct PipePlan {
  OntoLayout layout;
  PipeVideo out;
  bool audio = false;  // the source's, copied
};

// The offset checked against both spans, the overlay placed as onto_run
// places it, and the output's encoding: H.264 at the video's size and
// rate.
PipePlan plan_pipe(const ProbedVideo& video, const OntoSettings& onto, const FrameMoments& moments,
                   int scale, const Look& look, const fs::path& output) {
  try {
    if (const std::optional<std::string> outside = moments.outside(video.duration_s)) {
      throw OntoUsageError(*outside);
    }
    PipePlan plan;
    // ffmpeg hands the frames over upright.
    plan.layout = plan_onto({video.size, 0}, onto, scale, look);
    PipeVideo& out = plan.out;
    out.file_name = output.string();
    out.choice = VideoChoice{"libx264", false, ""};
    out.crf = onto.crf;
    out.fps = video.rate.num > 0 ? video.rate : FrameRate{25};
    out.size = video.size;
    if (pipe_frame_size(out.choice, out.size) != out.size) {
      throw OntoUsageError("a video of odd width or height: H.264 in 4:2:0 needs even sides");
    }
    plan.audio = video.audio;
    return plan;
  } catch (const OntoUsageError& error) {
    throw PipeFailure(OntoFailure::usage, onto.video, error.what());
  }
}

// The output's folder made, and its name free unless it may be
// overwritten.
void prepare_output(const fs::path& output, Overwrite overwrite) {
  try {
    make_folder_of(output);
    if (overwrite == Overwrite::no && name_taken(output)) {
      throw exists_error(output);
    }
  } catch (const std::exception& error) {
    throw PipeFailure(OntoFailure::output, output.string(), error.what());
  }
}

// How the two programs' work ended.
struct PipeEnd {
  bool stopped = false;
  bool decoded = true;  // the decoder's frames ended whole
  bool encoded = true;  // the encoder took every frame
  unsigned long decoder_status = 0;
  unsigned long encoder_status = 0;
  std::string decoder_messages;
  std::string encoder_messages;
  std::int64_t frames = 0;
};

// Every decoded frame in order, the overlay of its moment in the log blended
// in, handed to the encoder, until the decoder's frames end or a stop;
// both programs have ended on return.
PipeEnd pipe_frames(const OntoSettings& onto, const PipePlan& plan, const OntoPipe& pipe,
                    OntoOverlay& overlay, const FrameMoments& moments, const LogTrack& log,
                    Progress& progress, const std::atomic<bool>& stop) {
  PipeEnd end;
  platform::PipedProgram decoder(pipe.ffmpeg, command_of(pipe.ffmpeg, decode_arguments(onto.video)),
                                 true, true);
  platform::PipedProgram encoder(
      pipe.ffmpeg,
      command_of(pipe.ffmpeg, composite_arguments(plan.out, onto.video, onto.preset, plan.audio)),
      !pipe.verbose);
  RgbaFrame frame(plan.out.size);
  for (;;) {
    if (stop.load()) {
      decoder.end();
      encoder.end();
      end.stopped = true;
      return end;
    }
    const std::size_t got = decoder.read(frame.data(), frame.size_bytes());
    if (got != frame.size_bytes()) {
      end.decoded = got == 0;
      break;
    }
    // Each frame's moment from its number: ffmpeg gives the frames at the
    // video's rate, one each.
    if (const std::optional<double> ms = moments.of_frame(end.frames, plan.out.fps)) {
      blend(frame, overlay.draw_at(log, *ms));
    }
    if (!encoder.write(frame.data(), frame.size_bytes())) {
      end.encoded = false;
      break;
    }
    ++end.frames;
    progress.update(end.frames);
  }
  // The encoder first: it has what it will get.
  end.encoder_status = encoder.finish();
  end.encoder_messages = encoder.errors();
  end.decoder_status = decoder.finish();
  end.decoder_messages = decoder.errors();
  return end;
}

// Whether either program failed: the decoder when it ended early, failed
// or gave no frame while the encoder took all it got, else the encoder.
void check_programs(const PipeEnd& end, const std::string& video, const fs::path& output,
                    const std::string& ffmpeg) {
  if (end.encoded && (!end.decoded || end.decoder_status != 0 || end.frames == 0)) {
    throw PipeFailure(
        OntoFailure::input, video,
        ffmpeg + " failed to decode it (exit status " + std::to_string(end.decoder_status) + ")",
        end.decoder_messages);
  }
  if (!end.encoded || end.encoder_status != 0) {
    throw PipeFailure(OntoFailure::output, output.string(),
                      ffmpeg + " failed (exit status " + std::to_string(end.encoder_status) + ")",
                      end.encoder_messages);
  }
}

}  // namespace

OntoRun run_onto_pipe(const OntoSettings& onto, const LogTrack& log, int scale, const Look& look,
                      const fs::path& output, Overwrite overwrite, const Bitmap& picture,
                      Progress& progress, const std::string& label, const std::atomic<bool>& stop,
                      const OntoPipe& pipe) {
  try {
    const ProbedVideo video = probe_video(onto.video, pipe);
    const FrameMoments moments{onto.time_map, log.timeline.end_ms()};
    PipePlan plan = plan_pipe(video, onto, moments, scale, look, output);
    prepare_output(output, overwrite);
    try {
      // ffmpeg writes the temporary file, which goes whatever happens
      // unless it became the output; both programs have ended before it
      // goes.
      TemporaryFile temporary(output);
      temporary.close();
      plan.out.path = temporary.path().string();
      OntoOverlay overlay(picture, look, plan.layout);
      progress.start(label, probed_frames(video));
      const PipeEnd end = pipe_frames(onto, plan, pipe, overlay, moments, log, progress, stop);
      OntoRun run;
      if (end.stopped) {
        run.outcome = {PipelineEnd::stopped, end.frames, {}};
        return run;
      }
      check_programs(end, onto.video, output, pipe.ffmpeg);
      temporary.publish(overwrite);
      run.outcome = {PipelineEnd::done, end.frames, {}};
      return run;
    } catch (const PipeFailure&) {
      throw;
    } catch (const std::exception& error) {
      throw PipeFailure(OntoFailure::output, output.string(), error.what());
    }
  } catch (const PipeFailure& failure) {
    progress.abandon();
    return failed_run(failure.failure, failure.name, failure.what(), failure.details);
  }
}

}  // namespace davrinex::exporter
