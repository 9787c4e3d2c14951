// What a run of davrinex-export is given by its process: the saved
// mapping, the stick view's picture, its streams and its stop request.
#pragma once

#include <atomic>
#include <cstdio>
#include <ostream>

#include "export/core/progress.h"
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

}  // namespace davrinex::exporter
