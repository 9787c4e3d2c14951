// The default channel mapping of radio logs.
#include "settings/default_mapping.h"

#include <algorithm>

namespace davrinex::settings {

std::optional<std::array<std::int32_t, kChannelCount>> default_channel_mapping(
    const std::vector<std::string>& names) {
  std::array<std::int32_t, kChannelCount> indices{};
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const auto found = std::find(names.begin(), names.end(), kDefaultChannelNames[c]);
    if (found == names.end()) {
      return std::nullopt;
    }
    indices[c] = static_cast<std::int32_t>(found - names.begin());
  }
  return indices;
}

}  // namespace davrinex::settings
