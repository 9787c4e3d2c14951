#include "presentation/raster.h"

#include <gtest/gtest.h>

namespace davrinex {
namespace {

constexpr Rgb kPaper{10, 200, 30};
constexpr Rgb kInk{255, 0, 0};
constexpr Rgb kFill{0, 0, 255};

struct Extent {
  int left = 1 << 30;
  int top = 1 << 30;
  int right = -1;  // exclusive, like a box
  int bottom = -1;
};

// The smallest box holding every pixel that is not paper.
Extent drawn_extent(const Bitmap& bitmap) {
  Extent e;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      if (bitmap.pixel(x, y) != kPaper) {
        e.left = std::min(e.left, x);
        e.top = std::min(e.top, y);
        e.right = std::max(e.right, x + 1);
        e.bottom = std::max(e.bottom, y + 1);
      }
    }
  }
  return e;
}

TEST(FillEllipse, CircleCoversExactlyTwoRColumnsAndRows) {
  for (int r = 1; r <= 20; ++r) {
    Bitmap bitmap(64, 64, kPaper);
    const int cx = 30;
    const int cy = 33;
    fill_ellipse(bitmap, Box{cx - r, cy - r, cx + r, cy + r}, Pen{kInk, 2}, kFill);
    const Extent e = drawn_extent(bitmap);
    EXPECT_EQ(e.left, cx - r) << "r " << r;
    EXPECT_EQ(e.right, cx + r) << "r " << r;
    EXPECT_EQ(e.top, cy - r) << "r " << r;
    EXPECT_EQ(e.bottom, cy + r) << "r " << r;
  }
}

// Boxes of even and odd sides, circles and flat ellipses, thin and thick
// pens: the properties below hold for every one of them.
struct Figure {
  Box box;
  int pen;
};
const Figure kFigures[] = {
    {{10, 10, 34, 34}, 2}, {{10, 10, 24, 24}, 2}, {{10, 10, 16, 16}, 2}, {{5, 8, 50, 21}, 2},
    {{7, 3, 20, 40}, 3},   {{4, 4, 9, 9}, 1},     {{2, 2, 60, 60}, 5},   {{20, 20, 21, 23}, 2},
};

TEST(FillEllipse, UsesOnlyPenAndBrushAndIsMirrorSymmetric) {
  for (const Figure& f : kFigures) {
    Bitmap bitmap(64, 64, kPaper);
    fill_ellipse(bitmap, f.box, Pen{kInk, f.pen}, kFill);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const Rgb c = bitmap.pixel(x, y);
        ASSERT_TRUE(c == kPaper || c == kInk || c == kFill) << x << "," << y;
        const bool inside =
            x >= f.box.left && x < f.box.right && y >= f.box.top && y < f.box.bottom;
        if (!inside) {
          ASSERT_EQ(c, kPaper) << x << "," << y;
          continue;
        }
        const int mx = f.box.left + f.box.right - 1 - x;
        const int my = f.box.top + f.box.bottom - 1 - y;
        ASSERT_EQ(c, bitmap.pixel(mx, y)) << "mirror in x at " << x << "," << y;
        ASSERT_EQ(c, bitmap.pixel(x, my)) << "mirror in y at " << x << "," << y;
      }
    }
  }
}

TEST(FillEllipse, RowsAreSolidWithThePenOnTheBoundary) {
  for (const Figure& f : kFigures) {
    Bitmap bitmap(64, 64, kPaper);
    fill_ellipse(bitmap, f.box, Pen{kInk, f.pen}, kFill);
    for (int y = f.box.top; y < f.box.bottom; ++y) {
      // Each row reads paper, ink, [fill, ink,] paper: no holes, no stray
      // pixels, the fill never touching the paper.
      std::string pattern;
      for (int x = 0; x < 64; ++x) {
        const Rgb c = bitmap.pixel(x, y);
        const char ch = c == kPaper ? 'p' : c == kInk ? 'i' : 'f';
        if (pattern.empty() || pattern.back() != ch) {
          pattern += ch;
        }
      }
      EXPECT_TRUE(pattern == "p" || pattern == "pip" || pattern == "pifip")
          << "row " << y << ": " << pattern;
    }
  }
}

TEST(FillEllipse, OutlineIsPenWidthPixelsAcrossTheMiddle) {
  for (const int pen : {1, 2, 3}) {
    Bitmap bitmap(40, 40, kPaper);
    fill_ellipse(bitmap, Box{8, 8, 32, 32}, Pen{kInk, pen}, kFill);
    for (int i = 0; i < 12; ++i) {
      const Rgb expected = i < pen ? kInk : kFill;
      EXPECT_EQ(bitmap.pixel(8 + i, 20), expected) << "pen " << pen << " column " << 8 + i;
      EXPECT_EQ(bitmap.pixel(31 - i, 20), expected) << "pen " << pen << " column " << 31 - i;
      EXPECT_EQ(bitmap.pixel(20, 8 + i), expected) << "pen " << pen << " row " << 8 + i;
      EXPECT_EQ(bitmap.pixel(20, 31 - i), expected) << "pen " << pen << " row " << 31 - i;
    }
  }
}

TEST(FillEllipse, PenWiderThanTheFigureLeavesNoFill) {
  Bitmap thick(20, 20, kPaper);
  fill_ellipse(thick, Box{2, 2, 12, 12}, Pen{kInk, 5}, kFill);
  Bitmap plain(20, 20, kPaper);
  fill_ellipse(plain, Box{2, 2, 12, 12}, Pen{kFill, 0}, kInk);
  EXPECT_EQ(thick, plain);  // the same pixels, all in the pen's colour
}

TEST(FillEllipse, ClipsAtTheBitmapEdges) {
  // Drawing over the edge of a small bitmap gives the same pixels as a crop
  // of the same figure on a larger one.
  const Box box{-9, -5, 11, 13};
  Bitmap small(8, 6, kPaper);
  fill_ellipse(small, box, Pen{kInk, 2}, kFill);
  Bitmap large(60, 60, kPaper);
  fill_ellipse(large, Box{box.left + 30, box.top + 30, box.right + 30, box.bottom + 30},
               Pen{kInk, 2}, kFill);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(small.pixel(x, y), large.pixel(x + 30, y + 30)) << x << "," << y;
    }
  }
  Bitmap far(8, 6, kPaper);
  fill_ellipse(far, Box{100, 100, 140, 120}, Pen{kInk, 2}, kFill);
  EXPECT_EQ(far, Bitmap(8, 6, kPaper));
  // Only the rows inside the bitmap are worked out, so a huge figure is cheap.
  Bitmap huge(8, 6, kPaper);
  fill_ellipse(huge, Box{-(1 << 29), -(1 << 29), 1 << 29, 1 << 29}, Pen{kInk, 2}, kFill);
  EXPECT_EQ(huge, Bitmap(8, 6, kFill));
}

TEST(FillEllipse, EmptyBoxDrawsNothing) {
  Bitmap bitmap(10, 10, kPaper);
  fill_ellipse(bitmap, Box{3, 3, 3, 9}, Pen{kInk, 2}, kFill);
  fill_ellipse(bitmap, Box{3, 3, 9, 3}, Pen{kInk, 2}, kFill);
  EXPECT_EQ(bitmap, Bitmap(10, 10, kPaper));
}

TEST(EllipseRows, PaintTheSamePixelsAsFillEllipse) {
  for (const Figure& f : kFigures) {
    Bitmap direct(64, 64, kPaper);
    fill_ellipse(direct, f.box, Pen{kInk, f.pen}, kFill);
    Bitmap painted(64, 64, kPaper);
    const std::vector<EllipseRow> rows =
        ellipse_rows(f.box.right - f.box.left, f.box.bottom - f.box.top, f.pen);
    paint_rows(painted, f.box.left, f.box.top, rows, kInk, kFill);
    EXPECT_EQ(painted, direct);
  }
}

}  // namespace
}  // namespace davrinex
