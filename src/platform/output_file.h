// The operating system's part in writing output files: making a file only
// where no file stands, giving a finished file its final name without
// replacing a file of that name, even one that appears meanwhile; and the
// standard streams the exporter writes to.
#pragma once

#include <cstdio>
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

// A file made by create_new_file: open for writing bytes, or nullptr and
// the system's errno (EEXIST when something stands under the name).
struct NewFile {
  std::FILE* file = nullptr;
  int error = 0;
};

// Makes `path` as a new, empty file, only where nothing stands under it, not
// even a link to nothing: O_EXCL on POSIX, _O_EXCL on Windows. The caller
// closes the file.
NewFile create_new_file(const std::filesystem::path& path);

// Whether standard error goes to a terminal (on Windows, a console).
bool stderr_is_terminal();

// Makes standard output carry bytes: no line end translation (Windows), and
// a reader that closed its end of a pipe makes writes fail instead of
// ending the process (POSIX).
void use_stdout_for_bytes();

// Makes a write beyond the process's file size limit (ulimit -f) fail with
// EFBIG instead of ending the process (POSIX); nothing on Windows, which
// has no such limit.
void let_file_size_limit_fail_writes();

}  // namespace davrinex::platform
