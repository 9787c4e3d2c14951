#include "export/time_arg.h"

namespace davrinex::exporter {
namespace {

constexpr std::int64_t kLimit = std::int64_t{1} << 40;  // far beyond any log

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// One or more digits; nothing when the text has none or grows too large.
std::optional<std::int64_t> whole_number(std::string_view digits) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : digits) {
    if (!is_digit(c) || value > kLimit) {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

// Seconds with an optional decimal part, in milliseconds.
std::optional<std::int64_t> seconds_ms(std::string_view text) {
  const std::size_t separator = text.find_first_of(".,");
  const auto whole = whole_number(text.substr(0, separator));
  if (!whole) {
    return std::nullopt;
  }
  std::int64_t ms = *whole * 1000;
  if (separator == std::string_view::npos) {
    return ms;
  }
  const std::string_view decimals = text.substr(separator + 1);
  if (decimals.empty()) {
    return std::nullopt;
  }
  std::int64_t scale = 100;
  for (std::size_t i = 0; i < decimals.size(); ++i) {
    if (!is_digit(decimals[i])) {
      return std::nullopt;
    }
    const int digit = decimals[i] - '0';
    if (i < 3) {
      ms += digit * scale;
      scale /= 10;
    } else if (i == 3 && digit >= 5) {
      ms += 1;
    }
  }
  return ms;
}

}  // namespace

std::optional<std::int64_t> parse_time_ms(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return seconds_ms(text);
  }
  const auto minutes = whole_number(text.substr(0, colon));
  const std::string_view rest = text.substr(colon + 1);
  const auto seconds = seconds_ms(rest);
  // The seconds of a read-out stay below a minute: 01:75 is no time.
  if (!minutes || !seconds || *seconds >= 60000) {
    return std::nullopt;
  }
  return *minutes * 60000 + *seconds;
}

}  // namespace davrinex::exporter
