// PNG files of overlay frames through libspng (with zlib): RGBA when the
// frame has transparent pixels to keep, RGB otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "export/core/frame.h"

namespace davrinex::exporter {

class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PngChannels { rgb, rgba };

// Raises PngError when the library refuses.
std::vector<std::uint8_t> encode_png(const RgbaFrame& frame, PngChannels channels);

// Any PNG the library reads, as 8-bit RGBA; raises PngError.
RgbaFrame decode_png(std::span<const std::uint8_t> file);

}  // namespace davrinex::exporter
