#include "export/look/trail.h"

#include <algorithm>

namespace davrinex::exporter {
namespace {

// The moment lies between two records that are further apart than a gap.
bool in_gap(const Timeline& timeline, double ms) {
  const RecordPosition at = timeline.position_at(ms);
  if (at.record + 1 >= timeline.records()) {
    return false;
  }
  const auto span =
      static_cast<double>(timeline.record_ms(at.record + 1) - timeline.record_ms(at.record));
  return span > kGapPeriods * timeline.period_ms() && at.fraction > 0;
}

// The trail back from the moment `moment_back(0)` (the frame's own) over
// the earlier moments `moment_back(1)`, `moment_back(2)` ..., at most
// `count` of them, oldest point first: the one walk back that a job's
// frames and a video's frames share.
template <typename MomentBack>
std::vector<TrailPoint> trail_back(const LogTrack& track, std::size_t count, double seconds,
                                   MomentBack moment_back) {
  std::vector<TrailPoint> points;
  if (!(seconds > 0) || count == 0) {
    return points;
  }
  const double now = moment_back(0);
  const double length = seconds * 1000;
  bool cut = false;
  for (std::size_t back = 0; back < count; ++back) {
    const double ms = moment_back(back);
    const double fade = 1 - (now - ms) / length;
    if (fade <= 0 || ms < 0) {
      break;
    }
    if (back != 0 && in_gap(track.timeline, ms)) {
      cut = true;
      continue;
    }
    TrailPoint point{track.at(ms), fade, false};
    if (cut && !points.empty()) {
      points.back().breaks = true;  // the newer point of the cut, after the reversal
    }
    cut = false;
    points.push_back(point);
  }
  std::reverse(points.begin(), points.end());
  return points;
}

}  // namespace

std::vector<TrailPoint> trail_points(const Job& job, std::int64_t frame, double seconds) {
  // At most this many frames back, so that a long trail at a high rate
  // stays cheap to draw.
  constexpr std::size_t kMostPoints = 600;
  return trail_back(job.track, kMostPoints, seconds, [&](std::size_t back) {
    return job.clock.frame_ms(frame - static_cast<std::int64_t>(back));
  });
}

std::vector<TrailPoint> trail_at(const LogTrack& track, std::span<const double> moments,
                                 double seconds) {
  return trail_back(track, moments.size(), seconds,
                    [&](std::size_t back) { return moments[moments.size() - 1 - back]; });
}

}  // namespace davrinex::exporter
