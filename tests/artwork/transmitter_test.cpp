#include "artwork/transmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "assets.h"
#include "presentation/bmp.h"

namespace davrinex::draw {
namespace {

// At scale 1 the drawing is the program's picture, byte for byte.
TEST(Transmitter, AtScaleOneIsTheProgramsPicture) {
  const Bitmap program = read_bmp(assets::transmitter_bmp());
  const Bitmap drawn = transmitter_picture(1);
  ASSERT_EQ(drawn.width(), program.width());
  ASSERT_EQ(drawn.height(), program.height());
  EXPECT_TRUE(std::equal(drawn.data(), drawn.data() + drawn.size_bytes(), program.data()));
}

int luma(Rgb c) {
  return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

// The mean difference in luma over a box of two pictures of one size.
double mean_difference(const Bitmap& a, const Bitmap& b, int left, int top, int right, int bottom) {
  double sum = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      sum += std::abs(luma(a.pixel(x, y)) - luma(b.pixel(x, y)));
    }
  }
  return sum / ((right - left) * (bottom - top));
}

Bitmap pixel_repeated(const Bitmap& picture, int scale) {
  Bitmap large(picture.width() * scale, picture.height() * scale);
  for (int y = 0; y < large.height(); ++y) {
    for (int x = 0; x < large.width(); ++x) {
      large.set_pixel(x, y, picture.pixel(x / scale, y / scale));
    }
  }
  return large;
}

// Each pixel the mean of a square of `factor` x `factor` pixels.
Bitmap reduced(const Bitmap& picture, int factor) {
  Bitmap small(picture.width() / factor, picture.height() / factor);
  for (int y = 0; y < small.height(); ++y) {
    for (int x = 0; x < small.width(); ++x) {
      int sum[3] = {};
      for (int j = 0; j < factor; ++j) {
        for (int i = 0; i < factor; ++i) {
          const Rgb c = picture.pixel(x * factor + i, y * factor + j);
          sum[0] += c.r;
          sum[1] += c.g;
          sum[2] += c.b;
        }
      }
      const int n = factor * factor;
      small.set_pixel(x, y,
                      {static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                       static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                       static_cast<std::uint8_t>((sum[2] + n / 2) / n)});
    }
  }
  return small;
}

// How sharp the picture is at scale 3, stated as how near it comes to its
// own shapes: the reference is the drawing at scale 6 averaged down to
// scale 3 (each pixel the mean of four samples' pixels). Over the label
// panel (units 241..402 across, 14..66 down: its lettering, its lamps and
// its bevelled edges) the drawing at scale 3 lies less than half as far
// from that reference, in mean luma difference, as the scale-1 picture
// enlarged pixel by pixel, whose edges are steps of three pixels.
TEST(Transmitter, AtScaleThreeTheLetteringIsSharperThanAnEnlargement) {
  const Bitmap drawn = transmitter_picture(3);
  ASSERT_EQ(drawn.width(), 3 * 640);
  ASSERT_EQ(drawn.height(), 3 * 222);
  const Bitmap reference = reduced(transmitter_picture(6), 2);
  const Bitmap enlarged = pixel_repeated(transmitter_picture(1), 3);
  const int box[] = {3 * 241, 3 * 14, 3 * 402, 3 * 66};
  const double sharp = mean_difference(drawn, reference, box[0], box[1], box[2], box[3]);
  const double blocky = mean_difference(enlarged, reference, box[0], box[1], box[2], box[3]);
  std::printf("mean luma difference from the reference: drawn %.2f, enlarged %.2f\n", sharp,
              blocky);
  EXPECT_LT(sharp, 0.5 * blocky);
}

}  // namespace
}  // namespace davrinex::draw
