#include "artwork/font.h"

#include <array>
#include <cmath>

namespace davrinex::draw {
namespace {

struct Glyph {
  char letter;
  std::array<const char*, kGlyphHeight> rows;  // '#' is ink
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'a', {"     ", "     ", " ### ", "    #", " ####", "#   #", " ####"}},
    {'e', {"     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "}},
    {'l', {" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'m', {"     ", "     ", "## # ", "# # #", "# # #", "# # #", "#   #"}},
    {'o', {"     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "}},
    {'r', {"     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "}},
    {'w', {"     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # "}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
};
// clang-format on

const Glyph* find_glyph(char letter) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.letter == letter) {
      return &glyph;
    }
  }
  return nullptr;
}

bool ink(const Glyph& glyph, int col, int row) {
  return glyph.rows[row][col] == '#';
}

}  // namespace

int text_width(std::string_view text) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance - 1;
}

void draw_text(Canvas& canvas, double x, double y, std::string_view text, Colour colour,
               double scale) {
  const int width = text_width(text);
  const Box box{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                static_cast<int>(std::ceil(x + width * scale)) + 1,
                static_cast<int>(std::ceil(y + kGlyphHeight * scale)) + 1};
  // Whether font pixel (column, row) of the text is inked.
  const auto inked = [&](int column, int row) {
    if (column < 0 || row < 0 || row >= kGlyphHeight) {
      return false;
    }
    const auto letter = static_cast<std::size_t>(column / kGlyphAdvance);
    const int col = column % kGlyphAdvance;
    if (letter >= text.size() || col >= kGlyphWidth) {
      return false;
    }
    const Glyph* glyph = find_glyph(text[letter]);
    return glyph != nullptr && ink(*glyph, col, row);
  };
  const auto inside = [&](double px, double py) {
    const double fx = (px - x) / scale;
    const double fy = (py - y) / scale;
    if (fx < 0 || fy < 0 || fy >= kGlyphHeight) {
      return false;
    }
    return inked(static_cast<int>(fx), static_cast<int>(fy));
  };
  // Drawn larger than its pixels, a letter follows the outline that its
  // pixels suggest: the ink between the font pixels' centres, taken
  // bilinearly, at the level of half a pixel (a little less, so that
  // diagonal strokes stay joined). Straight edges stay where the squares'
  // edges are; corners and diagonals lose their steps.
  const auto smooth_inside = [&](double px, double py) {
    const double u = (px - x) / scale - 0.5;
    const double v = (py - y) / scale - 0.5;
    const double cu = std::floor(u);
    const double cv = std::floor(v);
    const double tu = u - cu;
    const double tv = v - cv;
    const int c = static_cast<int>(cu);
    const int r = static_cast<int>(cv);
    const auto at = [&](int dc, int dr) { return inked(c + dc, r + dr) ? 1.0 : 0.0; };
    const double top = at(0, 0) * (1 - tu) + at(1, 0) * tu;
    const double bottom = at(0, 1) * (1 - tu) + at(1, 1) * tu;
    return top * (1 - tv) + bottom * tv > 0.45;
  };
  if (canvas.scale() > 1) {
    fill(
        canvas, box, smooth_inside, [&](double, double) { return colour; }, 6);
  } else {
    fill(canvas, box, inside, [&](double, double) { return colour; });
  }
}

}  // namespace davrinex::draw
