// The stick view: two knobs drawn over the transmitter picture. The left
// knob shows yaw (across) and gas (up and down), the right knob roll
// (across, reversed) and nick (up and down).
#pragma once

#include <array>
#include <cstdint>

#include "presentation/bitmap.h"

namespace davrinex {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

inline constexpr Point kLeftStickHome{121, 105};
inline constexpr Point kRightStickHome{522, 105};

inline constexpr Rgb kKnobGray{128, 128, 128};
inline constexpr Rgb kKnobSilver{192, 192, 192};
inline constexpr Rgb kKnobWhite{255, 255, 255};
inline constexpr Rgb kKnobBlack{0, 0, 0};

// v x 0.78 in double precision, an exact half rounded to the even integer.
int knob_offset(std::int32_t value);

struct KnobCentres {
  Point left;
  Point right;
};
// Values in the order roll, nick, yaw, gas, each within -110..110.
KnobCentres knob_centres(const std::array<std::int32_t, 4>& values);

// A new frame: a fresh copy of the background with both knobs drawn.
Bitmap drawstick(const Bitmap& background, const std::array<std::int32_t, 4>& values);

}  // namespace davrinex
