// Where a moment of the output falls in a log: which record is in force then
// and how far the moment lies towards the next record. Records lie either at
// equal steps of the log's period or at times of their own (the time stamps
// a log carries); everything that asks a timeline for positions is the same
// for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "export/core/options.h"

namespace davrinex::exporter {

struct RecordPosition {
  std::size_t record = 0;  // the record in force
  double fraction = 0;     // 0 at the record's own time, towards 1 at the next record's
  friend bool operator==(const RecordPosition&, const RecordPosition&) = default;
};

class Timeline {
 public:
  // `records` records (at least 1), record r at r x period_ms milliseconds.
  static Timeline uniform(std::size_t records, std::uint32_t period_ms);
  // Record r at offsets_ms[r] milliseconds (never decreasing, the first at
  // 0; at least one record); the last record is in force for period_ms.
  static Timeline at_times(std::vector<std::int64_t> offsets_ms, std::uint32_t period_ms);

  std::size_t records() const { return records_; }
  // The end of the log: the last record is in force for one period.
  std::int64_t end_ms() const;
  // Times before 0 give record 0; times past the last record give the last
  // record with fraction 0, as there is nothing to move towards. Of records
  // that share a time the last is in force.
  RecordPosition position_at(double ms) const;
  // The time of record r (below records()), and the period.
  std::int64_t record_ms(std::size_t record) const;
  std::uint32_t period_ms() const { return period_ms_; }

 private:
  Timeline(std::size_t records, std::uint32_t period_ms, std::vector<std::int64_t> offsets_ms)
      : records_(records), period_ms_(period_ms), offsets_ms_(std::move(offsets_ms)) {}

  std::size_t records_;
  std::uint32_t period_ms_;
  std::vector<std::int64_t> offsets_ms_;  // empty: records at equal steps
};

// The frames of an output: frame k shows the moment from_ms + k x 1000 / fps,
// for every such moment before to_ms, with the rate an exact fraction.
struct FrameClock {
  std::int64_t from_ms = 0;
  std::int64_t to_ms = 0;
  FrameRate fps;

  std::int64_t frame_count() const;
  // Exact whenever the moment is a whole number of milliseconds.
  double frame_ms(std::int64_t frame) const;
};

}  // namespace davrinex::exporter
