// The time read-out: the time of a record as minutes, a colon and seconds
// with one decimal, for example 01:15,3; a record's time is either its
// number times the period or, for a log that stamps its records, its own.
#pragma once

#include <cstdint>
#include <string>

namespace davrinex {

// The text of record `record` at `period_ms` milliseconds per record.
std::string time_text(std::uint16_t record, std::uint32_t period_ms, char decimal_separator);

// The text of a time of `ms` milliseconds, as time_text shows a record.
std::string elapsed_time_text(std::uint32_t ms, char decimal_separator);

}  // namespace davrinex
