#include "presentation/changed_squares.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace davrinex {
namespace {

// Left, top, right, bottom of each box.
std::vector<std::array<int, 4>> Edges(const std::vector<Box>& boxes) {
  std::vector<std::array<int, 4>> edges;
  for (const Box& box : boxes) {
    edges.push_back({box.left, box.top, box.right, box.bottom});
  }
  return edges;
}

TEST(ChangedSquaresTest, TheSamePictureHasNoChangedSquare) {
  const Bitmap picture(40, 20, Rgb{1, 2, 3});
  EXPECT_TRUE(changed_squares(picture, picture, 16).empty());
}

TEST(ChangedSquaresTest, EachChangedPixelMarksItsSquareOnceAndEdgeSquaresAreCut) {
  const Bitmap before(40, 20, Rgb{1, 2, 3});
  Bitmap now = before;
  now.set_pixel(0, 0, Rgb{9, 9, 9});
  now.set_pixel(15, 15, Rgb{9, 9, 9});  // the same square
  now.set_pixel(16, 0, Rgb{1, 2, 4});   // one byte of one pixel
  now.set_pixel(39, 19, Rgb{9, 9, 9});  // the last pixel
  EXPECT_EQ(Edges(changed_squares(before, now, 16)),
            (std::vector<std::array<int, 4>>{{0, 0, 16, 16}, {16, 0, 32, 16}, {32, 16, 40, 20}}));
}

TEST(ChangedSquaresTest, CopyingTheChangedSquaresMakesThePicturesEqual) {
  Bitmap shown(37, 23, Rgb{1, 2, 3});
  Bitmap now = shown;
  for (int i = 0; i < 23; i += 5) {
    now.set_pixel(i, i, Rgb{200, static_cast<std::uint8_t>(i), 7});
  }
  for (const Box& box : changed_squares(shown, now, 8)) {
    copy_box(now, shown, box);
  }
  EXPECT_EQ(shown, now);
}

}  // namespace
}  // namespace davrinex
