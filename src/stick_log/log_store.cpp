// The error types of loading and the playback counters after a load.
// Loading itself is in load_log.cpp.
#include "stick_log/log_store.h"

namespace davrinex {

LogTooLongError::LogTooLongError() : std::runtime_error(std::string(kLogTooLong)) {}

LogOutOfMemoryError::LogOutOfMemoryError() : std::runtime_error(std::string(kLogOutOfMemory)) {}

std::optional<PlaybackCounters> counters_after_load(std::int32_t line_count) {
  // One line is a header at most, no record. A count beyond the store's
  // capacity cannot come from Load_log; it sets nothing either, so that
  // LastFrame can never be given a value the store does not back.
  if (line_count < 2 || line_count > static_cast<std::int32_t>(LineStore::kCapacity)) {
    return std::nullopt;
  }
  return PlaybackCounters{static_cast<std::uint16_t>(line_count - 2), 0};
}

}  // namespace davrinex
