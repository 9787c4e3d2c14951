// The error types of loading, the playback counters after a load and the
// header split. Loading itself is in load_log.cpp.
#include "stick_log/log_store.h"

namespace davrinex {

std::string io_error_message(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

InOutError::InOutError(int code) : std::runtime_error(io_error_message(code)), code_(code) {}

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

char log_separator(std::string_view header) {
  // Any semicolon keeps the semicolon, so that every log that reads at
  // semicolons keeps reading so, whatever commas its names hold.
  if (header.find(';') == std::string_view::npos && header.find(',') != std::string_view::npos) {
    return ',';
  }
  return ';';
}

HeaderColumns Split_header(std::string_view header) {
  HeaderColumns columns;
  columns.separator = log_separator(header);
  std::string name;
  for (const char c : header) {
    if (c == '"') {
      continue;
    }
    if (c != columns.separator) {
      name.push_back(c);
      continue;
    }
    // Field 0, the text before the first separator, is never a column name.
    if (columns.separators > 0) {
      columns.names.push_back(std::move(name));
    }
    ++columns.separators;
    name.clear();
  }
  // The last field is a name even when it is empty.
  columns.names.push_back(std::move(name));
  return columns;
}

}  // namespace davrinex
