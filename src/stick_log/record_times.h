// The time stamps that a log's records may carry in a `Time` field
// (hh:mm:ss.mmm, as the logs of radio firmware write them) and the timing
// they give: the record period as the median step between records, and the
// time of every record counted from the first. Pure functions over the
// lines of the store; the window plays a radio log at these times and the
// exporter renders one at them, and what to tell the user is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "stick_log/line_store.h"

namespace davrinex {

inline constexpr std::int32_t kDayMs = 86'400'000;

// A time of day hh:mm:ss.mmm in milliseconds after midnight: hours of one or
// two digits (0 to 23), minutes and seconds of two (0 to 59), then
// optionally a full stop and one to three digits of the second (".1" is
// 100 ms). Nothing may stand before or after it; any other text gives none.
std::optional<std::int32_t> parse_time_of_day(std::string_view text);

// Field `field` of a record divided at `separator`, as the record decoding
// divides it: not unquoted, empty beyond the last field.
std::string_view record_field(std::string_view line, std::size_t field, char separator);

// The number of the header field named Time, counting field 0 (so 1 for
// Date,Time,...), with double quotes dropped as the header split drops them.
std::optional<std::size_t> time_field(std::string_view header);

// The number of the first header field named `name`, counted as
// time_field counts, with double quotes dropped; nothing for none.
std::optional<std::size_t> named_field(std::string_view header, std::string_view name);

// The stamp of each record, ms after midnight; none where the field is
// missing or not a time of day.
using TimeStamps = std::vector<std::optional<std::int32_t>>;

// The stamps of records 0 to record_count - 1 of the store (lines 1 to
// record_count), from the Time field of the header in line 0. All none when
// the header has no Time field. Lines beyond the store count as missing.
TimeStamps read_time_stamps(const LineStore& store, std::size_t record_count);

// The stamps worth trusting, in ms counted from midnight before the first
// record (a stamp after midnight counts a day more). A stamp is trusted when
// it belongs to the longest run of records whose times never go back, so a
// garbled stamp that jumps ahead or behind its neighbours is dropped, while
// a real pause in the logging keeps its length. None for the others.
std::vector<std::optional<std::int64_t>> trusted_times(const TimeStamps& stamps);

// How many stamps trusted_times trusts.
std::size_t trusted_count(const TimeStamps& stamps);

// The record period: the median of the steps between neighbouring records
// whose stamps are both trusted, steps of 0 left out (the lower of the two
// middle steps for an even count). None when no such step exists.
std::optional<std::int32_t> median_period(const TimeStamps& stamps);

// The time of every record in ms after record 0, which is at 0; never
// decreasing. A record with a trusted stamp is at its stamp; one between two
// trusted stamps is placed evenly between them; one before the first or
// after the last trusted stamp lies `period_ms` per record from it. Without
// any trusted stamp record r lies at r * period_ms.
std::vector<std::int64_t> record_offsets(const TimeStamps& stamps, std::int32_t period_ms);

}  // namespace davrinex
