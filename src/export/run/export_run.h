// One run of davrinex-export over its logs, in order: each log is planned
// (read with the window's loader, its mapping resolved, its frames chosen),
// what there is to tell about it is told, and its frames are written to its
// output. A log that fails is reported with its name and skipped; the
// others go on.
#pragma once

#include "export/core/options.h"
#include "export/output/output_plan.h"
#include "export/run/environment.h"

namespace davrinex::exporter {

// The exit status: 0 all done, 2 some log could not be read or mapped, 3 an
// output or the encoder failed (the worst wins), 130 stopped (which the
// program turns into 143 when SIGTERM stopped it). `outputs` is the plan of
// the options' outputs (unused for --print-mapping).
int run_export(const Options& options, const OutputPlan& outputs, RunEnvironment& environment);

}  // namespace davrinex::exporter
