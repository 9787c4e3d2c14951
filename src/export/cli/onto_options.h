// The command line of --onto: its options are added to the exporter's
// and read into OntoSettings once parsed. Every check that needs no video
// is made here, so that a bad value is a usage error before any work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/core/options.h"

namespace CLI {
class App;
}

namespace davrinex::exporter {

// The texts as given, before they are checked.
struct OntoArgs {
  std::string video;
  std::string offset = "0";
  std::string position = "bottom-center";
  int margin = 0;
  std::string size;
  std::string opacity = "1";
  std::string preset;
  std::string sync = "auto";
  std::string log_tz;
  std::string flight_gap = "10";
  std::string video_clock = "start";
  std::string search = "30";
  bool print_sync = false;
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

}  // namespace davrinex::exporter
