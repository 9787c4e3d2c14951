/*
 * Turns a command line time into whole milliseconds, or says why it is not one. Both entry points
 * split the text at the first colon, reading minutes with whole_number and seconds with
 * seconds_ms, which itself uses whole_number for the part before the separator. time_problem tries
 * parse_time_ms first and, when that fails, reads the parts again with flags that tell an
 * oversized number from malformed text.
 */
#include "export/cli/time_arg.h"

namespace davrinex::exporter {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// One or more digits, at most kMaxTimeNumber; nothing otherwise, and a
// text of digits alone that grows too large is marked in `too_large`.
std::optional<std::int64_t> whole_number(std::string_view digits, bool* too_large = nullptr) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  bool large = false;
  for (const char c : digits) {
    if (!is_digit(c)) {
      return std::nullopt;
    }
    // Tested before the multiplication, so value cannot overflow however many digits follow. Once
    // large is set the loop still checks characters, so a stray letter makes the text malformed,
    // not too large.
    large = large || value > kMaxTimeNumber / 10;
    value = large ? value : value * 10 + (c - '0');
  }
  if (large || value > kMaxTimeNumber) {
    if (too_large != nullptr) {
      *too_large = true;
    }
    return std::nullopt;
  }
  return value;
}

// Seconds with an optional decimal part, in milliseconds.
std::optional<std::int64_t> seconds_ms(std::string_view text, bool* too_large = nullptr) {
  const std::size_t separator = text.find_first_of(".,");
  const auto whole = whole_number(text.substr(0, separator), too_large);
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
      // The fourth decimal alone decides the rounding; later ones must still be digits. The carry
      // can reach the seconds: 59.9996 gives 59999 + 1 = 60000.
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
  // 01:15,3 gives 1 * 60000 + 15300 = 75300.
  return *minutes * 60000 + *seconds;
}

TimeProblem time_problem(std::string_view text) {
  if (parse_time_ms(text)) {
    return TimeProblem::none;
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    bool too_large = false;
    seconds_ms(text, &too_large);
    return too_large ? TimeProblem::too_large : TimeProblem::no_time;
  }
  bool minutes_large = false;
  bool seconds_large = false;
  const bool minutes = whole_number(text.substr(0, colon), &minutes_large).has_value();
  const bool seconds = seconds_ms(text.substr(colon + 1), &seconds_large).has_value();
  // A part that was merely too large still counts as well formed. With both well formed and
  // neither too large, what is left is seconds of 60000 ms or more, as in 01:75.
  if ((minutes || minutes_large) && (seconds || seconds_large)) {
    return minutes_large || seconds_large ? TimeProblem::too_large : TimeProblem::seconds_beyond;
  }
  return TimeProblem::no_time;
}

}  // namespace davrinex::exporter
