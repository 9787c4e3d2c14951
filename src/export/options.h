// The command line of davrinex-export, read with CLI11 into plain values.
// Everything here is checked before any log is read: a bad value is a usage
// error, reported with its message and exit status 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/mapping_steps.h"
#include "export/onto_settings.h"
#include "export/overlay.h"
#include "export/sampling.h"

namespace davrinex::exporter {

// The exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitInputFailed = 2;
inline constexpr int kExitOutputFailed = 3;
inline constexpr int kExitInterrupted = 130;  // the shell's status for Ctrl-C

// Where records lie in time.
enum class Timing {
  uniform,  // at equal steps of the period
  log,      // at the time stamps of the log's Time column
};

struct Options {
  std::vector<std::string> inputs;
  std::string output;               // "-": raw RGBA frames on standard output
  std::string folder_type = "mp4";  // the type of each output when `output` is a folder
  bool force = false;
  MappingOverrides overrides;
  bool print_mapping = false;
  std::uint32_t period_ms = 100;
  bool period_auto = false;  // the period is the median step of each log's Time column
  Timing timing = Timing::uniform;
  int fps = 30;
  std::optional<std::int64_t> from_ms;
  std::optional<std::int64_t> to_ms;
  Interpolation interpolation = Interpolation::none;
  Background background;
  int scale = 1;
  std::optional<std::string> codec;
  std::optional<int> crf;
  int jobs = 1;
  bool quiet = false;
  std::optional<OntoSettings> onto;  // composite onto a flight video
};

// The outcome of reading the command line: options to run, or a text to
// print (help on standard output, a usage error on standard error) and the
// status to exit with.
struct CommandLine {
  std::optional<Options> options;
  int status = kExitDone;
  std::string out_text;
  std::string err_text;
};

// `default_jobs` is the number of --jobs when none is given.
CommandLine parse_command_line(int argc, const char* const* argv, int default_jobs);

// "#RRGGBB" (either case), "picture" or "transparent".
std::optional<Background> parse_background(std::string_view text);

}  // namespace davrinex::exporter
