// Record decoding: fields, number conversion, scaling and limits.
#include "stick_log/record.h"

#include <algorithm>
#include <limits>

namespace davrinex {
namespace {

// Hexadecimal digits below 2^32; values from 2^31 up are two's complement.
std::int32_t parse_hex(std::string_view digits) {
  if (digits.empty()) {
    return 0;
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = hex_digit(c);
    if (digit < 0) {
      return 0;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      return 0;
    }
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An optional sign and decimal digits within the signed 32-bit range.
std::int32_t parse_decimal(std::string_view text) {
  const bool negative = text.front() == '-';
  if (text.front() == '-' || text.front() == '+') {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return 0;
  }
  constexpr std::int64_t kMagnitudeLimit = std::int64_t{1} << 31;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return 0;
    }
    value = value * 10 + (c - '0');
    if (value > kMagnitudeLimit) {
      return 0;
    }
  }
  if (negative) {
    return static_cast<std::int32_t>(-value);
  }
  return value < kMagnitudeLimit ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::int32_t convert_number(std::string_view text) {
  // The text counts only up to its first NUL.
  text = text.substr(0, text.find('\0'));
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return 0;
  }
  text.remove_prefix(first);
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
    return parse_hex(text.substr(1));
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return parse_hex(text.substr(2));
  }
  return parse_decimal(text);
}

std::int32_t scale_and_limit(std::int32_t value, Channel channel) {
  // 64 bits so that the subtractions cannot wrap; C++ division truncates
  // toward zero, as the scaling wants.
  std::int64_t v = value;
  if (v > 900) {
    v = (v - 1500) / 4;
  } else if (channel == Channel::gas) {
    v = (v - 440) / 4;
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -110, 110));
}

std::array<std::int32_t, kChannelCount> record_numbers(std::string_view line,
                                                       const ChannelMapping& mapping,
                                                       char separator) {
  // Selector item k stands for field k + 1; nothing selected (-1) reads field 0.
  std::array<std::int64_t, kChannelCount> column{};
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    column[c] = std::int64_t{mapping.selector_index[c]} + 1;
  }
  const std::int64_t last_column = *std::max_element(column.begin(), column.end());

  std::array<std::string_view, kChannelCount> text{};
  std::size_t start = 0;
  for (std::int64_t field = 0; field <= last_column; ++field) {
    const std::size_t end = line.find(separator, start);
    const std::string_view field_text = line.substr(start, end - start);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      if (column[c] == field) {
        text[c] = field_text;
      }
    }
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }

  std::array<std::int32_t, kChannelCount> numbers{};
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    numbers[c] = convert_number(text[c]);
  }
  return numbers;
}

StickPositions decode_record(std::string_view line, const ChannelMapping& mapping,
                             const StickPositions& current, char separator) {
  if (line.empty()) {
    return current;
  }
  const std::array<std::int32_t, kChannelCount> numbers = record_numbers(line, mapping, separator);
  StickPositions values{};
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const std::int32_t v = scale_and_limit(numbers[c], static_cast<Channel>(c));
    values[c] = mapping.reversed[c] ? -v : v;
  }
  return values;
}

std::int32_t scale_to_range(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (high <= low) {
    return 0;
  }
  const std::int64_t v = std::clamp<std::int64_t>(value, low, high);
  // (2v - low - high) / (high - low) x 110, in exact integers.
  const std::int64_t numerator = (2 * v - low - high) * 110;
  const std::int64_t denominator = std::int64_t{high} - low;
  // The nearest whole number, a half away from 0.
  const std::int64_t magnitude =
      (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
  const std::int64_t rounded = numerator < 0 ? -magnitude : magnitude;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(rounded, -110, 110));
}

}  // namespace davrinex
