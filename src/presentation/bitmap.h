// A 24-bit picture in memory: the background of the stick view and every
// frame drawn over it. Rows run top-down; each pixel is three bytes in the
// order blue, green, red, as in a Windows bitmap. Reading and writing files
// is bmp.h's; drawing is raster.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace davrinex {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Rgb fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Bytes of one row (width * 3, no padding); row y starts at y * stride().
  std::size_t stride() const { return static_cast<std::size_t>(width_) * 3; }
  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* data() { return pixels_.data(); }
  std::size_t size_bytes() const { return pixels_.size(); }

  // (x, y) must lie inside the picture.
  Rgb pixel(int x, int y) const;
  void set_pixel(int x, int y, Rgb colour);

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;  // B, G, R per pixel, top row first
};

}  // namespace davrinex
