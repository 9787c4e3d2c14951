// The operating system's part in writing output files: giving a finished
// file its final name without replacing a file of that name, even one that
// appears meanwhile; and the standard streams the exporter writes to.
#pragma once

#include <filesystem>

namespace davrinex::platform {

struct NewName {
  enum class Outcome {
    moved,        // `from` now stands under the new name, and only there
    name_taken,   // a file of the new name exists: nothing was moved
    unsupported,  // no such move here: the caller tests for the name and renames
    failed,       // nothing was moved, for the system's reason `error`
  };
  Outcome outcome = Outcome::failed;
  int error = 0;  // the system's errno, for failed
};

// Moves `from` to `to` only when nothing stands under `to`: on POSIX through
// a hard link, which fails when the name exists; file systems without links
// and Windows give unsupported.
NewName move_to_new_name(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether standard error goes to a terminal (on Windows, a console).
bool stderr_is_terminal();

// Makes standard output carry bytes: no line end translation (Windows), and
// a reader that closed its end of a pipe makes writes fail instead of
// ending the process (POSIX).
void use_stdout_for_bytes();

}  // namespace davrinex::platform
