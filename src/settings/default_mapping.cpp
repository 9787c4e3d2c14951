// The default mapping of radio logs and the direction rule.
#include "settings/default_mapping.h"

#include <algorithm>

namespace davrinex::settings {
namespace {

std::optional<std::array<std::int32_t, kChannelCount>> find_all(
    const std::vector<std::string>& names,
    const std::array<std::string_view, kChannelCount>& wanted) {
  std::array<std::int32_t, kChannelCount> indices{};
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const auto found = std::find(names.begin(), names.end(), wanted[c]);
    if (found == names.end()) {
      return std::nullopt;
    }
    indices[c] = static_cast<std::int32_t>(found - names.begin());
  }
  return indices;
}

}  // namespace

std::optional<DefaultMapping> default_mapping(const std::vector<std::string>& names) {
  // The sticks first: they are what the pilot moved, whatever the model's
  // mixing then made of them on the channels.
  if (const auto sticks = find_all(names, kDefaultStickNames)) {
    return DefaultMapping{DefaultKind::sticks, *sticks, kDirectionReversed};
  }
  if (const auto channels = find_all(names, kDefaultChannelNames)) {
    return DefaultMapping{DefaultKind::channels, *channels, kDirectionReversed};
  }
  return std::nullopt;
}

std::optional<std::array<std::int32_t, kChannelCount>> default_channel_mapping(
    const std::vector<std::string>& names) {
  return find_all(names, kDefaultChannelNames);
}

bool is_channel_column(std::string_view name) {
  constexpr std::string_view kUnit = "(us)";
  if (name.size() <= 2 + kUnit.size() || name.substr(0, 2) != "CH" ||
      name.substr(name.size() - kUnit.size()) != kUnit) {
    return false;
  }
  const std::string_view digits = name.substr(2, name.size() - 2 - kUnit.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_stick_column(std::string_view name) {
  return std::find(kDefaultStickNames.begin(), kDefaultStickNames.end(), name) !=
         kDefaultStickNames.end();
}

std::optional<bool> direction_reversed(Channel channel, std::string_view name) {
  if (!is_channel_column(name) && !is_stick_column(name)) {
    return std::nullopt;
  }
  return kDirectionReversed[static_cast<std::size_t>(channel)];
}

}  // namespace davrinex::settings
