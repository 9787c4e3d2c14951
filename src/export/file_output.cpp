#include "export/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/output_file.h"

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
  // Nothing is replaced even in a race where the system can promise it;
  // elsewhere the name is tested, then taken.
  const platform::NewName moved = platform::move_to_new_name(temporary, final_name);
  switch (moved.outcome) {
    case platform::NewName::Outcome::moved:
      return;
    case platform::NewName::Outcome::name_taken:
      fs::remove(temporary, error);
      throw exists_error(final_name);
    case platform::NewName::Outcome::failed:
      fs::remove(temporary, error);
      throw OutputError(system_reason(final_name, moved.error));
    case platform::NewName::Outcome::unsupported:
      break;
  }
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
