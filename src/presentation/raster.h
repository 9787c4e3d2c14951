// Filled ellipses with a solid outline, without anti-aliasing: every pixel
// keeps its colour or takes exactly the fill or the pen colour.
#pragma once

#include "presentation/bitmap.h"

namespace davrinex {

// A box with exclusive right and bottom edges: the figure inscribed in it
// spans columns left..right-1 and rows top..bottom-1.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct Pen {
  Rgb colour;
  int width = 1;
};

// Draws the ellipse inscribed in `box`, filled with `brush` and outlined by
// `pen` centred on its boundary. Pixels outside the bitmap are skipped.
void fill_ellipse(Bitmap& target, Box box, Pen pen, Rgb brush);

}  // namespace davrinex
