// Filled ellipses with a solid outline, without anti-aliasing: every pixel
// keeps its colour or takes exactly the fill or the pen colour. Which pixels
// an ellipse covers is computed in exact integer arithmetic, so a figure is
// the same on every run and mirror-symmetric about its box's centre.
#pragma once

#include <span>
#include <vector>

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
  int width = 1;  // pixels; 0 draws no outline
};

// Draws the ellipse inscribed in `box`, filled with `brush` and outlined by
// `pen` along its boundary, the outline lying inside the box. Pixels outside
// the bitmap are skipped. A box with a side longer than 2^30 draws nothing.
void fill_ellipse(Bitmap& target, Box box, Pen pen, Rgb brush);

// One row of an ellipse, in columns counted from the box's left edge: the
// row covers outer_begin..outer_end-1, and of those inner_begin..inner_end-1
// take the brush and the rest the pen. Empty ranges have begin == end.
struct EllipseRow {
  int outer_begin = 0;
  int outer_end = 0;
  int inner_begin = 0;
  int inner_end = 0;
  friend bool operator==(const EllipseRow&, const EllipseRow&) = default;
};

// The rows, top first, of the ellipse that fill_ellipse draws in a box of
// the given size with an outline `pen_width` pixels wide. Callers that draw
// the same figure often compute these once and paint them with paint_rows.
std::vector<EllipseRow> ellipse_rows(int width, int height, int pen_width);

// Paints rows from ellipse_rows with the box's top-left corner at
// (left, top); pixels outside the bitmap are skipped.
void paint_rows(Bitmap& target, int left, int top, std::span<const EllipseRow> rows, Rgb pen,
                Rgb brush);

}  // namespace davrinex
