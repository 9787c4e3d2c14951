// One run of davrinex-export over its logs, in order: each log is planned
// (read with the window's loader, its mapping resolved, its frames chosen),
// what there is to tell about it is told, and its frames are written to its
// output. A log that fails is reported with its name and skipped; the
// others go on.
#pragma once

#include <atomic>
#include <cstdio>
#include <ostream>

#include "export/output_plan.h"
#include "export/progress.h"
#include "export/values.h"
#include "presentation/bitmap.h"
#include "settings/registry.h"

namespace davrinex::exporter {

struct RunEnvironment {
  settings::Registry& registry;   // the window's saved mapping
  const Bitmap& picture;          // the stick view's background
  std::FILE* raw_output;          // for -o -
  std::ostream& out;              // --print-mapping
  std::ostream& err;              // errors and progress
  ProgressMode progress;          // quiet is taken from the options
  const std::atomic<bool>& stop;  // set to end the run early (Ctrl-C)
};

// The exit status: 0 all done, 2 some log could not be read or mapped, 3 an
// output or the encoder failed (the worst wins), 130 stopped (which the
// program turns into 143 when SIGTERM stopped it). `outputs` is the plan of
// the options' outputs (unused for --print-mapping).
int run_export(const Options& options, const OutputPlan& outputs, RunEnvironment& environment);

}  // namespace davrinex::exporter
