// PNG files for previews and the documentation pictures: 8-bit RGB or RGBA,
// encoded by libspng (with zlib) at its strongest compression, so that the
// committed pictures stay small.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace davrinex::draw {

// pixels: top row first, channels (3 or 4) bytes per pixel, no padding.
std::vector<std::uint8_t> encode_png(int width, int height, int channels,
                                     std::span<const std::uint8_t> pixels);

// Writes the bytes to the file; throws std::runtime_error when it cannot.
void write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace davrinex::draw
