// The command line of davrinex-export, read with CLI11 into plain values.
// Everything here is checked before any log is read: a bad value is a usage
// error, reported with its message and exit status 1.
#pragma once

#include <optional>
#include <string>

#include "export/core/errors.h"
#include "export/core/options.h"
#include "export/output/output_plan.h"

namespace davrinex::exporter {

// The outcome of reading the command line: options to run with the plan of
// their outputs, or a text to print (help on standard output, a usage error
// on standard error) and the status to exit with.
struct CommandLine {
  std::optional<Options> options;
  OutputPlan outputs;  // where the frames go; nothing is planned for --print-mapping
  int status = kExitDone;
  std::string out_text;
  std::string err_text;
};

// `default_jobs` is the number of --jobs when none is given.
CommandLine parse_command_line(int argc, const char* const* argv, int default_jobs);

}  // namespace davrinex::exporter
