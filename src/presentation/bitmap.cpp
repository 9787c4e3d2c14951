#include "presentation/bitmap.h"

#include <cassert>

namespace davrinex {

Bitmap::Bitmap(int width, int height, Rgb fill)
    : width_(width > 0 && height > 0 ? width : 0),
      height_(width > 0 && height > 0 ? height : 0),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3) {
  for (std::size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = fill.b;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.r;
  }
}

Rgb Bitmap::pixel(int x, int y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_);
  const std::uint8_t* p =
      pixels_.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3;
  return Rgb{p[2], p[1], p[0]};
}

void Bitmap::set_pixel(int x, int y, Rgb colour) {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_);
  std::uint8_t* p =
      pixels_.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3;
  p[0] = colour.b;
  p[1] = colour.g;
  p[2] = colour.r;
}

}  // namespace davrinex
