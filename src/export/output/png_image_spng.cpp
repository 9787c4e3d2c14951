/*
 * Converts frames to PNG bytes and PNG bytes back to frames, all in memory, through libspng. Each
 * call makes its own context and frees it on return or throw, so calls share no state. Encoding
 * sets the options, then the header, then feeds pixels, and takes the finished buffer last;
 * decoding needs the header first, to size the frame it decodes into. Failing library calls end as
 * PngError by way of check().
 */
#include <spng.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "export/output/png_image.h"

namespace davrinex::exporter {
namespace {

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// Zero is libspng's success code. `what` names the step, giving messages such as "PNG header: ..."
// followed by the library's own text.
void check(int status, const char* what) {
  if (status != 0) {
    throw PngError(std::string("PNG ") + what + ": " + spng_strerror(status));
  }
}

}  // namespace

std::vector<std::uint8_t> encode_png(const RgbaFrame& frame, PngChannels channels) {
  Context context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) {
    throw PngError("PNG encoder: out of memory");
  }
  // Makes libspng collect the file in a buffer of its own, which spng_get_png_buffer hands over
  // below; it has to be set before encoding starts.
  check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), "encoder");
  // Overlay frames are large flat areas: unfiltered rows at a middle zlib
  // level compress them about as well as the adaptive filters do, in a
  // third to a tenth of the time.
  check(spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE), "encoder");
  check(spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, 3), "encoder");
  const FrameSize size = frame.size();
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(size.width);
  header.height = static_cast<std::uint32_t>(size.height);
  header.bit_depth = 8;
  header.color_type =
      channels == PngChannels::rgba ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  check(spng_set_ihdr(context.get(), &header), "header");

  if (channels == PngChannels::rgba) {
    // SPNG_FMT_PNG means the pixels already have the header's layout, so the frame goes in whole
    // and its rows must lie without padding.
    check(spng_encode_image(context.get(), frame.data(), frame.size_bytes(), SPNG_FMT_PNG,
                            SPNG_ENCODE_FINALIZE),
          "encoding");
  } else {
    // Row by row, dropping the alpha of each row as it goes.
    check(spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                            SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
          "encoding");
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size.width) * 3);
    for (int y = 0; y < size.height; ++y) {
      const std::uint8_t* in = frame.data() + static_cast<std::size_t>(y) * frame.stride();
      for (int x = 0; x < size.width; ++x) {
        row[x * 3 + 0] = in[x * 4 + 0];
        row[x * 3 + 1] = in[x * 4 + 1];
        row[x * 3 + 2] = in[x * 4 + 2];
      }
      const int status = spng_encode_row(context.get(), row.data(), row.size());
      // SPNG_EOI is how libspng reports that the last row is in. It is nonzero, so check() would
      // take this normal end for a failure.
      if (status != 0 && status != SPNG_EOI) {
        check(status, "encoding");
      }
    }
  }

  int error = 0;
  std::size_t length = 0;
  void* buffer = spng_get_png_buffer(context.get(), &length, &error);
  check(error, "encoding");
  if (buffer == nullptr) {
    throw PngError("PNG encoding: no data");
  }
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  // The buffer now belongs to the caller and came from malloc, so it is copied out and released
  // with free, not delete.
  std::vector<std::uint8_t> png(bytes, bytes + length);
  std::free(buffer);
  return png;
}

RgbaFrame decode_png(std::span<const std::uint8_t> file) {
  Context context(spng_ctx_new(0));
  if (!context) {
    throw PngError("PNG decoder: out of memory");
  }
  check(spng_set_png_buffer(context.get(), file.data(), file.size()), "decoder");
  spng_ihdr header{};
  check(spng_get_ihdr(context.get(), &header), "header");
  RgbaFrame frame(FrameSize{static_cast<int>(header.width), static_cast<int>(header.height)});
  // SPNG_FMT_RGBA8 has the library convert other colour types and depths, which is why four bytes
  // a pixel fit them all.
  check(spng_decode_image(context.get(), frame.data(), frame.size_bytes(), SPNG_FMT_RGBA8, 0),
        "decoding");
  return frame;
}

}  // namespace davrinex::exporter
