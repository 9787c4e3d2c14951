/*
 * Turns the creation times written in a video's tags into moments in UTC and settles on one of
 * them. clock_readings looks up the keys and sends each value it finds through
 * parse_creation_time. choose_video_clock takes the front of the list it is given, so the order in
 * which readings are pushed is the order of preference. local_stamp_in_utc stands apart and
 * rereads a stamp as local time.
 */
#include "export/sync/clock/video_clock.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "stick_log/record_times.h"

namespace davrinex::exporter {
namespace {

// Empty text counts as no digits, so a missing field fails here. The cast keeps std::isdigit
// defined for bytes above 127, where char may be negative.
bool digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

int number(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<UtcMs> parse_creation_time(const std::string& text) {
  // YYYY-MM-DD, T or a space, hh:mm:ss, then a fraction and a zone.
  const std::string_view t = text;
  // The length is tested first, as the fixed indexes here rely on 19 characters.
  if (t.size() < 19 || (t[10] != 'T' && t[10] != ' ') || t[13] != ':' || t[16] != ':' ||
      !digits(t.substr(11, 2)) || !digits(t.substr(14, 2)) || !digits(t.substr(17, 2))) {
    return std::nullopt;
  }
  const std::optional<std::int32_t> day = parse_date(t.substr(0, 10));
  const int h = number(t.substr(11, 2));
  const int m = number(t.substr(14, 2));
  const int s = number(t.substr(17, 2));
  // A leap second passes: 23:59:60 comes out as 00:00:00 of the next day.
  if (!day || h > 23 || m > 59 || s > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  std::int64_t ms = 0;
  if (at < t.size() && t[at] == '.') {
    std::size_t end = at + 1;
    while (end < t.size() && std::isdigit(static_cast<unsigned char>(t[end])) != 0) {
      ++end;
    }
    const std::string_view fraction = t.substr(at + 1, end - at - 1);
    if (fraction.empty()) {
      return std::nullopt;
    }
    // Cut, not rounded, to milliseconds: 5 is padded to 500, and 123456 becomes 123.
    const std::string first3 = (std::string(fraction) + "00").substr(0, 3);
    ms = number(first3);
    at = end;
  }
  std::int64_t zone_minutes = 0;
  const std::string_view zone = t.substr(at);
  if (zone == "Z" || zone.empty()) {
    zone_minutes = 0;
  } else if (zone.size() >= 3 && (zone[0] == '+' || zone[0] == '-') && digits(zone.substr(1, 2))) {
    const std::string_view rest = zone.substr(3);
    std::string_view minutes;
    if (rest.size() == 3 && rest[0] == ':') {
      minutes = rest.substr(1);
    } else if (rest.size() == 2) {
      minutes = rest;
    } else if (!rest.empty()) {
      return std::nullopt;
    }
    if (!minutes.empty() && !digits(minutes)) {
      return std::nullopt;
    }
    // The sign covers the minutes too: -03:30 is -210.
    zone_minutes = (zone[0] == '-' ? -1 : 1) *
                   (number(zone.substr(1, 2)) * 60 + (minutes.empty() ? 0 : number(minutes)));
  } else {
    return std::nullopt;
  }
  // The zone is taken away to reach UTC: 10:15 at +02:00 is 08:15.
  return std::int64_t{*day} * kDayMs + ((h * 60 + m) * 60 + s) * std::int64_t{1000} + ms -
         zone_minutes * 60'000;
}

std::vector<ClockReading> clock_readings(const VideoTags& tags) {
  std::vector<ClockReading> readings;
  const auto add = [&](const Tags& from, const std::string& key, const std::string& source) {
    for (const auto& [name, value] : from) {
      // The first entry with the key decides, even when its value does not parse.
      if (name == key) {
        if (const std::optional<UtcMs> moment = parse_creation_time(value)) {
          readings.push_back({source, *moment});
        }
        return;
      }
    }
  };
  add(tags.file, "com.apple.quicktime.creationdate", "QuickTime creation date");
  add(tags.file, "creation_time", "movie header");
  for (std::size_t s = 0; s < tags.streams.size(); ++s) {
    add(tags.streams[s], "creation_time", "track " + std::to_string(s + 1) + " header");
  }
  return readings;
}

VideoClock choose_video_clock(std::vector<ClockReading> readings) {
  VideoClock clock;
  clock.readings = std::move(readings);
  if (clock.readings.empty()) {
    return clock;
  }
  const ClockReading& taken = clock.readings.front();
  clock.created = taken.moment;
  clock.source = taken.source;
  for (const ClockReading& other : clock.readings) {
    // Each reading is held against the first only, so readings at 0, 900 and -900 ms raise no
    // warning.
    if (std::llabs(other.moment - taken.moment) > 1000) {
      clock.warnings.push_back("the " + other.source + " says " + utc_text(other.moment) +
                               ", the " + taken.source + " " + utc_text(taken.moment) +
                               ": taking the " + taken.source);
    }
  }
  return clock;
}

UtcMs local_stamp_in_utc(UtcMs stamped, const LogZone& zone) {
  // The day and time of day the stamp writes, whatever the sign of it.
  const std::int64_t day = stamped >= 0 ? stamped / kDayMs : -((-stamped + kDayMs - 1) / kDayMs);
  // The day is rounded down, so the time of day never turns negative: a stamp of -1 is day -1 at
  // kDayMs - 1.
  return local_to_utc(zone, static_cast<std::int32_t>(day), stamped - day * kDayMs);
}

}  // namespace davrinex::exporter
