// Writing output files so that no half-written file ever stands under its
// final name: the bytes go to a temporary name beside it, which is moved to
// the final name once complete. Without Overwrite::yes an existing file is
// never replaced, even one that appears while the output is being made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace davrinex::exporter {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Overwrite { no, yes };

// The temporary name a file is made under: beside it, hidden where names
// starting with a dot are.
std::filesystem::path temporary_name(const std::filesystem::path& final_name);

// Raises OutputError: "NAME exists (--force replaces it)" or the system's reason.
void publish_file(const std::filesystem::path& temporary, const std::filesystem::path& final_name,
                  Overwrite overwrite);

// Writes the bytes under a temporary name and publishes them.
void write_file(const std::filesystem::path& final_name, std::span<const std::uint8_t> bytes,
                Overwrite overwrite);

// Gives `final_name` the file `existing` as a second name (a hard link),
// under the same rules as publish_file; false where the file system keeps
// no such names (nothing is made then). Raises OutputError.
bool link_file(const std::filesystem::path& existing, const std::filesystem::path& final_name,
               Overwrite overwrite);

// The error for an output that exists and may not be replaced.
OutputError exists_error(const std::filesystem::path& name);

}  // namespace davrinex::exporter
