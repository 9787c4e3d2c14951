#include "presentation/stick_view.h"

#include <gtest/gtest.h>

#include "presentation/raster.h"

namespace davrinex {
namespace {

using Values = std::array<std::int32_t, 4>;  // roll, nick, yaw, gas

// A background that no knob colour occurs in, different at every pixel
// that matters, so a stray or missing pixel shows.
Bitmap gradient_background() {
  Bitmap bitmap(640, 222);
  for (int y = 0; y < 222; ++y) {
    for (int x = 0; x < 640; ++x) {
      bitmap.set_pixel(x, y,
                       Rgb{static_cast<std::uint8_t>(1 + x % 100), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>(3 + (x / 100) * 20)});
    }
  }
  return bitmap;
}

// The 24 x 24 box of a knob's outer circle.
bool in_knob_box(int x, int y, Point centre) {
  return x >= centre.x - 12 && x < centre.x + 12 && y >= centre.y - 12 && y < centre.y + 12;
}

const Bitmap& background() {
  static const Bitmap bitmap = gradient_background();
  return bitmap;
}

TEST(KnobOffset, Table) {
  const std::pair<std::int32_t, int> table[] = {
      {0, 0},   {1, 1},   {-1, -1},   {10, 8},   {-10, -8}, {25, 20},    {-25, -20}, {50, 39},
      {64, 50}, {75, 58}, {-75, -58}, {100, 78}, {109, 85}, {-109, -85}, {110, 86},  {-110, -86},
  };
  for (const auto& [value, offset] : table) {
    EXPECT_EQ(knob_offset(value), offset) << "value " << value;
  }
}

TEST(KnobOffset, IsOddOverTheWholeRange) {
  for (std::int32_t v = -110; v <= 110; ++v) {
    EXPECT_EQ(knob_offset(-v), -knob_offset(v)) << "value " << v;
  }
}

TEST(ScaledOffset, IsTheStickViewsOffsetAtScaleOne) {
  for (std::int32_t v = -110; v <= 110; ++v) {
    ASSERT_EQ(scaled_knob_offset(v, 1), knob_offset(v)) << "value " << v;
  }
  for (const int scale : {2, 5, 8}) {
    for (std::int32_t v = -110; v <= 110; ++v) {
      ASSERT_EQ(scaled_knob_offset(v, scale), scale * knob_offset(v)) << "value " << v;
    }
  }
  // Between whole values, straight between their offsets.
  EXPECT_EQ(scaled_knob_offset(63.5, 2), 99);  // 2 x 49 .. 2 x 50
  EXPECT_EQ(scaled_knob_offset(0.5, 1), 0);    // 0.5 to even
  EXPECT_EQ(scaled_knob_offset(1.5, 1), 2);    // 1.5 to even
  EXPECT_EQ(scaled_knob_offset(-0.25, 8), -2);
  int previous = scaled_knob_offset(-110, 8);
  for (double v = -110; v <= 110; v += 0.125) {
    const int offset = scaled_knob_offset(v, 8);
    ASSERT_GE(offset, previous) << "value " << v;
    ASSERT_LE(offset - previous, 2) << "value " << v;
    previous = offset;
  }
}

TEST(KnobCentres, Table) {
  struct Case {
    Values values;
    Point left;
    Point right;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {121, 105}, {522, 105}},
      {{110, 110, 110, 110}, {207, 19}, {436, 19}},
      {{-110, -110, -110, -110}, {35, 191}, {608, 191}},
      {{0, 0, 25, 0}, {141, 105}, {522, 105}},
      {{0, 0, 75, 0}, {179, 105}, {522, 105}},
      {{0, 0, -75, 0}, {63, 105}, {522, 105}},
      {{75, 0, 0, 0}, {121, 105}, {464, 105}},
      // Each value moves one coordinate only: roll the right x (reversed),
      // nick the right y, yaw the left x, gas the left y (up when positive).
      {{10, 0, 0, 0}, {121, 105}, {514, 105}},
      {{0, 10, 0, 0}, {121, 105}, {522, 97}},
      {{0, 0, 10, 0}, {129, 105}, {522, 105}},
      {{0, 0, 0, 10}, {121, 97}, {522, 105}},
      {{-1, 1, -25, 25}, {101, 85}, {523, 104}},
      {{109, -109, 109, -109}, {206, 190}, {437, 190}},
  };
  for (const Case& c : cases) {
    const KnobCentres centres = knob_centres(c.values);
    EXPECT_EQ(centres.left, c.left)
        << c.values[0] << " " << c.values[1] << " " << c.values[2] << " " << c.values[3];
    EXPECT_EQ(centres.right, c.right)
        << c.values[0] << " " << c.values[1] << " " << c.values[2] << " " << c.values[3];
  }
}

// The geometry at a scale is the view's, scaled: radii and pen width of
// the three circles, and centres at scale x home plus the scaled offsets,
// with the view's signs; the six paints go outer, middle, inner, left
// before right.
TEST(KnobGeometry, IsTheViewsAtEveryScale) {
  const auto one = knob_circles(1);
  for (const int scale : {1, 2, 8}) {
    const auto circles = knob_circles(scale);
    for (std::size_t i = 0; i < kKnobCircleCount; ++i) {
      const int r = one[i].radius * scale;
      EXPECT_EQ(circles[i].radius, r) << "scale " << scale;
      EXPECT_EQ(circles[i].rows, ellipse_rows(2 * r, 2 * r, 2 * scale)) << "scale " << scale;
      EXPECT_EQ(circles[i].pen, one[i].pen);
      EXPECT_EQ(circles[i].brush, one[i].brush);
    }
    for (const Values& v : {Values{0, 0, 0, 0}, Values{-37, 64, 91, -110}, Values{10, 0, 0, 1}}) {
      const KnobCentres whole = knob_centres(v);
      const KnobCentres scaled =
          scaled_knob_centres({static_cast<double>(v[0]), static_cast<double>(v[1]),
                               static_cast<double>(v[2]), static_cast<double>(v[3])},
                              scale);
      EXPECT_EQ(scaled.left, (Point{whole.left.x * scale, whole.left.y * scale}));
      EXPECT_EQ(scaled.right, (Point{whole.right.x * scale, whole.right.y * scale}));
    }
  }
  EXPECT_EQ(one[0].radius, 12);
  EXPECT_EQ(one[1].radius, 7);
  EXPECT_EQ(one[2].radius, 3);
  const KnobCentres centres{{1, 2}, {3, 4}};
  const auto paints = knob_paints(centres);
  const std::array<KnobPaint, 6> expected = {
      {{0, {1, 2}}, {0, {3, 4}}, {1, {1, 2}}, {1, {3, 4}}, {2, {1, 2}}, {2, {3, 4}}}};
  EXPECT_EQ(paints, expected);
}

TEST(Drawstick, KnobRingsAcrossTheMiddleOnAPlainBackground) {
  const Rgb paper{10, 200, 30};
  const Bitmap plain(640, 222, paper);
  const Bitmap frame = drawstick(plain, Values{0, 0, 0, 0});
  // Columns 109..132 of row 105 and rows 93..116 of column 121 read, from
  // the outside in: white rim, gray ring, white rim, silver ring, black.
  const char* expected = "WWGGGWWSSBBBBBBSSWWGGGWW";
  const auto code = [&](Rgb c) {
    return c == kKnobWhite    ? 'W'
           : c == kKnobGray   ? 'G'
           : c == kKnobSilver ? 'S'
           : c == kKnobBlack  ? 'B'
           : c == paper       ? '.'
                              : '?';
  };
  std::string across;
  std::string down;
  for (int i = 0; i < 24; ++i) {
    across += code(frame.pixel(109 + i, 105));
    down += code(frame.pixel(121, 93 + i));
  }
  EXPECT_EQ(across, expected);
  EXPECT_EQ(down, expected);
  EXPECT_EQ(frame.pixel(121, 105), kKnobBlack);
  EXPECT_EQ(frame.pixel(120, 104), kKnobBlack);
  EXPECT_EQ(frame.pixel(108, 105), paper);
  EXPECT_EQ(frame.pixel(133, 105), paper);

  // Inside the 24 x 24 box only the table's colours and the background;
  // outside both boxes nothing changed.
  for (int y = 0; y < 222; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Rgb c = frame.pixel(x, y);
      if (in_knob_box(x, y, kLeftStickHome) || in_knob_box(x, y, kRightStickHome)) {
        ASSERT_NE(code(c), '?') << x << "," << y;
      } else {
        ASSERT_EQ(c, paper) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(frame.pixel(109, 93), paper);  // the box's corner lies outside the circle
}

TEST(Drawstick, DrawsTheSixCirclesInOrder) {
  const Values values{-37, 64, 91, -110};
  const KnobCentres c = knob_centres(values);
  Bitmap expected = background();
  const auto circle = [&](Point p, int r, Pen pen, Rgb brush) {
    fill_ellipse(expected, Box{p.x - r, p.y - r, p.x + r, p.y + r}, pen, brush);
  };
  circle(c.left, 12, Pen{kKnobWhite, 2}, kKnobGray);
  circle(c.right, 12, Pen{kKnobWhite, 2}, kKnobGray);
  circle(c.left, 7, Pen{kKnobWhite, 2}, kKnobSilver);
  circle(c.right, 7, Pen{kKnobWhite, 2}, kKnobSilver);
  circle(c.left, 3, Pen{kKnobBlack, 2}, kKnobBlack);
  circle(c.right, 3, Pen{kKnobBlack, 2}, kKnobBlack);
  EXPECT_EQ(drawstick(background(), values), expected);
}

TEST(Drawstick, LeavesTheBackgroundUntouched) {
  const Bitmap before = background();
  Bitmap in_use = background();
  const Bitmap frame = drawstick(in_use, Values{110, -110, 50, 0});
  EXPECT_EQ(in_use, before);
  EXPECT_NE(frame, before);
}

TEST(Drawstick, SecondFrameShowsNoTraceOfTheFirst) {
  const Bitmap first = drawstick(background(), Values{110, 110, 110, 110});
  const Bitmap second = drawstick(background(), Values{-110, -110, -110, -110});
  ASSERT_NE(first, second);
  const KnobCentres c = knob_centres(Values{-110, -110, -110, -110});
  for (int y = 0; y < 222; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool in_knob = in_knob_box(x, y, c.left) || in_knob_box(x, y, c.right);
      if (!in_knob) {
        ASSERT_EQ(second.pixel(x, y), background().pixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(Drawstick, KnobsStayInsideTheVisibleArea) {
  // The control shows picture columns 0..636 and rows 0..209; its
  // bottom-right pixel is picture pixel (636, 209).
  for (const std::int32_t a : {-110, 0, 110}) {
    for (const std::int32_t b : {-110, 0, 110}) {
      const Bitmap frame = drawstick(background(), Values{a, b, -a, b});
      EXPECT_EQ(frame.pixel(636, 209), background().pixel(636, 209));
      for (int y = 0; y < 222; ++y) {
        for (int x = 0; x < 640; ++x) {
          if (x >= 637 || y >= 210) {
            ASSERT_EQ(frame.pixel(x, y), background().pixel(x, y)) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(Drawstick, SmallBackgroundClipsTheKnobs) {
  const Bitmap small(130, 100, Rgb{1, 2, 3});
  const Bitmap frame = drawstick(small, Values{0, 0, 0, 0});
  EXPECT_EQ(frame.width(), 130);
  EXPECT_EQ(frame.pixel(113, 99), kKnobGray);  // the upper part of the left knob
  EXPECT_EQ(frame.pixel(129, 0), (Rgb{1, 2, 3}));
}

}  // namespace
}  // namespace davrinex
