// Output files on Windows: the C runtime's console test and binary mode.
// The final name is given by the caller's test and rename.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/output_file.h"

namespace davrinex::platform {

NewName move_to_new_name(const std::filesystem::path&, const std::filesystem::path&) {
  return {NewName::Outcome::unsupported, 0};
}

bool stderr_is_terminal() {
  return _isatty(_fileno(stderr)) != 0;
}

void use_stdout_for_bytes() {
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace davrinex::platform
