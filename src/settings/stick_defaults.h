// The mapping the window gives a comma-separated (radio) log when no mapping
// is saved: the radio's stick columns Ail, Ele, Rud and Thr when the header
// names all four, else its first four channel outputs CH1(us) to CH4(us) in
// the radio's default channel order, else none. Pure; the window applies
// the choice (Unit1.cpp) and a saved mapping (mapping.h) always wins. It
// also names the sticks' range, at which the window shows a stick column.
//
// default_mapping.h chooses the channel outputs for the exporter; this file
// holds the window's choice, sticks first, beside it for now. Both answer the
// same question and are meant to become one function.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stick_log/record.h"

namespace davrinex::settings {

// Four selector indices and four reverse flags, in the channel order roll,
// nick, yaw, gas.
struct StickDefaults {
  std::array<std::int32_t, kChannelCount> selector_index{};
  std::array<bool, kChannelCount> reversed{};

  friend bool operator==(const StickDefaults&, const StickDefaults&) = default;
};

// The radio's stick columns, in the channel order: the radios log right
// aileron, elevator pushed forward, right rudder and throttle up as
// positive values.
inline constexpr std::array<std::string_view, kChannelCount> kStickColumnNames = {"Ail", "Ele",
                                                                                  "Rud", "Thr"};

// Only roll is reversed, for sticks and channel outputs alike: the stick
// view moves its right knob left for a growing roll, while its other knobs
// follow their values.
inline constexpr std::array<bool, kChannelCount> kStickDefaultReversed = {true, false, false,
                                                                          false};

// The sticks' ends of travel as the radios log them. The window's own
// scale reads values above 900 as microseconds, so a stick column is shown
// at this range instead.
inline constexpr std::int32_t kStickTravelLow = -1024;
inline constexpr std::int32_t kStickTravelHigh = 1024;

// Whether a column name is one of kStickColumnNames once the blanks around
// it are trimmed.
bool is_stick_column(std::string_view name);

// The defaults for the column names as Split_header gives them (the
// selectors' items). A name matches when it equals a wanted one exactly
// once the blanks around it are trimmed; the first match counts. The stick
// columns are taken when all four are there, else CH1(us), CH2(us), CH4(us)
// and CH3(us) when all four are there, else none.
std::optional<StickDefaults> stick_defaults(const std::vector<std::string>& names);

}  // namespace davrinex::settings
