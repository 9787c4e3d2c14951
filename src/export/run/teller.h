// The one home of what a run tells on its way, and of its wording: errors
// ("davrinex-export: NAME: MESSAGE"), warnings, the notes of each log,
// another program's own lines, --print-mapping's mappings, and what the
// syncs found (the pairings, --print-sync's lines). The syncs' numbers come
// to it as text: their formats (seconds_text, drift_text, motion_text) are
// the syncs' own, which the Windows build leaves out and this file is not.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/core/output_file.h"
#include "export/log/log_plan.h"
#include "export/run/environment.h"

namespace davrinex::exporter {

// How a flight's offset on its video was found.
enum class OffsetFound { by_clocks, by_clocks_and_motion };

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
  // "NAME: TEXT" on standard error, unless quiet: what was chosen or
  // found for it.
  void note(const std::string& name, const std::string& text) const;
  // "FLIGHT: onto VIDEO at offset OFFSET, drift DRIFT, by the clocks" on
  // standard error, unless quiet, the drift left out where there is none,
  // "by the clocks and the video's motion" where the motion refined it.
  void onto_by_clocks(const std::string& flight, const std::string& video,
                      const std::string& offset, const std::optional<std::string>& drift,
                      OffsetFound by) const;
  // "INPUT: onto VIDEO by the motion: TEXT" on standard error, unless quiet.
  void onto_by_motion(const std::string& input, const std::string& video,
                      const std::string& text) const;
  // "video without a flight: VIDEO" on standard error, quiet or not.
  void without_flight(const std::string& video) const;
  // "flight without a video: FLIGHT" on standard error, quiet or not.
  void without_video(const std::string& flight) const;
  // --print-sync's table on standard output, as it is laid out.
  void sync_shown(const std::string& table) const;
  // "NAME: TEXT" on standard output: --print-sync's note of a video.
  void note_shown(const std::string& name, const std::string& text) const;
  // "VIDEO onto INPUT by the motion: TEXT" on standard output: what
  // --print-sync shows of --sync motion.
  void motion_shown(const std::string& video, const std::string& input,
                    const std::string& text) const;
  // "davrinex-export: stopped".
  void stopped() const;

 private:
  // A line of its own on standard error, unless quiet: what a sync found.
  void found(const std::string& text) const;
  // A line of its own on standard output: what --print-sync shows.
  void shown(const std::string& text) const;

  bool quiet_;
  RunEnvironment& env_;
};

}  // namespace davrinex::exporter
