// The line store of an open stick log and the loading of a log file into
// it. Lines are 8-bit text kept exactly as read, without their line ends.
// Opening the file is the platform's job: Load_log reads from a ByteSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace davrinex {

// Exactly 65001 lines: index 0 is the header of the last log read, line r + 1
// is record r. A load replaces lines 0 to n - 1 and leaves the rest.
class LineStore {
 public:
  static constexpr std::size_t kCapacity = 65001;

  LineStore() : lines_(kCapacity) {}

  std::size_t size() const { return kCapacity; }
  const std::string& operator[](std::size_t index) const { return lines_[index]; }
  std::string& operator[](std::size_t index) { return lines_[index]; }

 private:
  std::vector<std::string> lines_;
};

// An input/output failure, with the system's error code and its message:
// 2 "File not found", 3 "Invalid filename", 4 "Too many open files",
// 5 "File access denied", 100 "Read beyond end of file", 101 "Disk full",
// 106 "Invalid numeric input", any other "I/O error %d".
class InOutError : public std::runtime_error {
 public:
  explicit InOutError(int code);
  int code() const { return code_; }

 private:
  int code_;
};

std::string io_error_message(int code);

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

// The bytes of an open file, read in order. Failures raise InOutError.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to buffer.size() bytes; 0 at the end of the file.
  virtual std::size_t read(std::span<char> buffer) = 0;
  // The file's size when the system knows it; a hint for reserving memory.
  virtual std::optional<std::uint64_t> size_hint() const { return std::nullopt; }
  // Closes the file; a failure to close is reported like any other.
  virtual void close() = 0;
};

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

// The separator of a log's fields, header and records alike: a comma when
// the header holds no semicolon and at least one comma (the logs of radio
// firmware), else a semicolon.
char log_separator(std::string_view header);

// The column names of a header line and its separator count.
struct HeaderColumns {
  std::vector<std::string> names;  // header fields 1..n without double quotes
  std::int32_t separators = 0;     // n, the number of separators
  char separator = ';';            // as log_separator gives it
};
HeaderColumns Split_header(std::string_view header);

}  // namespace davrinex
