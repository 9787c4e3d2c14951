#include "export/log/timeline.h"

#include <algorithm>
#include <cmath>

namespace davrinex::exporter {

Timeline Timeline::uniform(std::size_t records, std::uint32_t period_ms) {
  return Timeline(std::max<std::size_t>(records, 1), std::max<std::uint32_t>(period_ms, 1), {});
}

Timeline Timeline::at_times(std::vector<std::int64_t> offsets_ms, std::uint32_t period_ms) {
  if (offsets_ms.empty()) {
    offsets_ms.push_back(0);
  }
  const std::size_t records = offsets_ms.size();
  return Timeline(records, std::max<std::uint32_t>(period_ms, 1), std::move(offsets_ms));
}

std::int64_t Timeline::end_ms() const {
  if (!offsets_ms_.empty()) {
    return offsets_ms_.back() + static_cast<std::int64_t>(period_ms_);
  }
  return static_cast<std::int64_t>(records_) * static_cast<std::int64_t>(period_ms_);
}

RecordPosition Timeline::position_at(double ms) const {
  if (!(ms > 0)) {
    return {0, 0};
  }
  if (!offsets_ms_.empty()) {
    // The last record whose time is not after the moment.
    const auto after = std::upper_bound(
        offsets_ms_.begin(), offsets_ms_.end(), ms,
        [](double moment, std::int64_t offset) { return moment < static_cast<double>(offset); });
    if (after == offsets_ms_.begin()) {
      return {0, 0};
    }
    const auto record = static_cast<std::size_t>(after - offsets_ms_.begin()) - 1;
    if (after == offsets_ms_.end()) {
      return {records_ - 1, 0};
    }
    const auto here = static_cast<double>(offsets_ms_[record]);
    const auto next = static_cast<double>(*after);
    return {record, (ms - here) / (next - here)};
  }
  const double steps = ms / static_cast<double>(period_ms_);
  const double whole = std::floor(steps);
  if (whole >= static_cast<double>(records_ - 1)) {
    return {records_ - 1, 0};
  }
  return {static_cast<std::size_t>(whole), steps - whole};
}

std::int64_t Timeline::record_ms(std::size_t record) const {
  if (!offsets_ms_.empty()) {
    return offsets_ms_[std::min(record, offsets_ms_.size() - 1)];
  }
  return static_cast<std::int64_t>(record) * static_cast<std::int64_t>(period_ms_);
}

std::int64_t FrameClock::frame_count() const {
  if (to_ms <= from_ms || fps.num <= 0 || fps.den <= 0) {
    return 0;
  }
  // The frames k with k x 1000 x den / num < to - from, counted without
  // rounding.
  const std::int64_t span = (to_ms - from_ms) * fps.num;
  const std::int64_t step = 1000 * fps.den;
  return (span + step - 1) / step;
}

double FrameClock::frame_ms(std::int64_t frame) const {
  // One division of exact integers: a moment on a whole millisecond comes
  // out exact, so a frame on a record boundary finds that record.
  return static_cast<double>(from_ms * fps.num + frame * 1000 * fps.den) /
         static_cast<double>(fps.num);
}

}  // namespace davrinex::exporter
