// The stick view: two knobs drawn over the transmitter picture. The left
// knob shows yaw (across) and gas (up and down), the right knob roll
// (across, reversed) and nick (up and down). The knobs' geometry (where
// they go, their circles and the order those are painted in) is published
// at any whole scale, so that every drawing of the knobs is this one;
// painting it onto a picture is left to each drawing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "presentation/bitmap.h"
#include "presentation/raster.h"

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

// The nearest whole number, an exact half to the even one.
double round_half_even(double value);

// v x 0.78 in double precision, an exact half rounded to the even integer.
int knob_offset(std::int32_t value);

// The knob offset of a stick value at `scale`: scale x knob_offset for a
// whole value; for a value between two whole ones, the straight line
// between their offsets, rounded (an exact half to even).
int scaled_knob_offset(double value, int scale);

struct KnobCentres {
  Point left;
  Point right;
};
// Values in the order roll, nick, yaw, gas, each within -110..110.
KnobCentres knob_centres(const std::array<std::int32_t, 4>& values);
// The same at `scale`, in pixels of the view at that scale, for values
// that may lie between whole ones.
KnobCentres scaled_knob_centres(const std::array<double, 4>& values, int scale);

// One circle of a knob: its radius, its rows as ellipse_rows gives them for
// the circle's box (whose top-left corner lies at the centre minus the
// radius), and its colours.
struct KnobCircle {
  int radius = 0;
  std::vector<EllipseRow> rows;
  Rgb pen;
  Rgb brush;
};
inline constexpr std::size_t kKnobCircleCount = 3;

// The three circles of a knob, outermost first, at `scale` times the
// view's radii and pen width. The outermost circle's box holds every pixel
// of a knob.
std::array<KnobCircle, kKnobCircleCount> knob_circles(int scale);

// One paint of a frame: the circle of knob_circles() at that index, centred
// there.
struct KnobPaint {
  std::size_t circle = 0;
  Point centre;
  friend bool operator==(const KnobPaint&, const KnobPaint&) = default;
};

// The six paints of a frame, in the order they are made: the outer circles
// of both knobs, then the middle ones, then the inner ones, the left knob's
// first. Each covers what was painted before it, so a knob shows a white
// rim, a gray ring, a white rim, a silver ring and a black centre.
std::array<KnobPaint, 2 * kKnobCircleCount> knob_paints(const KnobCentres& centres);

// A new frame: a fresh copy of the background with both knobs drawn.
Bitmap drawstick(const Bitmap& background, const std::array<std::int32_t, 4>& values);

}  // namespace davrinex
