// The real davrinex-export program, run by the tests as a user runs it: in
// a scratch folder of the test's own, which goes with the test, and with a
// settings store of its own in that folder, so that no mapping a user saved
// is ever read. The arguments are words of one string, split by the one
// rule below; standard input comes from /dev/null or a file; what the
// program writes on standard output and standard error comes back with its
// exit status. What the program makes and says is for the tests to judge.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/scratch_folder.h"

namespace davrinex::exporter::testing {

// The arguments of a command line, as the shell splits a line that uses
// single quotes only: words apart at blanks (spaces, tabs, line ends);
// within single quotes every character is the word's own, blanks and line
// ends too, and '' is an empty word. A word cannot hold a single quote.
// Raises std::invalid_argument for a quote left open.
std::vector<std::string> words(std::string_view line);

// `text` as one word of such a line: in single quotes. Raises
// std::invalid_argument for a text that holds a single quote.
std::string quoted_word(std::string_view text);

struct RunOptions {
  // Standard input from this file, /dev/null when empty; standard output to
  // this file (a file size limit holds for it), into Outcome::out when
  // empty. Relative to the folder the program runs in.
  std::filesystem::path input = {};
  std::filesystem::path output = {};
  // The largest file the program may write, in bytes, as `ulimit -f` sets it.
  std::optional<std::uint64_t> file_size_limit = {};
  // Variables set for the program beside those of the tests' environment.
  std::vector<std::pair<std::string, std::string>> environment = {};
};

struct Outcome {
  int status = -1;  // the exit status, or -1 when a signal ended the program
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string out;  // standard output, unless it went to a file
  std::string err;
};

// A run of the program that has started and not yet been waited for. The
// run that is left unfinished is killed and waited for when it goes, so
// that no test leaves a program behind.
class RunningProgram {
 public:
  RunningProgram(pid_t pid, int out, int err) : pid_(pid), out_(out), err_(err) {}
  ~RunningProgram();
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram& operator=(RunningProgram&& other) noexcept;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Sends `signal` to the program.
  void stop(int signal) const;
  // Reads what the program writes until it ends, and its status. Once only.
  Outcome finish();

 private:
  pid_t pid_ = -1;
  int out_ = -1;  // the reading ends of its standard output and error, -1 for none
  int err_ = -1;
};

// Starts davrinex-export in `folder` with `args` (words, as above) and
// XDG_CONFIG_HOME at `folder`/config; a program that cannot be started
// ends with status 127.
RunningProgram start_program(const std::filesystem::path& folder, std::string_view args,
                             const RunOptions& options = {});
// The same, run to its end.
Outcome run_program(const std::filesystem::path& folder, std::string_view args,
                    const RunOptions& options = {});

// A test of the program in a scratch folder of its own (dir_), whose
// settings store is dir_/config: a test writes a store there, as
// dir_/config/davrinex/registry.reg, for the program to read.
class ProgramTest : public ::testing::Test {
 protected:
  Outcome run(std::string_view args, const RunOptions& options = {}) const {
    return run_program(dir_, args, options);
  }
  RunningProgram start(std::string_view args, const RunOptions& options = {}) const {
    return start_program(dir_, args, options);
  }

  const ScratchFolder scratch_{"export-program"};
  const std::filesystem::path& dir_ = scratch_.path();
};

}  // namespace davrinex::exporter::testing
