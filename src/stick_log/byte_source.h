// The input of a load: the bytes of an open file, read in order, and the
// error that a failing read, open or close raises. Opening the file is the
// platform's job (platform/input_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace davrinex {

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

}  // namespace davrinex
