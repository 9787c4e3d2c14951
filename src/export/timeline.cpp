#include "export/timeline.h"

#include <algorithm>
#include <cmath>

namespace davrinex::exporter {

Timeline Timeline::uniform(std::size_t records, std::uint32_t period_ms) {
  return Timeline(std::max<std::size_t>(records, 1), std::max<std::uint32_t>(period_ms, 1));
}

std::int64_t Timeline::end_ms() const {
  return static_cast<std::int64_t>(records_) * static_cast<std::int64_t>(period_ms_);
}

RecordPosition Timeline::position_at(double ms) const {
  if (!(ms > 0)) {
    return {0, 0};
  }
  const double steps = ms / static_cast<double>(period_ms_);
  const double whole = std::floor(steps);
  if (whole >= static_cast<double>(records_ - 1)) {
    return {records_ - 1, 0};
  }
  return {static_cast<std::size_t>(whole), steps - whole};
}

std::int64_t FrameClock::frame_count() const {
  if (to_ms <= from_ms || fps <= 0) {
    return 0;
  }
  // The frames k with k x 1000 / fps < to - from, counted without rounding.
  const std::int64_t span = (to_ms - from_ms) * fps;
  return (span + 999) / 1000;
}

double FrameClock::frame_ms(std::int64_t frame) const {
  // One division of exact integers: a moment on a whole millisecond comes
  // out exact, so a frame on a record boundary finds that record.
  return static_cast<double>(from_ms * fps + frame * 1000) / static_cast<double>(fps);
}

}  // namespace davrinex::exporter
