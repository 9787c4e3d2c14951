/*
 * Parses the text of single options into typed values: positions, widths, opacities, backgrounds
 * and colours. Each parser returns nothing for text it does not accept and words no error, which
 * leaves the message to the caller. Two strict number readers serve the first three, and hex digit
 * pairs the colours. The whole text has to match, so spaces or trailing characters are refused.
 */
#include "export/cli/option_values.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "stick_log/record.h"

namespace davrinex::exporter {
namespace {

constexpr std::array<std::pair<std::string_view, Anchor>, 7> kAnchors = {{
    {"top-left", Anchor::top_left},
    {"top-center", Anchor::top_center},
    {"top-right", Anchor::top_right},
    {"bottom-left", Anchor::bottom_left},
    {"bottom-center", Anchor::bottom_center},
    {"bottom-right", Anchor::bottom_right},
    {"center", Anchor::center},
}};

std::optional<int> whole(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // Negative numbers pass, which X,Y positions allow; callers that need a positive number test for
  // it. A number too large for int is refused through the error from std::from_chars.
  if (text.empty() || error != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// A decimal number of digits and at most one point, no sign or exponent.
std::optional<double> decimal(std::string_view text) {
  // Refuses .5 and 5. alike: a point needs a digit on both sides.
  if (text.empty() || text.size() > 32 || text.front() == '.' || text.back() == '.') {
    return std::nullopt;
  }
  int points = 0;
  // Checking each character first keeps out signs, exponents, inf and nan, which std::from_chars
  // would otherwise take in part.
  for (const char c : text) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  if (points > 1) {
    return std::nullopt;
  }
  double value = 0;
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<OverlayPosition> parse_position(std::string_view text) {
  for (const auto& [name, anchor] : kAnchors) {
    if (text == name) {
      return OverlayPosition{anchor, {}};
    }
  }
  // Splits at the first comma only, so in 10,20,30 the second part is 20,30, which is no whole
  // number, and the text is refused. 10,-20 gives x 10 and y -20.
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<int> x = whole(text.substr(0, comma));
  const std::optional<int> y = whole(text.substr(comma + 1));
  if (!x || !y) {
    return std::nullopt;
  }
  return OverlayPosition{std::nullopt, {*x, *y}};
}

std::optional<OverlayWidth> parse_overlay_width(std::string_view text) {
  if (text.ends_with('%')) {
    const std::optional<double> value = decimal(text.substr(0, text.size() - 1));
    // A percentage may have decimals and exceed 100, up to 10000; a width in pixels must be whole.
    // The flag in the result tells the two apart.
    if (!value || *value <= 0 || *value > 10000) {
      return std::nullopt;
    }
    return OverlayWidth{*value, true};
  }
  const std::optional<int> value = whole(text);
  if (!value || *value <= 0) {
    return std::nullopt;
  }
  return OverlayWidth{static_cast<double>(*value), false};
}

std::optional<double> parse_opacity(std::string_view text) {
  const std::optional<double> value = decimal(text);
  // Only the upper end needs a test, as decimal accepts no minus sign.
  if (!value || *value > 1) {
    return std::nullopt;
  }
  return value;
}

std::optional<Background> parse_background(std::string_view text) {
  if (text == "picture") {
    return Background{BackgroundKind::picture, {}};
  }
  if (text == "transparent") {
    return Background{BackgroundKind::transparent, {}};
  }
  if (text.size() != 7 || text[0] != '#') {
    return std::nullopt;
  }
  std::uint8_t channel[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int high = hex_digit(text[1 + 2 * i]);
    const int low = hex_digit(text[2 + 2 * i]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // The first digit of a pair counts sixteens: 1a is 1 * 16 + 10 = 26. Two digits reach at most
    // 255, so the cast loses nothing.
    channel[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Background{BackgroundKind::colour, Rgb{channel[0], channel[1], channel[2]}};
}

std::optional<Rgba> parse_colour(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
    return std::nullopt;
  }
  // Alpha starts at 255, so #rrggbb is fully opaque. The loop runs three times for 7 characters
  // and four times for 9, where the last pair replaces the 255.
  std::uint8_t channel[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
    const int high = hex_digit(text[1 + 2 * i]);
    const int low = hex_digit(text[2 + 2 * i]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    channel[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Rgba{channel[0], channel[1], channel[2], channel[3]};
}

}  // namespace davrinex::exporter
