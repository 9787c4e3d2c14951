// How compositing a log onto a video ends, on either way of doing it (FFmpeg's
// libraries, or FFmpeg's own program on Windows): plain values for the
// exporter's messages and exit statuses.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/core/errors.h"
#include "export/core/pipeline.h"

namespace davrinex::exporter {

struct OntoOutcome {
  PipelineEnd end = PipelineEnd::done;
  std::int64_t frames = 0;
  std::vector<std::string> notes;
};

// How a composite ended, for the exporter's exit statuses.
enum class OntoFailure {
  none,
  usage,   // the video makes the request impossible (status 1)
  input,   // the video cannot be read (status 2)
  output,  // the output cannot be written (status 3)
};

struct OntoRun {
  OntoFailure failure = OntoFailure::none;
  std::string failed_name;  // the file the message is about
  std::string message;
  std::string details;  // FFmpeg's own messages, shown after ours
  OntoOutcome outcome;
};

// A composite that failed, for the message about `name`.
inline OntoRun failed_run(OntoFailure failure, const std::string& name, const std::string& message,
                          const std::string& details = "") {
  OntoRun run;
  run.failure = failure;
  run.failed_name = name;
  run.message = message;
  run.details = details;
  return run;
}

}  // namespace davrinex::exporter
