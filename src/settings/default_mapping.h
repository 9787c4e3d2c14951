// The mapping a log brings with it when none is saved or given: radio logs
// name their channel outputs CH1(us), CH2(us), ..., and the radio's default
// channel order puts roll, nick, gas and yaw on channels 1 to 4, roll
// reversed for the stick view's sense. Pure; the
// saved mapping (mapping.h) is applied elsewhere and always wins.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stick_log/record.h"

namespace davrinex::settings {

// The column names of the default channels, in the channel order roll,
// nick, yaw, gas.
inline constexpr std::array<std::string_view, kChannelCount> kDefaultChannelNames = {
    "CH1(us)", "CH2(us)", "CH4(us)", "CH3(us)"};

// The reverse flags of the default channels, in the same order, so that
// each knob moves the way the pilot moved the stick: a channel's
// microseconds grow with right aileron, up elevator, right rudder and
// throttle up, and the stick view moves its right knob left for a growing
// roll (its other knobs go right and up with their values).
inline constexpr std::array<bool, kChannelCount> kDefaultChannelReversed = {true, false, false,
                                                                            false};

// The selector index of each channel, in the order roll, nick, yaw, gas,
// when the names (as Split_header gives them) hold all four of
// kDefaultChannelNames; each index is that of the first name that matches
// exactly. None otherwise.
std::optional<std::array<std::int32_t, kChannelCount>> default_channel_mapping(
    const std::vector<std::string>& names);

}  // namespace davrinex::settings
