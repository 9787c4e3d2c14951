// What the runs share: a log planned with what there is to tell about it,
// and a log composited onto its video with how that went told. Each runner
// (export_run, sync_run, motion_run) strings these together its own way.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "export/core/options.h"
#include "export/core/progress.h"
#include "export/log/log_plan.h"
#include "export/log/mapping_steps.h"
#include "export/log/track.h"
#include "export/run/environment.h"
#include "export/run/teller.h"
#include "stick_log/line_store.h"

namespace davrinex::exporter {

// How every log's mapping is resolved: the window's saved mapping, the
// radio's default channels, then the command line's overrides.
std::vector<MappingStep> mapping_steps(settings::Registry& registry,
                                       const MappingOverrides& overrides);

// Whether a plan's notes are told as it is made.
enum class PlanNotes { told, kept };

// The log planned into `store`; none for a log that is skipped, whose
// notes and error are told then. The plan's own notes are told unless
// `notes` keeps them for the caller.
std::optional<LogPlan> plan_told(const std::string& input, const Options& options,
                                 std::span<const MappingStep> steps, LineStore& store,
                                 const Teller& tell, PlanNotes notes = PlanNotes::told);

// The track composited onto the settings' video as `output`, its progress
// under `label`, and the outcome told: the exit status of it (0 when done,
// kExitInterrupted when stopped). `ffmpeg` is FFmpeg's program where the
// build composites through it.
int composite_told(const Options& options, RunEnvironment& env, Progress& progress,
                   const OntoSettings& settings, const LogTrack& track,
                   const std::filesystem::path& output, const std::string& label,
                   const std::string& ffmpeg);

}  // namespace davrinex::exporter
