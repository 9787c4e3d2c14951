// The trail of the sticks style: where the sticks were over the last
// moments before a frame, and how far each of those moments has faded. The
// trail is sampled at the frames' own moments, so it moves with the frames;
// it begins no earlier than the log and leaves out the moments that fall in
// a gap of the log's records, where the log tells nothing of the sticks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "export/core/options.h"
#include "export/log/log_plan.h"
#include "export/log/track.h"

namespace davrinex::exporter {

struct TrailPoint {
  StickSample values;
  double fade = 1;      // 1 at the frame's own moment, falling to 0 at the trail's length
  bool breaks = false;  // the trail is cut between the point before and this one
  friend bool operator==(const TrailPoint&, const TrailPoint&) = default;
};

// A record that lasts longer than this many periods until the next opens a
// gap (its time and the next record's are in the log, the time between is
// not).
inline constexpr double kGapPeriods = 2.5;

// The trail of `frame`, oldest point first, ending with the frame's own
// moment (fade 1); empty when `seconds` is not above 0. Points whose fade
// would reach 0 are left out.
std::vector<TrailPoint> trail_points(const Job& job, std::int64_t frame, double seconds);

// The same for frames at moments of their own (a video's, in milliseconds
// of the log, oldest first, the last the frame's own): the trail of the
// last of `moments`.
std::vector<TrailPoint> trail_at(const LogTrack& track, std::span<const double> moments,
                                 double seconds);

}  // namespace davrinex::exporter
