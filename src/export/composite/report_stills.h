// A few frames of a flight video for a sync report: decoded once more up to
// the last moment asked (the motion was measured on a pass of its own),
// each with the overlay drawn as the composite would draw it at the time
// map's offset, then shrunk and turned as the video is shown. Drawing the
// report is sync_report's.
#pragma once

#include <vector>

#include "export/core/options.h"
#include "export/core/sync_evidence.h"
#include "export/log/track.h"
#include "export/look/look.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

// Stills this wide at most, as shown: four of them fill a report's row.
inline constexpr int kStillWidth = 640;

// The first frame at or after each of `moments_s` (seconds after the
// video's first frame, in order), with the overlay of `log` at the moment
// `onto.time_map` gives it (none outside the log). Raises VideoInputError
// for a video that cannot be read and OntoUsageError for a placement out of
// reach.
std::vector<EvidenceStill> overlaid_stills(const OntoSettings& onto, const LogTrack& log, int scale,
                                           const Look& look, const Bitmap& picture,
                                           const std::vector<double>& moments_s);

}  // namespace davrinex::exporter
