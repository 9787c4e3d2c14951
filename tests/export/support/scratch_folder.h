// A folder of a test's own for what it makes, under the system's temporary
// folder: made empty, and removed with everything in it when the value
// goes, whether the test passed or not.
#pragma once

#include <filesystem>
#include <string_view>

namespace davrinex::exporter::testing {

// Its name holds `purpose` and this process's id, as other runs of the
// tests may be at work at the same time.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view purpose);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace davrinex::exporter::testing
