// The mapping a log brings with it when none is saved or given, and the one
// direction rule every knob follows on a radio's columns. Radio logs name
// their sticks Ail, Ele, Rud and Thr and their channel outputs CH1(us),
// CH2(us), ...; the sticks are read first, the channels in the radio's
// default order (roll, nick, gas, yaw on channels 1 to 4) only when the
// sticks are missing. Pure: the window and the exporter both call it; the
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

// The column names of the radio's sticks, in the order roll, nick, yaw,
// gas.
inline constexpr std::array<std::string_view, kChannelCount> kDefaultStickNames = {"Ail", "Ele",
                                                                                   "Rud", "Thr"};

// The column names of the default channels, in the order roll, nick, yaw,
// gas.
inline constexpr std::array<std::string_view, kChannelCount> kDefaultChannelNames = {
    "CH1(us)", "CH2(us)", "CH4(us)", "CH3(us)"};

// The direction rule: the reverse flag of each axis, in the order roll,
// nick, yaw, gas, that makes its knob show where the stick is when the axis
// reads a stick or a channel column. Right aileron, the elevator stick
// pushed up, right rudder and throttle up all give growing values (the
// sticks' -1024..1024, and with the radio's default servo directions the
// channels' microseconds too), and the stick view moves its right knob left
// for a growing roll while its other knobs go right and up with their
// values: so roll alone is reversed.
inline constexpr std::array<bool, kChannelCount> kDirectionReversed = {true, false, false, false};

// The sticks' ends of travel as the radios log them. The window's own
// scale reads values above 900 as microseconds, so the window shows a
// stick column at this range instead.
inline constexpr std::int32_t kStickTravelLow = -1024;
inline constexpr std::int32_t kStickTravelHigh = 1024;

// The old name of the rule's flags, as they apply to the default channels.
inline constexpr std::array<bool, kChannelCount> kDefaultChannelReversed = kDirectionReversed;

// Which of a radio's columns a default mapping reads.
enum class DefaultKind {
  sticks,    // Ail, Ele, Rud, Thr: the sticks themselves
  channels,  // CH1(us)..CH4(us): the outputs after the model's mixing and servo reversing
};

struct DefaultMapping {
  DefaultKind kind = DefaultKind::sticks;
  // Selector indices (indices into the names) in the order roll, nick, yaw,
  // gas.
  std::array<std::int32_t, kChannelCount> selector_index{};
  // Reverse flags in the same order: always kDirectionReversed.
  std::array<bool, kChannelCount> reversed{};
  friend bool operator==(const DefaultMapping&, const DefaultMapping&) = default;
};

// The default mapping for the names as Split_header gives them (a comma
// log's names trimmed, a semicolon log's exactly as written): the sticks
// when all four of kDefaultStickNames are there, else the channels when all
// four of kDefaultChannelNames are, else none. Each index is that of the
// first name that matches exactly.
std::optional<DefaultMapping> default_mapping(const std::vector<std::string>& names);

// The channels' selector indices alone, in the order roll, nick, yaw, gas,
// when the names hold all four of kDefaultChannelNames, whatever sticks
// they hold besides. None otherwise.
std::optional<std::array<std::int32_t, kChannelCount>> default_channel_mapping(
    const std::vector<std::string>& names);

// Whether a column name is a channel output (CH, digits, "(us)") or one of
// the sticks (Ail, Ele, Rud, Thr): the columns the direction rule knows.
bool is_channel_column(std::string_view name);
bool is_stick_column(std::string_view name);

// The rule's reverse flag for an axis reading the column `name`: the flag
// of kDirectionReversed for a stick or channel column, none for any other
// column, whose direction the rule cannot know.
std::optional<bool> direction_reversed(Channel channel, std::string_view name);

}  // namespace davrinex::settings
