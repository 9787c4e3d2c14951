#include "artwork/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace davrinex::draw {
namespace {

// A square of units drawn at several scales covers the pixels that its
// units cover at that scale: those inside fully, those it cuts in part,
// as far as it covers them.
TEST(Canvas, ShapesInUnitsCoverTheirPixelsAtEveryScale) {
  for (const double scale : {1.0, 2.0, 3.0, 2.5}) {
    Canvas canvas(10, 10, grey(0), scale);
    ASSERT_EQ(canvas.width(), static_cast<int>(std::ceil(10 * scale))) << "scale " << scale;
    fill(
        canvas, {2, 3, 5, 6}, [](double x, double y) { return x >= 2 && x < 5 && y >= 3 && y < 6; },
        [](double, double) { return grey(1); });
    // The share of a pixel's span that lies in [from, to) of units.
    const auto cover = [&](int pixel, double from, double to) {
      return std::clamp(std::min(pixel + 1.0, to * scale) - std::max(pixel + 0.0, from * scale),
                        0.0, 1.0);
    };
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        EXPECT_DOUBLE_EQ(canvas.at(x, y).r, cover(x, 2, 5) * cover(y, 3, 6))
            << "scale " << scale << ", pixel " << x << ", " << y;
      }
    }
  }
}

TEST(Canvas, EffectsSeeTheCentresOfThePixelsInUnits) {
  Canvas canvas(4, 2, grey(0), 2);
  apply(canvas, {0, 0, 4, 2}, [](double x, double y, Colour) { return Colour{x, y, 0}; });
  EXPECT_DOUBLE_EQ(canvas.at(0, 0).r, 0.25);
  EXPECT_DOUBLE_EQ(canvas.at(7, 3).r, 3.75);
  EXPECT_DOUBLE_EQ(canvas.at(7, 3).g, 1.75);
}

}  // namespace
}  // namespace davrinex::draw
