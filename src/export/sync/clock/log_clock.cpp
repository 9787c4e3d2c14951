#include "export/sync/clock/log_clock.h"

#include <date/tz.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>

#include "stick_log/header.h"
#include "stick_log/record_times.h"

namespace davrinex::exporter {
namespace {

using std::chrono::milliseconds;

bool digits(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
      return false;
    }
  }
  return true;
}

int number(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    value = value * 10 + (c - '0');
  }
  return value;
}

// "+hh:mm", "+hhmm", "+h" or "+hh" in minutes.
std::optional<int> offset_minutes(std::string_view text) {
  if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) {
    return std::nullopt;
  }
  const int sign = text[0] == '-' ? -1 : 1;
  std::string_view rest = text.substr(1);
  std::string_view hours = rest;
  std::string_view minutes;
  if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
    hours = rest.substr(0, colon);
    minutes = rest.substr(colon + 1);
    if (minutes.size() != 2) {
      return std::nullopt;
    }
  } else if (rest.size() == 4) {
    hours = rest.substr(0, 2);
    minutes = rest.substr(2);
  }
  if (!digits(hours) || hours.size() > 2 || (!minutes.empty() && !digits(minutes))) {
    return std::nullopt;
  }
  const int h = number(hours);
  const int m = minutes.empty() ? 0 : number(minutes);
  if (h > 14 || m > 59) {
    return std::nullopt;
  }
  return sign * (h * 60 + m);
}

std::optional<std::int32_t> day_of(int year, int month, int day) {
  const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                 date::day{static_cast<unsigned>(day)}};
  if (!ymd.ok()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(date::sys_days{ymd}.time_since_epoch().count());
}

}  // namespace

std::optional<LogZone> parse_log_zone(std::string_view text) {
  if (text == "UTC" || text == "Z" || text == "utc") {
    return LogZone{0, {}};
  }
  if (const std::optional<int> minutes = offset_minutes(text)) {
    return LogZone{*minutes, {}};
  }
  try {
    const date::time_zone* zone =
        text.empty() ? date::current_zone() : date::locate_zone(std::string(text));
    return LogZone{std::nullopt, std::string(zone->name())};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string zone_text(const LogZone& zone) {
  if (!zone.offset_minutes) {
    return zone.name;
  }
  const int minutes = *zone.offset_minutes;
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                std::abs(minutes) % 60);
  return text;
}

std::optional<std::int32_t> parse_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text.substr(0, 4)) ||
      !digits(text.substr(5, 2)) || !digits(text.substr(8, 2))) {
    return std::nullopt;
  }
  return day_of(number(text.substr(0, 4)), number(text.substr(5, 2)), number(text.substr(8, 2)));
}

UtcMs local_to_utc(const LogZone& zone, std::int32_t day, std::int64_t ms) {
  const date::local_time<milliseconds> local{date::days{day} + milliseconds{ms}};
  if (zone.offset_minutes) {
    return local.time_since_epoch().count() - std::int64_t{*zone.offset_minutes} * 60'000;
  }
  const date::time_zone* database = date::locate_zone(zone.name);
  return database->to_sys(local, date::choose::earliest).time_since_epoch().count();
}

std::string utc_text(UtcMs moment) {
  return date::format("%FT%TZ", date::sys_time<milliseconds>{milliseconds{moment}});
}

std::optional<NameAnchor> name_anchor(std::string_view file_name) {
  // ...-YYYY-MM-DD-HHMMSS.csv: the last 22 characters before the type.
  const std::size_t dot = file_name.rfind('.');
  const std::string_view stem = file_name.substr(0, dot);
  if (stem.size() < 18) {
    return std::nullopt;
  }
  const std::string_view tail = stem.substr(stem.size() - 18);
  if (tail[0] != '-' || tail[11] != '-') {
    return std::nullopt;
  }
  const std::optional<std::int32_t> day = parse_date(tail.substr(1, 10));
  const std::string_view clock = tail.substr(12);
  if (!day || !digits(clock)) {
    return std::nullopt;
  }
  const int h = number(clock.substr(0, 2));
  const int m = number(clock.substr(2, 2));
  const int s = number(clock.substr(4, 2));
  if (h > 23 || m > 59 || s > 59) {
    return std::nullopt;
  }
  return NameAnchor{*day, ((h * 60 + m) * 60 + s) * std::int64_t{1000}};
}

std::optional<std::size_t> date_field(std::string_view header) {
  return named_field(header, "Date");
}

std::vector<std::optional<std::int32_t>> read_dates(const LineStore& store,
                                                    std::size_t record_count) {
  std::vector<std::optional<std::int32_t>> dates(record_count);
  const std::optional<std::size_t> field = date_field(store[0]);
  if (!field) {
    return dates;
  }
  const char separator = log_separator(store[0]);
  for (std::size_t r = 0; r < record_count && r + 1 < store.size(); ++r) {
    dates[r] = parse_date(record_field(store[r + 1], *field, separator));
  }
  return dates;
}

}  // namespace davrinex::exporter
