// Loading a log file into the line store, the errors of a load beyond
// those of the input, and the playback counters that a load sets. Opening
// the file is the platform's job: Load_log reads from a ByteSource.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "stick_log/byte_source.h"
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

// Reads the whole source into the store by the line rules of the log file
// (CR or CR LF ends a line, an LF alone is an ordinary character, Ctrl-Z ends
// the data) and closes it. Data whose first line end is an LF without a CR
// before it has LF or CR LF line ends instead, a CR alone being an ordinary
// character. Gives the number of lines read, at least 1.
// On failure lines already complete stay stored, and the error passes on.
std::int32_t Load_log(ByteSource& file, LineStore& store);

// The playback counters that a load of n lines sets; nothing below 2 lines.
struct PlaybackCounters {
  std::uint16_t last_frame = 0;
  std::uint16_t current_frame = 0;
};
std::optional<PlaybackCounters> counters_after_load(std::int32_t line_count);

}  // namespace davrinex
