// --sync-report: the picture of a motion sync's evidence for a video,
// drawn from the match the sync made (its motion is not measured again),
// with four of the video's frames and the overlay at the offset used, and
// written as a PNG. The numbers are motion_evidence's, the drawing
// sync_report's; this ties them to the files.
#pragma once

#include <filesystem>
#include <string>

#include "export/core/options.h"
#include "export/core/time_map.h"
#include "export/log/track.h"
#include "export/run/environment.h"
#include "export/run/motion_run.h"
#include "export/run/teller.h"

namespace davrinex::exporter {

// Whether the run pairs one video or a folder of them.
enum class ReportVideos { one, several };

// Where a video's report goes: `report` itself for the only video, else
// beside it with the video's name added: report.png and flight 3.mp4 give
// report-flight 3.png.
std::filesystem::path report_file(const std::string& report, const std::string& video,
                                  ReportVideos videos);

// The four moments the stills are taken at: an eighth, three, five and
// seven eighths into the part of a `video_s` video that the log covers at
// `map` (the whole video where it covers none).
std::vector<double> still_moments(double video_s, double log_s, TimeMap map);

// Draws the evidence of `match` for the video, its stills at `map` (the
// offset used, which may be the clocks' where the motion was refused),
// and writes it as `file`, telling where; an error is told and comes back
// as the run's status (kExitDone when written).
int write_sync_report(const Options& options, RunEnvironment& env, const MotionMatch& match,
                      const LogTrack& track, const std::string& video, const std::string& log,
                      TimeMap map, const std::string& verdict, const std::filesystem::path& file);

}  // namespace davrinex::exporter
