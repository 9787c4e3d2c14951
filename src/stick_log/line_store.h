// The line store of an open stick log: exactly 65001 8-bit text lines,
// kept exactly as read, without their line ends. Filling it is Load_log's
// job (load_log.h).
#pragma once

#include <cstddef>
#include <string>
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

}  // namespace davrinex
