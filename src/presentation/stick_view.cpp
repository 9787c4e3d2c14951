#include "presentation/stick_view.h"

#include <cmath>

namespace davrinex {
namespace {

constexpr int kPenWidth = 2;

struct CircleLook {
  int radius;
  Rgb pen;
  Rgb brush;
};
constexpr std::array<CircleLook, kKnobCircleCount> kCircles = {{
    {12, kKnobWhite, kKnobGray},
    {7, kKnobWhite, kKnobSilver},
    {3, kKnobBlack, kKnobBlack},
}};

// The signs of the view: a positive roll moves the right knob to the left,
// mirroring the left knob's yaw; positive gas and nick move their knobs up.
KnobCentres centres_at(int roll, int nick, int yaw, int gas, int scale) {
  return {
      {kLeftStickHome.x * scale + yaw, kLeftStickHome.y * scale - gas},
      {kRightStickHome.x * scale - roll, kRightStickHome.y * scale - nick},
  };
}

}  // namespace

double round_half_even(double value) {
  // By hand rather than through the floating-point environment, so that a
  // changed rounding mode cannot move the knobs.
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) {
    return below + 1;
  }
  if (fraction == 0.5) {
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
  }
  return below;
}

int knob_offset(std::int32_t value) {
  // p - floor(p) is exact for every value in range.
  return static_cast<int>(round_half_even(static_cast<double>(value) * 0.78));
}

int scaled_knob_offset(double value, int scale) {
  // Between two whole values the offset runs straight from the offset of
  // one to that of the other, so an interpolated knob moves smoothly and a
  // whole value lands exactly on scale x the window's offset.
  const double below = std::floor(value);
  const int from = knob_offset(static_cast<std::int32_t>(below));
  const double fraction = value - below;
  if (fraction == 0) {
    return scale * from;
  }
  const int to = knob_offset(static_cast<std::int32_t>(below) + 1);
  return static_cast<int>(round_half_even(scale * (from + (to - from) * fraction)));
}

KnobCentres knob_centres(const std::array<std::int32_t, 4>& values) {
  const auto [roll, nick, yaw, gas] = values;
  return centres_at(knob_offset(roll), knob_offset(nick), knob_offset(yaw), knob_offset(gas), 1);
}

KnobCentres scaled_knob_centres(const std::array<double, 4>& values, int scale) {
  const auto [roll, nick, yaw, gas] = values;
  return centres_at(scaled_knob_offset(roll, scale), scaled_knob_offset(nick, scale),
                    scaled_knob_offset(yaw, scale), scaled_knob_offset(gas, scale), scale);
}

std::array<KnobCircle, kKnobCircleCount> knob_circles(int scale) {
  std::array<KnobCircle, kKnobCircleCount> circles;
  for (std::size_t i = 0; i < kKnobCircleCount; ++i) {
    const int r = kCircles[i].radius * scale;
    circles[i] = {r, ellipse_rows(2 * r, 2 * r, kPenWidth * scale), kCircles[i].pen,
                  kCircles[i].brush};
  }
  return circles;
}

std::array<KnobPaint, 2 * kKnobCircleCount> knob_paints(const KnobCentres& centres) {
  std::array<KnobPaint, 2 * kKnobCircleCount> paints;
  for (std::size_t i = 0; i < kKnobCircleCount; ++i) {
    paints[2 * i] = {i, centres.left};
    paints[2 * i + 1] = {i, centres.right};
  }
  return paints;
}

Bitmap drawstick(const Bitmap& background, const std::array<std::int32_t, 4>& values) {
  // Every frame draws the same three circles, so their rows are computed
  // once and only painted per frame.
  static const std::array<KnobCircle, kKnobCircleCount> circles = knob_circles(1);

  Bitmap frame = background;
  for (const KnobPaint& paint : knob_paints(knob_centres(values))) {
    const KnobCircle& circle = circles[paint.circle];
    paint_rows(frame, paint.centre.x - circle.radius, paint.centre.y - circle.radius, circle.rows,
               circle.pen, circle.brush);
  }
  return frame;
}

}  // namespace davrinex
