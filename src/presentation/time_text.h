// The time read-out: the time of a record as minutes, a colon and seconds
// with one decimal, for example 01:15,3.
#pragma once

#include <cstdint>
#include <string>

namespace davrinex {

// The text of record `record` at `period_ms` milliseconds per record.
std::string time_text(std::uint16_t record, std::uint32_t period_ms, char decimal_separator);

}  // namespace davrinex
