// Output files on POSIX systems: a hard link publishes a file without ever
// replacing one, as link() fails when the name exists.
#include <fcntl.h>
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

NewFile create_new_file(const std::filesystem::path& path) {
  // As fopen makes files: for everyone the umask lets read and write.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    return {nullptr, errno};
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return {nullptr, error};
  }
  return {file, 0};
}

bool stderr_is_terminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

void use_stdout_for_bytes() {
  std::signal(SIGPIPE, SIG_IGN);
}

void let_file_size_limit_fail_writes() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace davrinex::platform
