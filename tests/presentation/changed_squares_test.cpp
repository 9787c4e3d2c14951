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

// A view takes each new picture over into the one it shows: after the step
// the two are equal, and what it gives to repaint is the whole picture for
// a new size (none counts as an empty one) or else just the squares of
// kChangedSquareSide that differed, nothing for the same picture again.
TEST(ChangedSquaresTest, TakingChangesOverMakesTheShownPictureTheNewOne) {
  static_assert(kChangedSquareSide == 16);
  const Bitmap frame(40, 20, Rgb{1, 2, 3});
  Bitmap knob_moved = frame;
  knob_moved.set_pixel(17, 3, Rgb{9, 9, 9});
  knob_moved.set_pixel(39, 19, Rgb{9, 9, 9});
  const struct {
    const char* name;
    Bitmap shown;
    Bitmap now;
    bool whole;
    std::vector<std::array<int, 4>> squares;
  } cases[] = {
      {"the same picture again", frame, frame, false, {}},
      {"a few pixels changed", frame, knob_moved, false, {{16, 0, 32, 16}, {32, 16, 40, 20}}},
      {"the first picture", Bitmap(), frame, true, {}},
      {"another size", frame, Bitmap(41, 20, Rgb{1, 2, 3}), true, {}},
      {"the picture removed", frame, Bitmap(), true, {}},
      {"still none", Bitmap(), Bitmap(), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap shown = c.shown;
    const PictureChanges changes = take_changes(shown, c.now);
    EXPECT_EQ(changes.whole, c.whole);
    EXPECT_EQ(Edges(changes.squares), c.squares);
    EXPECT_EQ(shown, c.now);
  }
}

}  // namespace
}  // namespace davrinex
