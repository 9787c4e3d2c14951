// Output files on Windows: the C runtime's exclusive open, console test
// and binary mode. The final name is given by the caller's test and rename.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/output_file.h"

namespace davrinex::platform {

NewName move_to_new_name(const std::filesystem::path&, const std::filesystem::path&) {
  return {NewName::Outcome::unsupported, 0};
}

NewFile create_new_file(const std::filesystem::path& path) {
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    return {nullptr, errno};
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    _close(fd);
    _wunlink(path.c_str());
    return {nullptr, error};
  }
  return {file, 0};
}

bool stderr_is_terminal() {
  return _isatty(_fileno(stderr)) != 0;
}

void use_stdout_for_bytes() {
  _setmode(_fileno(stdout), _O_BINARY);
}

void let_file_size_limit_fail_writes() {}

}  // namespace davrinex::platform
