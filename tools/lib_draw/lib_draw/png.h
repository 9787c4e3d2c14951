// A minimal PNG encoder for previews and the documentation pictures: 8-bit
// RGB or RGBA, no filtering, the image data kept in stored (uncompressed)
// deflate blocks so that no compression library is needed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace davrinex::draw {

// pixels: top row first, channels (3 or 4) bytes per pixel, no padding.
std::vector<std::uint8_t> encode_png(int width, int height, int channels,
                                     std::span<const std::uint8_t> pixels);

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

// Writes the bytes to the file; throws std::runtime_error when it cannot.
void write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace davrinex::draw
