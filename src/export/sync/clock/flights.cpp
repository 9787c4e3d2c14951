#include "export/sync/clock/flights.h"

#include <algorithm>

namespace davrinex::exporter {

namespace {

// The moment of a dated record, at `time` after its midnight, against the
// one before it: a radio that reads its date and its time apart may write
// the date of one side of midnight with the time of the other, a day off.
// Near midnight, when the day taken back leaves a step within the gap, the
// record goes on from the one before.
UtcMs over_midnight(UtcMs moment, std::int32_t time, UtcMs previous, std::int64_t gap_ms) {
  if (time > gap_ms && time < kDayMs - gap_ms) {
    return moment;
  }
  for (const std::int64_t day : {-std::int64_t{kDayMs}, std::int64_t{kDayMs}}) {
    const std::int64_t step = moment + day - previous;
    if (step >= 0 && step <= gap_ms && (moment - previous < 0 || moment - previous > gap_ms)) {
      return moment + day;
    }
  }
  return moment;
}

}  // namespace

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
      if (previous) {
        moment = over_midnight(moment, *time, *previous, gap_ms);
      }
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
    // A change of date alone is midnight passing within the flight: the
    // moments tell a new flight by their gap.
    const bool begins = !previous || moment - *previous > gap_ms || moment < *previous;
    if (begins) {
      flights.push_back({r, r + 1, moment, moment});
    } else {
      flights.back().end = r + 1;
      flights.back().last = moment;
    }
    previous = moment;
  }
  return {flights, std::nullopt};
}

std::string flight_name(const std::string& log_name, std::size_t index) {
  return index == 0 ? log_name : log_name + "#" + std::to_string(index + 1);
}

}  // namespace davrinex::exporter
