// The real radio logs of tests/export/data/radio_logs divided into flights
// by their own clocks: a flight ends where the next record's Date and Time
// lie more than the gap later, or earlier. The expected flights are counted
// here from the files' columns, not from the program.
#include <gtest/gtest.h>

#include <memory>

#include "export/sync/clock/flights.h"
#include "platform/input_file.h"
#include "radio_log_files.h"
#include "stick_log/load_log.h"
#include "stick_log/record_times.h"

namespace davrinex::exporter {
namespace {

std::size_t flights_in(const std::vector<std::int64_t>& moments, std::int64_t gap_ms) {
  std::size_t flights = moments.empty() ? 0 : 1;
  for (std::size_t r = 1; r < moments.size(); ++r) {
    const std::int64_t step = moments[r] - moments[r - 1];
    if (step > gap_ms || step < 0) {
      ++flights;
    }
  }
  return flights;
}

TEST(RadioLogFlights, EachLogSplitsWhereItsClockJumps) {
  const std::vector<std::filesystem::path> logs = radio_files::radio_log_files();
  ASSERT_EQ(logs.size(), 9u);
  for (const std::filesystem::path& file : logs) {
    const std::vector<std::int64_t> moments = radio_files::record_moments(file);
    const auto store = std::make_unique<LineStore>();
    const std::int32_t lines = Load_log(*platform::open_for_reading(file.string()), *store);
    ASSERT_EQ(static_cast<std::size_t>(lines) - 1, moments.size()) << file;
    const LogClockInput clock{read_dates(*store, moments.size()),
                              read_time_stamps(*store, moments.size()), std::nullopt};
    const FlightsOrNot split = split_flights(clock, *parse_log_zone("+00:00"), kFlightGapMs);
    ASSERT_FALSE(split.none) << file;
    EXPECT_EQ(split.flights.size(), flights_in(moments, kFlightGapMs)) << file;
    ASSERT_FALSE(split.flights.empty()) << file;
    EXPECT_EQ(split.flights.front().first, 0u) << file;
    EXPECT_EQ(split.flights.back().end, moments.size()) << file;
  }
}

}  // namespace
}  // namespace davrinex::exporter
