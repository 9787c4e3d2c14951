#include "export/export_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export/file_output.h"
#include "export/log_plan.h"
#include "export/mapping_steps.h"
#include "export/outputs.h"
#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/motion_run.h"
#include "export/onto_run.h"
#include "export/sync_run.h"
#else
#include "export/onto_pipe.h"
#endif
#include "presentation/error_box_text.h"
#include "stick_log/line_store.h"

namespace davrinex::exporter {
namespace {

struct Outcome {
  int status = kExitDone;
  void worst(int other) { status = std::max(status, other); }
};

// What a run tells on its way: errors, the notes of each log and
// --print-mapping's mappings.
class Teller {
 public:
  Teller(const Options& options, RunEnvironment& env) : options_(options), env_(env) {}

  // "davrinex-export: NAME: MESSAGE." on standard error, on one line.
  void error(const std::string& name, const std::string& message) const {
    env_.err << kProgramName << ": " << one_line(name) << ": " << one_line(error_box_text(message))
             << "\n"
             << std::flush;
  }

  // An output's error under the output's name, unless the message begins
  // with that name itself.
  void output_error(const std::string& output, const OutputError& failure) const {
    if (failure.subject() != output) {
      error(output, failure.what());
      return;
    }
    env_.err << kProgramName << ": " << one_line(error_box_text(failure.what())) << "\n"
             << std::flush;
  }

  // Another program's own lines after ours, each on a line of its own.
  void details(const std::string& program, const std::string& lines) const {
    std::size_t start = 0;
    while (start < lines.size()) {
      const std::size_t end = std::min(lines.find('\n', start), lines.size());
      std::string line = lines.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      if (!line.empty()) {
        env_.err << program << ": " << one_line(line) << "\n";
      }
      start = end + 1;
    }
    env_.err << std::flush;
  }

  // Unreadable settings as errors of the saved mapping, warnings always;
  // the log's mapping and choices as lines of their own, unless quiet.
  void notes(const std::string& input, const std::vector<Note>& notes) const {
    for (const Note& note : notes) {
      if (note.kind == Note::Kind::setting) {
        error("saved mapping", note.text);
      } else if (note.kind == Note::Kind::warning) {
        warning(input, note.text);
      } else if (!options_.quiet) {
        env_.err << one_line(input) << ": " << one_line(note.text) << "\n" << std::flush;
      }
    }
  }

  // "NAME: warning: TEXT." on standard error, quiet or not.
  void warning(const std::string& input, const std::string& text) const {
    env_.err << one_line(input) << ": warning: " << one_line(text) << ".\n" << std::flush;
  }

  // "davrinex-export: warning: TEXT." on standard error, quiet or not: of
  // the run as a whole, such as its encoder.
  void run_warning(const std::string& text) const {
    env_.err << kProgramName << ": warning: " << one_line(text) << ".\n" << std::flush;
  }

  // The log's name and mapping on standard output, its choices in brackets
  // below; unreadable settings as errors.
  void mapping(const std::string& input, const LogPlan& plan) const {
    for (const Note& note : plan.notes) {
      if (note.kind == Note::Kind::setting) {
        error("saved mapping", note.text);
      } else if (note.kind == Note::Kind::warning) {
        warning(input, note.text);
      }
    }
    env_.out << one_line(input) << "\n" << plan.mapping;
    for (const Note& note : plan.notes) {
      if (note.kind == Note::Kind::choice) {
        env_.out << "(" << note.text << ")\n";
      }
    }
    env_.out << std::flush;
  }

  void stopped() const { env_.err << kProgramName << ": stopped\n" << std::flush; }

 private:
  const Options& options_;
  RunEnvironment& env_;
};

}  // namespace

int run_export(const Options& options, const OutputPlan& outputs, RunEnvironment& env) {
#ifdef DAVRINEX_EXPORT_VIDEO
  // Showing the mappings needs no video: the logs alone are read.
  const bool synced = options.onto && options.onto->sync && !options.print_mapping;
  if (synced && options.onto->sync->method == SyncSettings::Method::motion) {
    return run_motion_synced(options, env);  // the offset and drift by the video's motion
  }
  if (synced) {
    return run_synced(options, env);  // the offset by the clocks, videos paired with flights
  }
#endif
  const Teller tell(options, env);
  if (outputs.video && !outputs.video->warning.empty()) {
    tell.run_warning(outputs.video->warning);
  }
  const std::vector<MappingStep> steps = {
      saved_mapping_step(env.registry),
      default_channel_step(env.registry),
      override_step(options.overrides),
  };
  const OutputContext context{options, env.picture, env.raw_output, env.stop};
  const auto store = std::make_unique<LineStore>();
  Progress progress(env.err, options.quiet ? ProgressMode::quiet : env.progress);
  Outcome outcome;
  for (const std::string& input : options.inputs) {
    if (env.stop.load()) {
      return kExitInterrupted;
    }
    LogPlan plan;
    try {
      plan = plan_log(input, options, outputs, steps, *store);
    } catch (const SkippedLog& skipped) {
      tell.notes(input, skipped.notes());
      tell.error(input, skipped.what());
      outcome.worst(kExitInputFailed);
      continue;
    }
    if (options.print_mapping) {
      tell.mapping(input, plan);
      continue;
    }
    tell.notes(input, plan.notes);

    const Job& job = *plan.job;
    if (options.onto) {
      // Onto a flight video: its own frames and times, not the job's clock.
      const OntoSettings& onto = *options.onto;
      const LogTrack track{job.records, job.timeline, job.interpolation};
      const Overwrite overwrite = options.force ? Overwrite::yes : Overwrite::no;
      const std::string label = input + " onto " + onto.video + " -> " + options.output;
#ifdef DAVRINEX_EXPORT_VIDEO
      const OntoRun run = run_onto(onto, track, options.scale, look_of(options), options.output,
                                   overwrite, env.picture, progress, label, env.stop);
#else
      const Look look{options.style, options.layout, options.sticks, options.background};
      const OntoRun run =
          run_onto_pipe(onto, track, options.scale, look, options.output, overwrite, env.picture,
                        progress, label, env.stop, {outputs.ffmpeg, options.verbose});
#endif
      if (run.failure != OntoFailure::none) {
        tell.error(run.failed_name, run.message);
        tell.details("ffmpeg", run.details);
        outcome.worst(run.failure == OntoFailure::usage   ? kExitUsage
                      : run.failure == OntoFailure::input ? kExitInputFailed
                                                          : kExitOutputFailed);
        continue;
      }
      if (run.outcome.end == PipelineEnd::stopped) {
        progress.abandon();
        tell.stopped();
        return kExitInterrupted;
      }
      progress.finish(run.outcome.frames);
      for (const std::string& note : run.outcome.notes) {
        tell.notes(options.output, {{Note::Kind::choice, note}});
      }
      continue;
    }
    const OutputTarget& target = plan.target;
    const std::string shown = target.kind == OutputKind::raw ? "standard output" : target.path;
    progress.start(input + " -> " + shown, job.clock.frame_count());
    PipelineEnd end = PipelineEnd::done;
    try {
      end = write_output(job, target, context, progress);
    } catch (const OutputError& error) {
      progress.abandon();
      tell.output_error(shown, error);
      tell.details("ffmpeg", error.details());
      outcome.worst(kExitOutputFailed);
      continue;
    } catch (const std::exception& error) {
      progress.abandon();
      tell.error(shown, error.what());
      outcome.worst(kExitOutputFailed);
      continue;
    }
    if (end == PipelineEnd::stopped) {
      progress.abandon();
      tell.stopped();
      return kExitInterrupted;
    }
    progress.finish(job.clock.frame_count());
  }
  if (options.output == "-" && !options.print_mapping && std::fflush(env.raw_output) != 0) {
    tell.error("standard output", std::strerror(errno));
    outcome.worst(kExitOutputFailed);
  }
  return outcome.status;
}

}  // namespace davrinex::exporter
