// The tags of a video file, as its container gives them: plain names and
// values, for whoever reads a video's metadata (its creation times).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace davrinex::exporter {

// The tags of a video file: the file's and each stream's, as name and value.
using Tags = std::vector<std::pair<std::string, std::string>>;
struct VideoTags {
  Tags file;
  std::vector<Tags> streams;
};

}  // namespace davrinex::exporter
