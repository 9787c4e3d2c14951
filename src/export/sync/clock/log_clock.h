// The radio's clock in a log: the Date (YYYY-MM-DD) and Time (hh:mm:ss.mmm)
// of each record, local time of a zone the radio does not record. The zone
// is the user's to name (--log-tz: an IANA name or +hh:mm); the conversion
// to UTC is the zone database's (/usr/share/zoneinfo through Howard
// Hinnant's date library), with the daylight-saving rule of each date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stick_log/line_store.h"

namespace davrinex::exporter {

// Milliseconds since 1970-01-01T00:00:00Z.
using UtcMs = std::int64_t;

// The zone of a log's clock: a fixed offset, or a zone of the database.
struct LogZone {
  std::optional<int> offset_minutes;  // +02:00 is 120
  std::string name;                   // "Europe/Berlin"; empty with an offset
  friend bool operator==(const LogZone&, const LogZone&) = default;
};

// "+02:00", "-0530", "+2", "UTC", "Z" or a zone name the database knows;
// empty text is the machine's zone. None for anything else.
std::optional<LogZone> parse_log_zone(std::string_view text);

// The zone as messages show it: its name, or the offset as +hh:mm.
std::string zone_text(const LogZone& zone);

// A date YYYY-MM-DD as days since 1970-01-01; none for anything else
// (including 2026-02-30).
std::optional<std::int32_t> parse_date(std::string_view text);

// The local moment `day` (days since 1970-01-01) at `ms` after its
// midnight, in UTC. A local time that the zone skips (the hour the clocks
// go forward) or repeats (the hour they go back) is taken at its earlier
// reading.
UtcMs local_to_utc(const LogZone& zone, std::int32_t day, std::int64_t ms);

// UTC as 2026-05-01T08:15:03.200Z.
std::string utc_text(UtcMs moment);

// The date and start time in a radio's name for a log,
// MODEL-YYYY-MM-DD-HHMMSS.csv: the day and the ms after its midnight.
struct NameAnchor {
  std::int32_t day = 0;
  std::int64_t ms = 0;
  friend bool operator==(const NameAnchor&, const NameAnchor&) = default;
};
std::optional<NameAnchor> name_anchor(std::string_view file_name);

// The number of the header field named Date, as time_field counts.
std::optional<std::size_t> date_field(std::string_view header);

// The date of each of records 0 to record_count - 1 of the store, none
// where the field is missing or no date; all none without a Date column.
std::vector<std::optional<std::int32_t>> read_dates(const LineStore& store,
                                                    std::size_t record_count);

}  // namespace davrinex::exporter
