// One log's part of a run, planned before any frame is drawn: the log read
// with the window's loader, its mapping resolved, its records decoded and
// placed in time and the frames to make, with what there is to tell about
// it on the way. Where the frames go is the output plan's (output_plan.h). Drawing and writing the
// frames is left to the outputs (outputs.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "export/core/options.h"
#include "export/log/mapping_steps.h"
#include "export/log/timeline.h"
#include "export/log/track.h"
#include "stick_log/line_store.h"
#include "stick_log/record.h"
#include "stick_log/record_times.h"

namespace davrinex::exporter {

// Something to tell about a log.
struct Note {
  enum class Kind {
    setting,  // a saved value that could not be read: always told
    choice,   // what was chosen for the log (its channels, its period): not told when quiet
    warning,  // what looks wrong about the log's mapping: always told
    mapping,  // the mapping the log is rendered with, on one line: not told when quiet,
              // nor with --print-mapping, which shows it in full
  };
  Kind kind = Kind::choice;
  std::string text;
  friend bool operator==(const Note&, const Note&) = default;
};

// The frames of one log: its records in time, and the moments that the
// frames show.
struct Job {
  LogTrack track;
  FrameClock clock;

  StickSample sample(std::int64_t frame) const { return track.at(clock.frame_ms(frame)); }
};

struct LogPlan {
  std::vector<Note> notes;  // in the order they arose
  std::string mapping;      // the mapping resolved, as --print-mapping shows it
  std::optional<Job> job;   // none for --print-mapping, which draws no frame
};

// A log that cannot be rendered: it is skipped with this message, told
// after the notes that arose before it.
class SkippedLog : public std::runtime_error {
 public:
  SkippedLog(const std::string& message, std::vector<Note> notes)
      : std::runtime_error(message), notes_(std::move(notes)) {}
  const std::vector<Note>& notes() const { return notes_; }

 private:
  std::vector<Note> notes_;
};

// What a log offers for placing its records in time.
struct TimedRecords {
  char separator = ';';      // the header's
  bool time_column = false;  // the header names a Time column
  TimeStamps stamps;         // of each record, from the Time column
  std::size_t records = 0;
};

// Where the records of a log lie in time, as the options ask: at equal
// steps of the given period or of the median step of the Time column, or
// each at its own time stamp (by default for a comma log whose stamps give
// a step, the median step then timing the last record). What was chosen,
// and a given period far from the log's own step, are added to `notes`.
// Raises std::runtime_error where --timing log or --period auto ask for
// stamps the log does not have.
Timeline timeline_of(const Options& options, const TimedRecords& log, std::vector<Note>& notes);

// Plans the log at `input`, reading it into `store` (which the outputs do
// not need: the job holds the decoded records). Raises SkippedLog.
LogPlan plan_log(const std::string& input, const Options& options,
                 std::span<const MappingStep> steps, LineStore& store);

}  // namespace davrinex::exporter
