// The command line of --onto: its options are added to the exporter's
// and read into OntoSettings once parsed. Every check that needs no video
// is made here, so that a bad value is a usage error before any work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/cli/option_reads.h"
#include "export/core/options.h"

namespace davrinex::exporter {

// The turns of the reads of the clocks' options: --search refines what
// the others find, and is told of after them.
enum class ClockTurn { clocks, search };

// The options of --onto as CLI11 parses them, with their reads. The reads
// refer to this object: it stays where add_onto_options filled it.
struct OntoArgs {
  OntoArgs() = default;
  OntoArgs(const OntoArgs&) = delete;
  OntoArgs& operator=(const OntoArgs&) = delete;

  std::string video;          // --onto
  std::string opacity = "1";  // --opacity: the sticks style's too, without --onto
  // --sync, --video-clock and --print-sync, stored as they are parsed.
  SyncSettings sync;
  // Where the overlay goes and how: read whatever pairs log and video.
  OptionReads<OntoSettings> placement;
  // The rest of the clocks' settings: read only where they pair them.
  OptionReads<SyncSettings, ClockTurn> clocks;
};

void add_onto_options(CLI::App& app, OntoArgs& args);

// What the exporter's other options are to --onto.
struct OntoContext {
  const std::vector<std::string>& inputs;
  const std::string& output;
  std::optional<int> crf;
  bool print_mapping = false;  // the mappings shown and nothing made
};

// The settings of --onto, or nothing without it. Raises
// std::invalid_argument with the usage error's message.
std::optional<OntoSettings> read_onto_options(const CLI::App& app, const OntoArgs& args,
                                              const OntoContext& context);

// --opacity's text as a number from 0 to 1. Raises std::invalid_argument
// with the usage error's message for any other.
double read_opacity(const std::string& text);

}  // namespace davrinex::exporter
