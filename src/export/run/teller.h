// The one home of what a run tells on its way, and of its wording: errors
// ("davrinex-export: NAME: MESSAGE"), warnings, the notes of each log,
// another program's own lines, and --print-mapping's mappings.
#pragma once

#include <string>
#include <vector>

#include "export/core/output_file.h"
#include "export/log/log_plan.h"
#include "export/run/environment.h"

namespace davrinex::exporter {

class Teller {
 public:
  // Quiet leaves out the notes of what was chosen; errors and warnings
  // are told all the same.
  Teller(bool quiet, RunEnvironment& env) : quiet_(quiet), env_(env) {}

  // "davrinex-export: NAME: MESSAGE." on standard error, on one line.
  void error(const std::string& name, const std::string& message) const;
  // An output's error under the output's name, unless the message begins
  // with that name itself.
  void output_error(const std::string& output, const OutputError& failure) const;
  // Another program's own lines after ours, each on a line of its own.
  void details(const std::string& program, const std::string& lines) const;
  // Unreadable settings as errors of the saved mapping, warnings always;
  // the log's mapping and choices as lines of their own, unless quiet.
  void notes(const std::string& input, const std::vector<Note>& notes) const;
  // "NAME: warning: TEXT." on standard error, quiet or not.
  void warning(const std::string& input, const std::string& text) const;
  // "davrinex-export: warning: TEXT." on standard error, quiet or not: of
  // the run as a whole, such as its encoder.
  void run_warning(const std::string& text) const;
  // The log's name and mapping on standard output, its choices in brackets
  // below; unreadable settings as errors.
  void mapping(const std::string& input, const LogPlan& plan) const;
  // A line of its own on standard error, unless quiet: what a sync found.
  void found(const std::string& text) const;
  // A line of its own on standard output: what --print-sync shows.
  void shown(const std::string& text) const;
  // "davrinex-export: stopped".
  void stopped() const;

 private:
  bool quiet_;
  RunEnvironment& env_;
};

}  // namespace davrinex::exporter
