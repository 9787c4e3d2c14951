#include "support/scratch_folder.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace davrinex::exporter::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view purpose) {
  // A number of its own for each folder of the process: a test may hold
  // several, and a folder of an earlier process of this id is stale.
  static std::atomic<int> made{0};
  path_ = fs::temp_directory_path() / ("davrinex-" + std::string(purpose) + "-" +
                                       std::to_string(::getpid()) + "-" + std::to_string(made++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace davrinex::exporter::testing
