#include "export/run/export_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export/core/errors.h"
#include "export/core/output_file.h"
#include "export/log/log_plan.h"
#include "export/output/outputs.h"
#include "export/run/log_runs.h"
#include "export/run/teller.h"
#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/run/motion_run.h"
#include "export/run/sync_run.h"
#endif
#include "stick_log/line_store.h"

namespace davrinex::exporter {
namespace {

struct Outcome {
  int status = kExitDone;
  void worst(int other) { status = std::max(status, other); }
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
  const Teller tell(options.quiet, env);
  if (outputs.video && !outputs.video->warning.empty()) {
    tell.run_warning(outputs.video->warning);
  }
  const std::vector<MappingStep> steps = mapping_steps(env.registry, options.overrides);
  const OutputContext context{options, env.picture, env.raw_output, env.stop};
  const auto store = std::make_unique<LineStore>();
  Progress progress(env.err, options.quiet ? ProgressMode::quiet : env.progress);
  Outcome outcome;
  for (const std::string& input : options.inputs) {
    if (env.stop.load()) {
      return kExitInterrupted;
    }
    const std::optional<LogPlan> planned =
        plan_told(input, options, steps, *store, tell,
                  options.print_mapping ? PlanNotes::kept : PlanNotes::told);
    if (!planned) {
      outcome.worst(kExitInputFailed);
      continue;
    }
    const LogPlan& plan = *planned;
    if (options.print_mapping) {
      tell.mapping(input, plan);
      continue;
    }

    const Job& job = *plan.job;
    if (options.onto) {
      // Onto a flight video: its own frames and times, not the job's clock.
      const int status = composite_told(
          options, env, progress, *options.onto, job.track, options.output,
          input + " onto " + options.onto->video + " -> " + options.output, outputs.ffmpeg);
      if (status == kExitInterrupted) {
        return status;
      }
      outcome.worst(status);
      continue;
    }
    const OutputTarget target = output_for(outputs, input);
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
