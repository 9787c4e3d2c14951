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

#include "export/export_run.h"
#include "export/onto_overlay.h"
#include "export/progress.h"
#include "export/video_clock.h"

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

// What the synced runs share: an error, a log's notes, and the log
// composited onto its video with the settings' time map, told as it goes;
// the status (kExitInterrupted when stopped).
void tell_error(std::ostream& err, const std::string& name, const std::string& message);
void tell_notes(const Options& options, std::ostream& err, const std::string& input,
                const std::vector<Note>& notes);
int composite_synced(const Options& options, RunEnvironment& env, Progress& progress,
                     const OntoSettings& settings, const LogTrack& track,
                     const std::filesystem::path& output, const std::string& label);

}  // namespace davrinex::exporter
