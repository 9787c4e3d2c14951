// Where a new frame differs from the one a view shows, in squares of a
// fixed size, and the step that takes those squares over: what the view
// must repaint, so that a frame in which the knobs move costs the knobs,
// not the whole transmitter. Plain comparisons and copies of bytes, the
// same for every binding; the views convert and repaint.
#pragma once

#include <vector>

#include "presentation/bitmap.h"
#include "presentation/raster.h"

namespace davrinex {

// The side of the squares in which the stick view's frames are compared and
// repainted, in every binding.
inline constexpr int kChangedSquareSide = 16;

// The squares of `side` pixels (smaller at the right and bottom edges), in
// rows from the top, in which `now` differs from `before`. Both pictures
// must have the same size.
std::vector<Box> changed_squares(const Bitmap& before, const Bitmap& now, int side);

// Copies the pixels of `box` from `from` into `to`, of the same size.
void copy_box(const Bitmap& from, Bitmap& to, const Box& box);

// What a view repaints once it has taken a new picture over.
struct PictureChanges {
  bool whole = false;        // the picture has another size and was taken whole
  std::vector<Box> squares;  // else the squares that differed, copied over
};

// Makes `shown`, the picture a view keeps of what it shows, equal to `now`:
// a picture of the same size by copying the squares of kChangedSquareSide
// in which the two differ, one of another size whole (an empty picture
// stands for none). Gives what the view must repaint; it converts those
// squares into its screen's format, where it keeps one.
PictureChanges take_changes(Bitmap& shown, const Bitmap& now);

}  // namespace davrinex
