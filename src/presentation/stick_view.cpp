#include "presentation/stick_view.h"

#include <cmath>
#include <vector>

#include "presentation/raster.h"

namespace davrinex {
namespace {

constexpr int kPenWidth = 2;
constexpr int kOuterRadius = 12;
constexpr int kMiddleRadius = 7;
constexpr int kInnerRadius = 3;

// The rows of one knob circle. Every frame draws the same three circles, so
// their rows are computed once and only painted per frame.
struct Circle {
  int radius;
  std::vector<EllipseRow> rows;
};

Circle make_circle(int radius) {
  return {radius, ellipse_rows(2 * radius, 2 * radius, kPenWidth)};
}

void paint_circle(Bitmap& frame, const Circle& circle, Point centre, Rgb pen, Rgb brush) {
  paint_rows(frame, centre.x - circle.radius, centre.y - circle.radius, circle.rows, pen, brush);
}

}  // namespace

int knob_offset(std::int32_t value) {
  // Rounded by hand rather than through the floating-point environment, so
  // that a changed rounding mode cannot move the knobs. p - floor(p) is
  // exact for every value in range.
  const double p = static_cast<double>(value) * 0.78;
  const double below = std::floor(p);
  const double fraction = p - below;
  double rounded = below;
  if (fraction > 0.5) {
    rounded = below + 1;
  } else if (fraction == 0.5) {
    rounded = std::fmod(below, 2.0) == 0 ? below : below + 1;
  }
  return static_cast<int>(rounded);
}

KnobCentres knob_centres(const std::array<std::int32_t, 4>& values) {
  const auto [roll, nick, yaw, gas] = values;
  // A positive roll moves the right knob to the left, mirroring the left
  // knob's yaw; positive gas and nick move their knobs up.
  return {
      {kLeftStickHome.x + knob_offset(yaw), kLeftStickHome.y - knob_offset(gas)},
      {kRightStickHome.x - knob_offset(roll), kRightStickHome.y - knob_offset(nick)},
  };
}

Bitmap drawstick(const Bitmap& background, const std::array<std::int32_t, 4>& values) {
  static const Circle outer = make_circle(kOuterRadius);
  static const Circle middle = make_circle(kMiddleRadius);
  static const Circle inner = make_circle(kInnerRadius);

  Bitmap frame = background;
  const KnobCentres centres = knob_centres(values);
  // Each circle covers what was drawn before it, in this order, so a knob
  // shows a white rim, a gray ring, a white rim, a silver ring and a black
  // centre.
  paint_circle(frame, outer, centres.left, kKnobWhite, kKnobGray);
  paint_circle(frame, outer, centres.right, kKnobWhite, kKnobGray);
  paint_circle(frame, middle, centres.left, kKnobWhite, kKnobSilver);
  paint_circle(frame, middle, centres.right, kKnobWhite, kKnobSilver);
  paint_circle(frame, inner, centres.left, kKnobBlack, kKnobBlack);
  paint_circle(frame, inner, centres.right, kKnobBlack, kKnobBlack);
  return frame;
}

}  // namespace davrinex
