// --onto by the clocks: the logs (files, or folders of .csv files) read and
// split into flights, the videos (a file or a folder) read for their
// creation times and lengths, each video paired with its flight and
// composited with the offset the clocks give; --print-sync prints the
// pairing instead. A video that cannot be synced is told with both spans
// and skipped (status 2); the others go on.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "export/core/options.h"
#include "export/run/environment.h"
#include "export/sync/clock/video_clock.h"

namespace davrinex::exporter {

// The video's tags and length, read with libavformat. Raises
// VideoInputError.
struct VideoFileClock {
  VideoTags tags;
  double duration_s = 0;
};
VideoFileClock read_video_clock(const std::string& path);

// The files a list of inputs names: each file as given, each folder's
// files of type `type` (".csv", or ".video" for the types of videos) sorted
// by name.
std::vector<std::string> expand_folders(const std::vector<std::string>& inputs,
                                        const std::string& type);

int run_synced(const Options& options, RunEnvironment& environment);

}  // namespace davrinex::exporter
