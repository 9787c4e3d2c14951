// Where a new frame differs from the one a view shows, in squares of a
// fixed size: what the view must take over and repaint, so that a frame in
// which the knobs move costs the knobs, not the whole transmitter. Plain
// comparisons of bytes; the views do the repainting.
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

}  // namespace davrinex
