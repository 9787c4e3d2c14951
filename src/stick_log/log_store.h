// The errors of a load beyond those of the input, and the playback
// counters that a load sets. Loading itself is Load_log (load_log.h).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "stick_log/line_store.h"

namespace davrinex {

// A file longer than the store can hold.
class LogTooLongError : public std::runtime_error {
 public:
  LogTooLongError();
};
inline constexpr std::string_view kLogTooLong = "Log too long: more than 65000 records";

// A log that does not fit into the memory left; what it took is given back.
class LogOutOfMemoryError : public std::runtime_error {
 public:
  LogOutOfMemoryError();
};
inline constexpr std::string_view kLogOutOfMemory = "Not enough memory to read the log";

// The playback counters that a load of n lines sets; nothing below 2 lines.
struct PlaybackCounters {
  std::uint16_t last_frame = 0;
  std::uint16_t current_frame = 0;
};
std::optional<PlaybackCounters> counters_after_load(std::int32_t line_count);

}  // namespace davrinex
