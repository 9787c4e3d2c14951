#include "export/sync/clock/flights.h"

#include <algorithm>

namespace davrinex::exporter {

FlightsOrNot split_flights(const LogClockInput& log, const LogZone& zone, std::int64_t gap_ms) {
  const bool dated =
      std::any_of(log.dates.begin(), log.dates.end(),
                  [](const std::optional<std::int32_t>& d) { return d.has_value(); });
  const bool timed =
      std::any_of(log.times.begin(), log.times.end(),
                  [](const std::optional<std::int32_t>& t) { return t.has_value(); });
  if (!timed) {
    return {{}, NoLogClock{"no Time column with times of day"}};
  }
  if (!dated && !log.anchor) {
    return {{},
            NoLogClock{"no Date column, and no date and time in its name "
                       "(MODEL-YYYY-MM-DD-HHMMSS.csv)"}};
  }
  std::vector<Flight> flights;
  std::optional<UtcMs> previous;
  std::optional<std::int32_t> previous_day;
  // Without dates: the anchor's moment for the first time, counted on over
  // midnight from there.
  std::optional<std::int32_t> first_time;
  std::int64_t counted = 0;
  std::optional<std::int32_t> last_time;
  for (std::size_t r = 0; r < log.times.size(); ++r) {
    const std::optional<std::int32_t> time = log.times[r];
    const std::optional<std::int32_t> day =
        dated ? (r < log.dates.size() ? log.dates[r] : std::nullopt) : std::nullopt;
    if (!time || (dated && !day)) {
      if (!flights.empty()) {
        flights.back().end = r + 1;
      }
      continue;
    }
    UtcMs moment = 0;
    if (dated) {
      moment = local_to_utc(zone, *day, *time);
    } else {
      if (!first_time) {
        first_time = time;
      } else {
        std::int64_t step = *time - *last_time;
        if (step < -kDayMs / 2) {
          step += kDayMs;  // over midnight
        }
        counted += step;
      }
      last_time = time;
      moment = local_to_utc(zone, log.anchor->day, log.anchor->ms) + counted;
    }
    const bool begins = !previous || moment - *previous > gap_ms || moment < *previous ||
                        (dated && day != previous_day);
    if (begins) {
      flights.push_back({r, r + 1, moment, moment});
    } else {
      flights.back().end = r + 1;
      flights.back().last = moment;
    }
    previous = moment;
    previous_day = day;
  }
  return {flights, std::nullopt};
}

std::string flight_name(const std::string& log_name, std::size_t index) {
  return index == 0 ? log_name : log_name + "#" + std::to_string(index + 1);
}

}  // namespace davrinex::exporter
