/*
 * Steps that several runs share: building the list of mapping steps, planning one log, and turning
 * a composite's result into messages and an exit status. A skipped log or a failed composite is
 * told here and then returned as nullopt or a status, so callers pass the result on without
 * reporting it again. Which compositor runs is settled when the program is built.
 */
#include "export/run/log_runs.h"

#include "export/core/errors.h"
#include "export/core/output_file.h"
#include "export/look/look.h"
#ifdef DAVRINEX_EXPORT_VIDEO
#include "export/composite/onto_run.h"
#else
#include "export/composite/onto_pipe.h"
#endif

namespace davrinex::exporter {

std::vector<MappingStep> mapping_steps(settings::Registry& registry,
                                       const MappingOverrides& overrides) {
  return {
      saved_mapping_step(registry),
      default_mapping_step(registry),
      override_step(overrides),
  };
}

std::optional<LogPlan> plan_told(const std::string& input, const Options& options,
                                 std::span<const MappingStep> steps, LineStore& store,
                                 const Teller& tell, PlanNotes notes) {
  try {
    LogPlan plan = plan_log(input, options, steps, store);
    if (notes == PlanNotes::told) {
      tell.notes(input, plan.notes);
    }
    // Only SkippedLog becomes nullopt; other exceptions pass through to the caller.
    return plan;
  } catch (const SkippedLog& skipped) {
    // A skip's notes are told even under PlanNotes::kept, because the caller gets no plan to take
    // them from.
    tell.notes(input, skipped.notes());
    tell.error(input, skipped.what());
    return std::nullopt;
  }
}

int composite_told(const Options& options, RunEnvironment& env, Progress& progress,
                   const OntoSettings& settings, const LogTrack& track,
                   const std::filesystem::path& output, const std::string& label,
                   [[maybe_unused]] const std::string& ffmpeg) {
  const Teller tell(options.quiet, env);
  const Overwrite overwrite = options.force ? Overwrite::yes : Overwrite::no;
#ifdef DAVRINEX_EXPORT_VIDEO
  const OntoRun run = run_onto(settings, track, options.scale, look_of(options), output, overwrite,
                               env.picture, progress, label, env.stop);
#else
  const OntoRun run =
      run_onto_pipe(settings, track, options.scale, look_of(options), output, overwrite,
                    env.picture, progress, label, env.stop, {ffmpeg, options.verbose});
#endif
  // The failure is checked before the outcome, and whatever is neither a usage nor an input
  // failure counts as an output failure.
  if (run.failure != OntoFailure::none) {
    tell.error(run.failed_name, run.message);
    tell.details("ffmpeg", run.details);
    return run.failure == OntoFailure::usage   ? kExitUsage
           : run.failure == OntoFailure::input ? kExitInputFailed
                                               : kExitOutputFailed;
  }
  // A stopped run abandons its progress and tells none of the outcome's notes.
  if (run.outcome.end == PipelineEnd::stopped) {
    progress.abandon();
    tell.stopped();
    return kExitInterrupted;
  }
  progress.finish(run.outcome.frames);
  for (const std::string& note : run.outcome.notes) {
    tell.notes(output.string(), {{Note::Kind::choice, note}});
  }
  return kExitDone;
}

}  // namespace davrinex::exporter
