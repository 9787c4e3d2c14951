/*
 * Turns the text of a frame rate into an exact fraction in lowest terms and back into text. A
 * slash selects the fraction form, otherwise a point or comma selects the decimal form, and what
 * remains must be a whole number. Each accepted form ends in one range check, which also reduces
 * the fraction.
 */
#include "export/cli/frame_rate.h"

#include <charconv>
#include <numeric>

namespace davrinex::exporter {
namespace {

constexpr std::int64_t kMaxTerm = 1'000'000;

// Digits only, at most kMaxTerm.
std::optional<std::int64_t> whole(std::string_view digits) {
  std::int64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // std::from_chars accepts a leading minus, so signs are refused here; the test of ptr refuses
  // trailing characters such as the x in 30x.
  if (digits.empty() || digits.front() == '-' || digits.front() == '+' || ec != std::errc() ||
      ptr != end || value > kMaxTerm) {
    return std::nullopt;
  }
  return value;
}

std::optional<FrameRate> within_limits(std::int64_t num, std::int64_t den) {
  // Testing den first refuses 30/0 before std::gcd and the divisions; num < den means less than
  // one frame per second.
  if (den <= 0 || num < den || num > kMaxFps * den) {
    return std::nullopt;
  }
  const std::int64_t divisor = std::gcd(num, den);
  return FrameRate{num / divisor, den / divisor};
}

// The nearest whole number of num / den (both positive), a half up.
std::int64_t nearest(std::int64_t num, std::int64_t den) {
  return (2 * num + den) / (2 * den);
}

}  // namespace

std::optional<FrameRate> parse_frame_rate(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    const auto num = whole(text.substr(0, slash));
    const auto den = whole(text.substr(slash + 1));
    if (!num || !den) {
      return std::nullopt;
    }
    return within_limits(*num, *den);
  }
  const std::size_t point = text.find_first_of(".,");
  const auto frames = whole(text.substr(0, point));
  if (!frames) {
    return std::nullopt;
  }
  if (point == std::string_view::npos) {
    return within_limits(*frames, 1);
  }
  const std::string_view places = text.substr(point + 1);
  if (places.empty() || places.size() > 3) {
    return std::nullopt;
  }
  const auto fraction = whole(places);
  if (!fraction) {
    return std::nullopt;
  }
  std::int64_t den = 1;
  for (std::size_t i = 0; i < places.size(); ++i) {
    den *= 10;
  }
  const std::int64_t num = *frames * den + *fraction;
  // For 59.94, num is 5994 and den 100, so n is 60; 60000/1001 rounds back to 5994 hundredths and
  // is returned. For 30.00, n is 30 but rounds back to 2997, not 3000, so the plain decimal is
  // kept.
  if (places.size() >= 2) {
    // The video rate N x 1000/1001 that rounds to this decimal, if any.
    const std::int64_t n = nearest(num * 1001, den * 1000);
    if (n > 0 && nearest(n * 1000 * den, 1001) == num) {
      return within_limits(n * 1000, 1001);
    }
  }
  return within_limits(num, den);
}

std::string frame_rate_text(FrameRate rate) {
  if (rate.den == 1) {
    return std::to_string(rate.num);
  }
  return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

}  // namespace davrinex::exporter
