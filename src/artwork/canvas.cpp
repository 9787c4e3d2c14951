#include "artwork/canvas.h"

#include <cmath>

namespace davrinex::draw {

double smoothstep(double edge0, double edge1, double v) {
  const double t = clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

Canvas::Canvas(int width, int height, Colour fill, double scale)
    : width_(static_cast<int>(std::ceil(width * scale))),
      height_(static_cast<int>(std::ceil(height * scale))),
      scale_(scale),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

Box Canvas::pixels_of(Box units) const {
  if (scale_ == 1) {
    return units;
  }
  return {static_cast<int>(std::floor(units.left * scale_)),
          static_cast<int>(std::floor(units.top * scale_)),
          static_cast<int>(std::ceil(units.right * scale_)),
          static_cast<int>(std::ceil(units.bottom * scale_))};
}

void Canvas::blend(int x, int y, Colour colour, double alpha) {
  Colour& c = at(x, y);
  c = mix(c, colour, alpha);
}

Box Canvas::clip(Box box) const {
  return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, width_),
          std::min(box.bottom, height_)};
}

std::vector<std::uint8_t> Canvas::to_rgb8() const {
  // A 4 x 4 ordered (Bayer) pattern, in units of one step of the 8-bit scale.
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<std::uint8_t> out;
  out.reserve(pixels_.size() * 3);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const double dither = (kBayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
      const Colour c = at(x, y);
      for (double v : {c.r, c.g, c.b}) {
        const double scaled = std::floor(clamp01(v) * 255.0 + 0.5 + dither);
        out.push_back(static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0)));
      }
    }
  }
  return out;
}

double hash01(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return (h >> 8) / 16777216.0;
}

double sine(double radians) {
  // Bring the angle into [-pi, pi], then sum the series far enough for
  // double precision.
  const double turns = std::floor(radians / (2 * kPi) + 0.5);
  const double x = radians - turns * 2 * kPi;
  double term = x;
  double sum = x;
  for (int n = 1; n < 14; ++n) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double cosine(double radians) {
  return sine(radians + kPi / 2);
}

}  // namespace davrinex::draw
