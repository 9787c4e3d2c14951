// Record decoding: one record line of the log becomes the four stick values
// for a column mapping and the reverse flags. Pure functions; the window
// reads its selectors and reverse boxes and calls decode_record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace davrinex {

// The four stick axes, always taken in this order.
enum class Channel : std::size_t { roll = 0, nick = 1, yaw = 2, gas = 3 };
inline constexpr std::size_t kChannelCount = 4;

// The axes' names, indexed by Channel: how messages, options and notes
// name an axis.
inline constexpr std::array<std::string_view, kChannelCount> kChannelNames = {"roll", "nick", "yaw",
                                                                              "gas"};

// Stick values in the order roll, nick, yaw, gas; each -110..110 after a decode.
using StickPositions = std::array<std::int32_t, kChannelCount>;

struct ChannelMapping {
  std::array<std::int32_t, kChannelCount> selector_index{};  // -1 = nothing selected: field 0
  std::array<bool, kChannelCount> reversed{};
};

// Text to integer: leading spaces, then a signed decimal in the 32-bit range
// or a hexadecimal number ($, x, X, 0x or 0X, below 2^32, two's complement),
// read up to the first NUL, nothing after the digits; anything else 0.
std::int32_t convert_number(std::string_view text);

// The value of a hexadecimal digit, either case; -1 for any other character.
int hex_digit(char c);

// Scales a converted value to a stick deflection and limits it to -110..110.
std::int32_t scale_and_limit(std::int32_t value, Channel channel);

// Decodes a record line whose fields are divided at `separator`, the one of
// its log's header (log_separator). An empty line gives `current` unchanged.
StickPositions decode_record(std::string_view line, const ChannelMapping& mapping,
                             const StickPositions& current, char separator = ';');

// The numbers of a record line's mapped fields as convert_number reads
// them, before any scaling or reversing, in the order roll, nick, yaw, gas;
// the fields are chosen as decode_record chooses them.
std::array<std::int32_t, kChannelCount> record_numbers(std::string_view line,
                                                       const ChannelMapping& mapping,
                                                       char separator = ';');

// A stick deflection for a value between the two ends of its travel:
// `low` gives -110, `high` 110 (low < high), straight between them and
// rounded to the nearest whole number, a half away from 0; values beyond
// an end give that end. Beside scale_and_limit, the window's scale, for
// logs whose sticks have ranges of their own.
std::int32_t scale_to_range(std::int32_t value, std::int32_t low, std::int32_t high);

}  // namespace davrinex
