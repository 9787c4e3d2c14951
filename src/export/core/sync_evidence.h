// What a sync report shows of one video, as plain values: the motion
// measured in the picture against the sticks' model, the agreement over
// the offsets searched with its peaks, the windows' offsets with the drift
// line through them, and a few frames with the overlay. The numbers are
// found by the sync (motion_evidence), the frames by the run, the picture
// drawn by sync_report; none of them is worked out here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/core/frame.h"

namespace davrinex::exporter {

// One axis along the video's time: what the picture did and what the
// sticks say it should have, each scaled to a unit root mean square (the
// craft's gains are not known) and the model's sign turned to agree.
struct EvidenceAxis {
  std::string name;  // "roll", "nick" or "yaw"
  std::vector<double> video_s;
  std::vector<double> measured;  // NaN where the frame could not be measured
  std::vector<double> model;
};

// A peak of the agreement: the offset (the log's time at the video's first
// frame) and the agreement there, 0..1.
struct EvidencePeak {
  double offset_s = 0;
  double score = 0;
};

// A frame of the video with the overlay drawn at the chosen offset.
struct EvidenceStill {
  double video_s = 0;
  double log_s = 0;
  RgbaFrame picture;
};

struct SyncEvidence {
  std::string title;    // the video and the log
  std::string verdict;  // the sync's own line: its offset, drift, confidence, or why it refused

  // The measured motion and the sticks' model at the chosen offset.
  std::vector<EvidenceAxis> axes;

  // The agreement against the offset over the range searched.
  std::vector<double> offsets_s;
  std::vector<double> scores;
  std::optional<EvidencePeak> chosen;  // the sync's offset, at the curve's height there
  std::optional<EvidencePeak> next;    // the best other peak, far enough from the chosen
  double confidence = 0;               // the sync's
  double threshold = 0;                // the least confidence a sync is made at

  // The drift: each window's offset (the log's time less the video's, in
  // seconds) at its centre on the video's time, and the line the sync
  // uses, log = line_offset_s + line_rate x video.
  std::vector<double> window_video_s;
  std::vector<double> window_offset_s;
  double line_offset_s = 0;
  double line_rate = 1;

  std::vector<EvidenceStill> stills;  // up to four
};

}  // namespace davrinex::exporter
