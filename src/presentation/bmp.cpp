#include "presentation/bmp.h"

#include <cstring>
#include <limits>

namespace davrinex {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// Each stored row is padded with zero bytes to a multiple of 4.
std::size_t padded_row_bytes(int width) {
  return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
  }
}

std::uint16_t get_u16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
         (static_cast<std::uint32_t>(in[at + 2]) << 16) |
         (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

}  // namespace

Bitmap read_bmp(std::span<const std::uint8_t> file) {
  if (file.size() < kFileHeaderSize + 4) {
    throw BmpError("Bitmap file is truncated");
  }
  if (file[0] != 'B' || file[1] != 'M') {
    throw BmpError("Not a bitmap file");
  }
  const std::uint32_t offset = get_u32(file, 10);
  const std::uint32_t info_size = get_u32(file, 14);
  if (info_size != kInfoHeaderSize) {
    throw BmpError("Unsupported bitmap header");
  }
  if (file.size() < kPixelOffset) {
    throw BmpError("Bitmap file is truncated");
  }
  const auto width = static_cast<std::int32_t>(get_u32(file, 18));
  const auto height = static_cast<std::int32_t>(get_u32(file, 22));
  const std::uint16_t planes = get_u16(file, 26);
  const std::uint16_t bits = get_u16(file, 28);
  const std::uint32_t compression = get_u32(file, 30);
  if (planes != 1) {
    throw BmpError("Unsupported bitmap planes");
  }
  if (bits != 24) {
    throw BmpError("Only 24-bit bitmaps are supported");
  }
  if (compression != 0) {
    throw BmpError("Compressed bitmaps are not supported");
  }
  // A negative height marks rows stored top-down; the limits keep the
  // size arithmetic below far from overflow.
  constexpr std::int32_t kMaxSide = 1 << 15;
  if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) {
    throw BmpError("Unsupported bitmap size");
  }
  const bool top_down = height < 0;
  const int rows = top_down ? -height : height;
  const std::size_t row_bytes = padded_row_bytes(width);
  if (offset < kPixelOffset || offset > file.size() ||
      file.size() - offset < row_bytes * static_cast<std::size_t>(rows)) {
    throw BmpError("Bitmap file is truncated");
  }

  Bitmap bitmap(width, rows);
  for (int y = 0; y < rows; ++y) {
    const int stored = top_down ? y : rows - 1 - y;
    std::memcpy(bitmap.data() + static_cast<std::size_t>(y) * bitmap.stride(),
                file.data() + offset + static_cast<std::size_t>(stored) * row_bytes,
                bitmap.stride());
  }
  return bitmap;
}

std::vector<std::uint8_t> write_bmp(const Bitmap& bitmap) {
  const std::size_t row_bytes = padded_row_bytes(bitmap.width());
  const std::size_t image_size = row_bytes * static_cast<std::size_t>(bitmap.height());
  if (kPixelOffset + image_size > std::numeric_limits<std::uint32_t>::max()) {
    throw BmpError("Bitmap is too large");
  }
  const auto image_size32 = static_cast<std::uint32_t>(image_size);

  std::vector<std::uint8_t> out;
  out.reserve(kPixelOffset + image_size);
  out.push_back('B');
  out.push_back('M');
  put_u32(out, static_cast<std::uint32_t>(kPixelOffset) + image_size32);
  put_u32(out, 0);  // reserved
  put_u32(out, static_cast<std::uint32_t>(kPixelOffset));
  put_u32(out, static_cast<std::uint32_t>(kInfoHeaderSize));
  put_u32(out, static_cast<std::uint32_t>(bitmap.width()));
  put_u32(out, static_cast<std::uint32_t>(bitmap.height()));  // positive: bottom-up
  put_u16(out, 1);                                            // planes
  put_u16(out, 24);                                           // bits per pixel
  put_u32(out, 0);                                            // no compression
  put_u32(out, image_size32);
  put_u32(out, kPixelsPerMetre);
  put_u32(out, kPixelsPerMetre);
  put_u32(out, 0);  // colours used
  put_u32(out, 0);  // important colours

  const std::size_t padding = row_bytes - bitmap.stride();
  for (int y = bitmap.height() - 1; y >= 0; --y) {
    const std::uint8_t* row = bitmap.data() + static_cast<std::size_t>(y) * bitmap.stride();
    out.insert(out.end(), row, row + bitmap.stride());
    out.insert(out.end(), padding, 0);
  }
  return out;
}

}  // namespace davrinex
