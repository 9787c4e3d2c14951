#include "presentation/time_text.h"

#include <charconv>
#include <cmath>

namespace davrinex {
namespace {

// The exact value of `value` (finite, >= 0) times ten, rounded to the
// nearest whole number with an exact half going up. Working on the double's
// own mantissa and exponent keeps it exact: value * 10 in double could
// itself round across the half.
std::uint64_t tenths_half_up(double value) {
  if (!(value > 0)) {
    return 0;
  }
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;  // value = mantissa / 2^shift
  if (shift <= 0) {
    return mantissa * 10 << -shift;  // only reached for values beyond any time text
  }
  if (shift > 60) {
    return 0;  // value < 2^-7, so value * 10 < 0.5
  }
  // floor((10 m + 2^(shift-1)) / 2^shift); 10 m < 2^57 keeps it in 64 bits.
  return (mantissa * 10 + (std::uint64_t{1} << (shift - 1))) >> shift;
}

}  // namespace

std::string time_text(std::uint16_t record, std::uint32_t period_ms, char decimal_separator) {
  return elapsed_time_text(static_cast<std::uint32_t>(record) * period_ms, decimal_separator);
}

std::string elapsed_time_text(std::uint32_t k, char decimal_separator) {
  const double seconds = k / 1000.0;
  const double minutes = std::trunc(seconds / 60);
  // For every 32-bit k the minutes equal k / 60000 rounded down, so the rest
  // lies in [0, 60); it is the double of the whole time less whole minutes,
  // not that of the millisecond remainder, and is rounded as such.
  const double rest = seconds - 60 * minutes;

  auto whole_minutes = static_cast<unsigned long long>(minutes);
  unsigned long long tenths = tenths_half_up(rest);
  // A rest from 59.95 up rounds to 60.0 seconds, which is a whole minute
  // more rather than a seconds field of 60.
  if (tenths >= 600) {
    whole_minutes += tenths / 600;
    tenths %= 600;
  }

  // "00:" and "00.0": at least two digits of minutes and of seconds.
  char minute_digits[24];
  char* minutes_end =
      std::to_chars(minute_digits, minute_digits + sizeof minute_digits, whole_minutes).ptr;
  std::string text;  // at most 10 characters, within the short-string buffer
  if (whole_minutes < 10) {
    text += '0';
  }
  text.append(minute_digits, static_cast<std::size_t>(minutes_end - minute_digits));
  text += ':';
  text += static_cast<char>('0' + tenths / 100);
  text += static_cast<char>('0' + tenths / 10 % 10);
  text += decimal_separator;
  text += static_cast<char>('0' + tenths % 10);
  return text;
}

}  // namespace davrinex
