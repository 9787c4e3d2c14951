// The window's default mapping of radio logs.
#include "settings/stick_defaults.h"

#include <cstddef>

namespace davrinex::settings {
namespace {

// The radio's default channel order puts roll, nick, gas and yaw on
// channels 1 to 4.
constexpr std::array<std::string_view, kChannelCount> kChannelOutputNames = {"CH1(us)", "CH2(us)",
                                                                             "CH4(us)", "CH3(us)"};

// Radios write no blanks around their names, but a log passed through a
// spreadsheet may carry some; they say nothing about the column.
std::string_view trimmed(std::string_view name) {
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = name.find_last_not_of(" \t");
  return name.substr(first, last - first + 1);
}

// The index of each wanted name among `names`, or none when one is missing.
std::optional<StickDefaults> find_all(const std::vector<std::string>& names,
                                      const std::array<std::string_view, kChannelCount>& wanted) {
  StickDefaults defaults;
  defaults.reversed = kStickDefaultReversed;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < names.size() && !found; ++i) {
      if (trimmed(names[i]) == wanted[c]) {
        found = i;
      }
    }
    if (!found) {
      return std::nullopt;
    }
    defaults.selector_index[c] = static_cast<std::int32_t>(*found);
  }
  return defaults;
}

}  // namespace

bool is_stick_column(std::string_view name) {
  const std::string_view bare = trimmed(name);
  for (const std::string_view stick : kStickColumnNames) {
    if (bare == stick) {
      return true;
    }
  }
  return false;
}

std::optional<StickDefaults> stick_defaults(const std::vector<std::string>& names) {
  if (auto sticks = find_all(names, kStickColumnNames)) {
    return sticks;
  }
  return find_all(names, kChannelOutputNames);
}

}  // namespace davrinex::settings
