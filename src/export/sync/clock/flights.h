// A log's records on the radio's clock, divided into flights: the radio
// appends each flight to the same file, so a jump of the clock forward by
// more than the gap (or back) begins another flight; midnight passing
// within a flight does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/sync/clock/log_clock.h"
#include "stick_log/record_times.h"

namespace davrinex::exporter {

inline constexpr std::int64_t kFlightGapMs = 10'000;

// The records first to end - 1 of a log, and when the first and the last
// of them were recorded.
struct Flight {
  std::size_t first = 0;
  std::size_t end = 0;
  UtcMs start = 0;
  UtcMs last = 0;
  friend bool operator==(const Flight&, const Flight&) = default;
};

// What the radio's clock says of each record.
struct LogClockInput {
  std::vector<std::optional<std::int32_t>> dates;  // the Date column's days, if any
  TimeStamps times;                                // the Time column's
  std::optional<NameAnchor> anchor;                // the file name's, for logs without dates
};

// A log whose records carry no usable clock.
struct NoLogClock {
  std::string reason;
};

// The flights of a log, in the order recorded; records without a time (or
// without a date, where the log has dates) belong to the flight around
// them. Without a Date column the file name's anchor is the first timed
// record's moment and the Time column counts on from it.
struct FlightsOrNot {
  std::vector<Flight> flights;
  std::optional<NoLogClock> none;
};
FlightsOrNot split_flights(const LogClockInput& log, const LogZone& zone, std::int64_t gap_ms);

// The flight's name in messages: the log's for the first, NAME#2 on.
std::string flight_name(const std::string& log_name, std::size_t index);

}  // namespace davrinex::exporter
