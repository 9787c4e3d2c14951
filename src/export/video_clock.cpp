#include "export/video_clock.h"

#include <date/date.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace davrinex::exporter {
namespace {

using std::chrono::milliseconds;

std::optional<UtcMs> parse_as(const std::string& text, const char* format) {
  std::istringstream in(text);
  date::sys_time<milliseconds> moment;
  in >> date::parse(format, moment);
  if (in.fail()) {
    return std::nullopt;
  }
  in.peek();
  if (!in.eof()) {
    return std::nullopt;  // something after the time
  }
  return moment.time_since_epoch().count();
}

}  // namespace

std::optional<UtcMs> parse_creation_time(const std::string& text) {
  std::string t = text;
  if (t.size() > 10 && t[10] == ' ') {
    t[10] = 'T';
  }
  // Microseconds are more than milliseconds take: cut to three digits.
  if (const std::size_t dot = t.find('.'); dot != std::string::npos) {
    std::size_t end = dot + 1;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') {
      ++end;
    }
    if (end - dot - 1 > 3) {
      t.erase(dot + 4, end - dot - 4);
    }
  }
  for (const char* format : {"%FT%TZ", "%FT%T%Ez", "%FT%T%z", "%FT%T"}) {
    if (const std::optional<UtcMs> moment = parse_as(t, format)) {
      return moment;
    }
  }
  return std::nullopt;
}

std::vector<ClockReading> clock_readings(const VideoTags& tags) {
  std::vector<ClockReading> readings;
  const auto add = [&](const Tags& from, const std::string& key, const std::string& source) {
    for (const auto& [name, value] : from) {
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
    if (std::llabs(other.moment - taken.moment) > 1000) {
      clock.warnings.push_back("the " + other.source + " says " + utc_text(other.moment) +
                               ", the " + taken.source + " " + utc_text(taken.moment) +
                               ": taking the " + taken.source);
    }
  }
  return clock;
}

}  // namespace davrinex::exporter
