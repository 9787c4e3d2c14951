// Reading and writing the Windows bitmap format of the stick view's
// background: "BM", a 40-byte information header, 24 bits per pixel, no
// compression, rows stored bottom-up and padded to 4 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "presentation/bitmap.h"

namespace davrinex {

class BmpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Accepts uncompressed 24-bit bitmaps with a 40-byte information header,
// stored bottom-up or top-down; raises BmpError for anything else.
Bitmap read_bmp(std::span<const std::uint8_t> file);

// Writes bottom-up, 3780 pixels per metre both ways, no colour table.
std::vector<std::uint8_t> write_bmp(const Bitmap& bitmap);

}  // namespace davrinex
