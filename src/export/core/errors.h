// What every part of davrinex-export reports failures with: the program's
// name, its exit statuses, and the errors that cross from one part to
// another.
#pragma once

#include <stdexcept>
#include <string_view>

namespace davrinex::exporter {

// The program's name, as its messages begin.
inline constexpr std::string_view kProgramName = "davrinex-export";

// The exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitInputFailed = 2;
inline constexpr int kExitOutputFailed = 3;
inline constexpr int kExitInterrupted = 130;  // the shell's status for Ctrl-C
inline constexpr int kExitTerminated = 143;   // the shell's for SIGTERM: 128 + 15

// A file that is not a video that can be read, or that fails while read.
class VideoInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request the video makes impossible (the offset, the size): a usage
// error, reported with exit status 1.
class OntoUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace davrinex::exporter
