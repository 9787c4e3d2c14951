// What a sync report draws of a motion sync, worked out again from the
// measured motion, the sticks and the sync found on them, with
// motion_fit's public pieces only: the measured signals against the
// sticks' model at the chosen offset, rate and mode, the agreement over
// the offsets searched at a modest step with its best and next peaks, and
// the windows' offsets along the flight with the sync's line. It never
// changes the sync: a picture that disagreed with the numbers printed
// would be worse than none. Drawing it is sync_report's.
#pragma once

#include "export/core/sync_evidence.h"
#include "export/sync/motion/motion_fit.h"

namespace davrinex::exporter {

// The evidence of `sync`, found by fit_motion on `motion` and `sticks`
// over `search`; title, verdict and stills are left to the caller. Where
// the sync was refused before it fitted anything (too little measured,
// nothing moving), the series are those there are.
SyncEvidence motion_evidence(const CameraMotion& motion, const StickTrack& sticks,
                             const MotionSync& sync, SearchRange search);

// The pieces, for the tests.

// The agreement's step over a search this wide: a whole number of frames,
// at most about kMostCurvePoints points over the range (a peak is some
// 0.1 s wide: a step much coarser would miss its height). The chosen
// offset is a point of the curve besides, whatever the step.
inline constexpr std::size_t kMostCurvePoints = 4000;
std::size_t curve_step_frames(double range_s, double frame_s);

// The best other local maximum of `scores` at least `apart` indices from
// `best` (an end counts as one); none where there is none.
std::optional<std::size_t> next_peak(const std::vector<double>& scores, std::size_t best,
                                     std::size_t apart);

}  // namespace davrinex::exporter
