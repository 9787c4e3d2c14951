// The window's selectors and reverse boxes as the mapping sees them, for
// the settings tests: the indices and flags are plain arrays the test sets
// and reads, and every change the mapping makes, and every error it
// reports, is recorded in order.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "settings/mapping.h"
#include "stick_log/record.h"

namespace davrinex::settings {

class FakeMappingControls : public MappingControls {
 public:
  std::array<std::int32_t, kChannelCount> index{-1, -1, -1, -1};  // -1: none
  std::array<bool, kChannelCount> box{};
  std::vector<std::string> log;     // "box roll=1", "index gas=2", "error ..."
  std::vector<std::string> errors;  // the messages reported, in order

  std::int32_t selector_index(Channel channel) const override {
    return index[static_cast<std::size_t>(channel)];
  }
  bool reversed(Channel channel) const override { return box[static_cast<std::size_t>(channel)]; }
  void set_reversed(Channel channel, bool reversed) override {
    box[static_cast<std::size_t>(channel)] = reversed;
    log.push_back("box " + name(channel) + "=" + (reversed ? "1" : "0"));
  }
  void set_selector_index(Channel channel, std::int32_t value) override {
    index[static_cast<std::size_t>(channel)] = value;
    log.push_back("index " + name(channel) + "=" + std::to_string(value));
  }
  void report_error(const std::exception& error) override {
    log.push_back(std::string("error ") + error.what());
    errors.emplace_back(error.what());
  }

 private:
  static std::string name(Channel channel) {
    return std::string(kChannelNames[static_cast<std::size_t>(channel)]);
  }
};

}  // namespace davrinex::settings
