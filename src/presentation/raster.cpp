#include "presentation/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace davrinex {
namespace {

constexpr std::int64_t kMaxSide = std::int64_t{1} << 30;

// floor(a * b / c) for a, b >= 0 and c > 0 whose result fits 64 bits. The
// product of four box sides needs more than 64 bits for large boxes.
std::int64_t multiply_divide(std::int64_t a, std::int64_t b, std::int64_t c) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = __int128;
  return static_cast<std::int64_t>(Wide{a} * b / c);
#else
  // 32-bit targets have no 128-bit integer: an estimate in long double,
  // put right by comparing exact 128-bit products built from 32-bit halves.
  struct Product {
    std::uint64_t high, low;
  };
  const auto multiply = [](std::uint64_t x, std::uint64_t y) {
    const std::uint64_t lo_lo = (x & 0xffffffffu) * (y & 0xffffffffu);
    const std::uint64_t hi_lo = (x >> 32) * (y & 0xffffffffu);
    const std::uint64_t lo_hi = (x & 0xffffffffu) * (y >> 32);
    const std::uint64_t cross = (lo_lo >> 32) + (hi_lo & 0xffffffffu) + lo_hi;
    return Product{(x >> 32) * (y >> 32) + (hi_lo >> 32) + (cross >> 32),
                   (cross << 32) | (lo_lo & 0xffffffffu)};
  };
  const auto at_most = [](Product x, Product y) {
    return x.high < y.high || (x.high == y.high && x.low <= y.low);
  };
  const Product target = multiply(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
  auto q = static_cast<std::int64_t>(static_cast<long double>(a) * b / c);
  q = std::max<std::int64_t>(q, 0);
  const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
  while (q > 0 && !at_most(multiply(u(q), u(c)), target)) {
    --q;
  }
  while (at_most(multiply(u(q + 1), u(c)), target)) {
    ++q;
  }
  return q;
#endif
}

// The largest n with n * n <= v, for 0 <= v <= 2^62.
std::int64_t isqrt(std::int64_t v) {
  auto n = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(v)));
  while (n > 0 && n * n > v) {
    --n;
  }
  while ((n + 1) * (n + 1) <= v) {
    ++n;
  }
  return n;
}

struct Span {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

// The pixels of row `row` of the ellipse inscribed in a box of w x h pixels
// whose centres lie inside or on the ellipse. Coordinates are doubled so
// that pixel centres and the box centre are whole numbers: pixel i lies at
// X = 2i + 1 - w from the centre, and it is covered when
// X^2 h^2 + Y^2 w^2 <= w^2 h^2. The test depends on X^2 and Y^2 only, so
// the figure is mirror-symmetric in both directions.
Span ellipse_span(std::int64_t w, std::int64_t h, std::int64_t row) {
  if (w <= 0 || h <= 0 || row < 0 || row >= h) {
    return {};
  }
  const std::int64_t y = 2 * row + 1 - h;
  const std::int64_t hh = h * h;
  const std::int64_t limit = multiply_divide(w * w, hh - y * y, hh);  // bound on X^2
  std::int64_t x = isqrt(limit);
  // X has the parity of w + 1.
  if (((x + w + 1) & 1) != 0) {
    --x;
  }
  if (x < 0) {
    return {};
  }
  return {(w - 1 - x) / 2, (w - 1 + x) / 2 + 1};
}

EllipseRow ellipse_row(std::int64_t w, std::int64_t h, std::int64_t pen, std::int64_t row) {
  const Span outer = ellipse_span(w, h, row);
  // The brush fills the ellipse of the box shrunk by the pen width on every
  // side; it has the same centre, so it lies within the outer figure.
  Span inner = ellipse_span(w - 2 * pen, h - 2 * pen, row - pen);
  if (inner.begin == inner.end) {
    inner = {outer.end, outer.end};
  } else {
    inner.begin += pen;
    inner.end += pen;
  }
  return {static_cast<int>(outer.begin), static_cast<int>(outer.end), static_cast<int>(inner.begin),
          static_cast<int>(inner.end)};
}

void paint_run(std::uint8_t* row, std::int64_t begin, std::int64_t end, Rgb colour) {
  for (std::int64_t x = begin; x < end; ++x) {
    std::uint8_t* p = row + x * 3;
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
  }
}

void paint_row(Bitmap& target, std::int64_t left, std::int64_t y, const EllipseRow& r, Rgb pen,
               Rgb brush) {
  std::uint8_t* row = target.data() + static_cast<std::size_t>(y) * target.stride();
  const std::int64_t width = target.width();
  const auto clip = [&](std::int64_t x) { return std::clamp<std::int64_t>(left + x, 0, width); };
  paint_run(row, clip(r.outer_begin), clip(r.inner_begin), pen);
  paint_run(row, clip(r.inner_begin), clip(r.inner_end), brush);
  paint_run(row, clip(r.inner_end), clip(r.outer_end), pen);
}

}  // namespace

std::vector<EllipseRow> ellipse_rows(int width, int height, int pen_width) {
  std::vector<EllipseRow> rows;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return rows;
  }
  rows.reserve(static_cast<std::size_t>(height));
  const std::int64_t pen = std::max(pen_width, 0);
  for (int y = 0; y < height; ++y) {
    rows.push_back(ellipse_row(width, height, pen, y));
  }
  return rows;
}

void paint_rows(Bitmap& target, int left, int top, std::span<const EllipseRow> rows, Rgb pen,
                Rgb brush) {
  const std::int64_t first = std::max<std::int64_t>(0, -std::int64_t{top});
  const std::int64_t last = std::min<std::int64_t>(
      static_cast<std::int64_t>(rows.size()), std::int64_t{target.height()} - std::int64_t{top});
  for (std::int64_t i = first; i < last; ++i) {
    paint_row(target, left, top + i, rows[static_cast<std::size_t>(i)], pen, brush);
  }
}

void fill_ellipse(Bitmap& target, Box box, Pen pen, Rgb brush) {
  const std::int64_t left = std::min(box.left, box.right);
  const std::int64_t right = std::max(box.left, box.right);
  const std::int64_t top = std::min(box.top, box.bottom);
  const std::int64_t bottom = std::max(box.top, box.bottom);
  const std::int64_t w = right - left;
  const std::int64_t h = bottom - top;
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || target.empty()) {
    return;
  }
  const std::int64_t pen_width = std::max(pen.width, 0);
  // Only the rows inside the bitmap are computed, so a huge box costs no
  // more than the picture's height.
  const std::int64_t first = std::max<std::int64_t>(top, 0);
  const std::int64_t last = std::min<std::int64_t>(bottom, target.height());
  for (std::int64_t y = first; y < last; ++y) {
    paint_row(target, left, y, ellipse_row(w, h, pen_width, y - top), pen.colour, brush);
  }
}

}  // namespace davrinex
