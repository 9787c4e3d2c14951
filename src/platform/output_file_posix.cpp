// Output files on POSIX systems: a hard link publishes a file without ever
// replacing one, as link() fails when the name exists.
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/output_file.h"

namespace davrinex::platform {

NewName move_to_new_name(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return {NewName::Outcome::moved, 0};
  }
  const int error = errno;
  if (error == EEXIST) {
    return {NewName::Outcome::name_taken, error};
  }
  if (error == EPERM || error == EOPNOTSUPP || error == EXDEV) {
    return {NewName::Outcome::unsupported, error};
  }
  return {NewName::Outcome::failed, error};
}

bool stderr_is_terminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

void use_stdout_for_bytes() {
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace davrinex::platform
