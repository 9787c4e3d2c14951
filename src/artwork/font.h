// Our own 5 x 7 pixel font for the small printed labels of the artwork:
// capitals, digits, the few small letters the labels use and some signs.
// Letters it does not know are drawn as blanks.
#pragma once

#include <string_view>

#include "artwork/canvas.h"

namespace davrinex::draw {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
// One blank column between letters.
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;

// Width in font pixels of the text, without the space after its last letter.
int text_width(std::string_view text);

// Draws the text with its top-left font pixel at (x, y); each font pixel is
// a square of side scale, anti-aliased when the square falls between pixels.
void draw_text(Canvas& canvas, double x, double y, std::string_view text, Colour colour,
               double scale = 1.0);

}  // namespace davrinex::draw
