#include "export/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

std::string system_reason(const fs::path& name, int error) {
  return name.string() + ": " + std::strerror(error);
}

}  // namespace

fs::path temporary_name(const fs::path& final_name) {
  std::string name = final_name.filename().string();
  name.insert(name.begin(), '.');
  name.append(".part");
  return final_name.parent_path() / name;
}

OutputError exists_error(const fs::path& name) {
  return OutputError(name.string() + " exists (--force replaces it)");
}

void publish_file(const fs::path& temporary, const fs::path& final_name, Overwrite overwrite) {
  std::error_code error;
  if (overwrite == Overwrite::yes) {
    fs::rename(temporary, final_name, error);
    if (error) {
      fs::remove(temporary);
      throw OutputError(final_name.string() + ": " + error.message());
    }
    return;
  }
#ifndef _WIN32
  // A hard link fails when the name exists, so nothing is replaced even in
  // a race; file systems without links fall back to test-then-rename.
  if (::link(temporary.c_str(), final_name.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return;
  }
  const int link_error = errno;
  if (link_error == EEXIST) {
    ::unlink(temporary.c_str());
    throw exists_error(final_name);
  }
  if (link_error != EPERM && link_error != EOPNOTSUPP && link_error != EXDEV) {
    ::unlink(temporary.c_str());
    throw OutputError(system_reason(final_name, link_error));
  }
#endif
  if (fs::exists(final_name, error)) {
    fs::remove(temporary, error);
    throw exists_error(final_name);
  }
  fs::rename(temporary, final_name, error);
  if (error) {
    fs::remove(temporary);
    throw OutputError(final_name.string() + ": " + error.message());
  }
}

void write_file(const fs::path& final_name, std::span<const std::uint8_t> bytes,
                Overwrite overwrite) {
  const fs::path temporary = temporary_name(final_name);
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) {
    throw OutputError(system_reason(final_name, errno));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw OutputError(system_reason(final_name, written ? errno : write_error));
  }
  publish_file(temporary, final_name, overwrite);
}

}  // namespace davrinex::exporter
