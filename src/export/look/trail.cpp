#include "export/look/trail.h"

#include <algorithm>

#include "export/log/sampling.h"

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

}  // namespace

std::vector<TrailPoint> trail_points(const Job& job, std::int64_t frame, double seconds) {
  std::vector<TrailPoint> points;
  if (!(seconds > 0)) {
    return points;
  }
  // At most this many frames back, so that a long trail at a high rate
  // stays cheap to draw.
  constexpr std::int64_t kMostPoints = 600;
  const double now = job.clock.frame_ms(frame);
  const double length = seconds * 1000;
  bool cut = false;
  for (std::int64_t k = frame; frame - k < kMostPoints; --k) {
    const double ms = job.clock.frame_ms(k);
    const double fade = 1 - (now - ms) / length;
    if (fade <= 0 || ms < 0) {
      break;
    }
    if (k != frame && in_gap(job.timeline, ms)) {
      cut = true;
      continue;
    }
    TrailPoint point{sample_at(job.records, job.timeline.position_at(ms), job.interpolation), fade,
                     false};
    if (cut && !points.empty()) {
      points.back().breaks = true;  // the newer point of the cut, after the reversal
    }
    cut = false;
    points.push_back(point);
  }
  std::reverse(points.begin(), points.end());
  return points;
}

std::vector<TrailPoint> trail_at(std::span<const StickPositions> records, const Timeline& timeline,
                                 Interpolation interpolation, std::span<const double> moments,
                                 double seconds) {
  std::vector<TrailPoint> points;
  if (!(seconds > 0) || moments.empty()) {
    return points;
  }
  const double now = moments.back();
  const double length = seconds * 1000;
  bool cut = false;
  for (std::size_t i = moments.size(); i-- > 0;) {
    const double ms = moments[i];
    const double fade = 1 - (now - ms) / length;
    if (fade <= 0 || ms < 0) {
      break;
    }
    if (i + 1 != moments.size() && in_gap(timeline, ms)) {
      cut = true;
      continue;
    }
    TrailPoint point{sample_at(records, timeline.position_at(ms), interpolation), fade, false};
    if (cut && !points.empty()) {
      points.back().breaks = true;
    }
    cut = false;
    points.push_back(point);
  }
  std::reverse(points.begin(), points.end());
  return points;
}

}  // namespace davrinex::exporter
