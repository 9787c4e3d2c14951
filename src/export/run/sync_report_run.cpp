/*
 * Draws a motion match as a PNG, together with a few overlaid frames of the video. The evidence
 * comes from the match, but the stills use the map passed in, which can differ from the match's
 * own. Missing stills only cost the picture its frames, while a failure to encode or write it
 * becomes the returned status.
 */
#include "export/run/sync_report_run.h"

#include <algorithm>

#include "export/composite/report_stills.h"
#include "export/core/errors.h"
#include "export/core/output_file.h"
#include "export/look/look.h"
#include "export/look/sync_report.h"
#include "export/output/png_image.h"
#include "export/sync/motion/motion_evidence.h"

namespace davrinex::exporter {

namespace fs = std::filesystem;

fs::path report_file(const std::string& report, const std::string& video, ReportVideos videos) {
  if (videos == ReportVideos::one) {
    return report;
  }
  // The report's folder and extension are kept, and only the stem of the video's name is added.
  const fs::path file(report);
  return file.parent_path() /
         (file.stem().string() + "-" + fs::path(video).stem().string() + file.extension().string());
}

std::vector<double> still_moments(double video_s, double log_s, TimeMap map) {
  // The video's time at the log's start and end, clipped to the video.
  double from = 0;
  double to = video_s;
  // Log time is offset plus rate times video time, so video time is log time less the offset,
  // divided by the rate. A rate of 0 or below cannot be turned round this way and leaves the whole
  // video.
  if (map.rate > 0) {
    from = std::clamp(-map.offset_s / map.rate, 0.0, video_s);
    to = std::clamp((log_s - map.offset_s) / map.rate, 0.0, video_s);
  }
  // Without overlap both ends clamp to the same edge of the video.
  if (to <= from) {
    from = 0;
    to = video_s;
  }
  std::vector<double> moments;
  // For a 60 s video, a 100 s log, offset -20 s and rate 1, the covered part is 20 to 60 s and the
  // stills fall at 25, 35, 45 and 55 s.
  for (const double eighths : {1.0, 3.0, 5.0, 7.0}) {
    moments.push_back(from + (to - from) * eighths / 8);
  }
  return moments;
}

int write_sync_report(const Options& options, RunEnvironment& env, const MotionMatch& match,
                      const LogTrack& track, const std::string& video, const std::string& log,
                      TimeMap map, const std::string& verdict, const fs::path& file) {
  const Teller tell(options.quiet, env);
  SyncEvidence evidence = motion_evidence(match.motion, match.sticks, match.sync, match.search);
  evidence.title =
      fs::path(video).filename().string() + " and " + fs::path(log).filename().string();
  evidence.verdict = verdict;
  OntoSettings onto = *options.onto;
  onto.video = video;
  onto.time_map = map;
  const double video_s = static_cast<double>(match.motion.frames.size()) * match.motion.frame_s;
  try {
    evidence.stills =
        overlaid_stills(onto, track, options.scale, look_of(options), env.picture,
                        still_moments(video_s, track.timeline.end_ms() / 1000.0, map));
  } catch (const VideoInputError& failure) {
    // The report is still written, without frames.
    tell.warning(video, std::string("no frames in the sync report: ") + failure.what());
  } catch (const OntoUsageError& failure) {
    tell.warning(video, std::string("no frames in the sync report: ") + failure.what());
  }
  const Overwrite overwrite = options.force ? Overwrite::yes : Overwrite::no;
  // Checked before drawing, so a taken name costs no drawing or encoding.
  if (overwrite == Overwrite::no && name_taken(file)) {
    tell.output_error(file.string(), exists_error(file));
    return kExitOutputFailed;
  }
  try {
    // Encoding comes first, so a picture that cannot be encoded leaves no new folder behind.
    const std::vector<std::uint8_t> png = encode_png(draw_sync_report(evidence), PngChannels::rgb);
    make_folder_of(file);
    write_file(file, png, overwrite);
  } catch (const OutputError& failure) {
    tell.output_error(file.string(), failure);
    return kExitOutputFailed;
  } catch (const std::runtime_error& failure) {
    tell.error(file.string(), failure.what());
    return kExitOutputFailed;
  }
  tell.note(file.string(), "the sync's evidence drawn for " + video);
  return kExitDone;
}

}  // namespace davrinex::exporter
