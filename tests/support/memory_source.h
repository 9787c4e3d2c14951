// A ByteSource over bytes held in memory, for loading a log that is not in
// a file (tests, fuzzing). It hands out at most `chunk` bytes per read so
// that block boundaries can fall anywhere; it never fails.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "stick_log/byte_source.h"

namespace davrinex {

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = static_cast<std::size_t>(-1))
      : bytes_(bytes), chunk_(std::max<std::size_t>(chunk, 1)) {}

  std::size_t read(std::span<char> buffer) override {
    const std::size_t n = std::min({buffer.size(), chunk_, bytes_.size() - position_});
    if (n > 0) {
      std::memcpy(buffer.data(), bytes_.data() + position_, n);
    }
    position_ += n;
    return n;
  }
  std::optional<std::uint64_t> size_hint() const override { return bytes_.size(); }
  void close() override { closed_ = true; }

  bool closed() const { return closed_; }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
  bool closed_ = false;
};

}  // namespace davrinex
