// Progress on standard error: a bar that redraws itself on a terminal
// (frames done of total, frames per second, time left), one line per
// finished file otherwise, nothing when quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace davrinex::exporter {

// The text as one line, for names that hold line ends: every control
// character as an escape (\n, \r, \t, else \xHH), the rest as it is.
std::string one_line(std::string_view text);

enum class ProgressMode { quiet, lines, bar };

class Progress {
 public:
  Progress(std::ostream& out, ProgressMode mode) : out_(out), mode_(mode) {}

  // The label is shown on one line (one_line).
  void start(std::string label, std::int64_t total);
  // Cheap to call every frame: a bar redraws at most ten times a second.
  void update(std::int64_t done);
  // Ends the file's bar or line with "LABEL: N frames in S s (F fps)".
  void finish(std::int64_t done);
  // Clears an unfinished bar, e.g. before an error message.
  void abandon();

 private:
  void draw(std::int64_t done);

  std::ostream& out_;
  ProgressMode mode_;
  std::string label_;
  std::int64_t total_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point drawn_;
  bool bar_shown_ = false;
};

}  // namespace davrinex::exporter
