// The PNG format written and read with zlib alone, for the Windows build,
// where Debian's mingw-w64 packages have zlib but no PNG library: the
// chunks, their CRCs and the compressed image data are zlib's; only the
// container and the row filters are spelled out here. It writes unfiltered
// rows, as the libspng build does, and reads 8-bit RGB and RGBA images
// without interlacing, every row filter included.
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/output/png_image.h"

namespace davrinex::exporter {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Appends the number high byte first, as PNG stores it: 1920 (0x780) becomes 00 00 07 80.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

// The casts come before the shifts because a byte promotes to signed int, where 0x80 or more
// shifted by 24 would not fit.
std::uint32_t get_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Appends one chunk: length, type, data, CRC. The length counts the data alone while the CRC
// covers type and data, so `start` is taken after the length is written. `type` is four letters
// and the terminating zero, which is not copied.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
               std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  put_u32(out, static_cast<std::uint32_t>(
                   ::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Picks whichever of left, above and upper left is closest to a + b - c. With a = 10, b = 14, c =
// 8 the estimate is 16, the distances are 6, 2 and 8, and b wins. Ties go to a, then b; the order
// must stay, or rows decode differently from how they were filtered.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

}  // namespace

// Builds the whole uncompressed image first, each row led by its filter byte, then compresses it
// in one call into a single IDAT chunk. A 2 x 2 RGB frame gives 2 * (6 + 1) = 14 bytes before
// compression.
std::vector<std::uint8_t> encode_png(const RgbaFrame& frame, PngChannels channels) {
  const FrameSize size = frame.size();
  const int bytes_per_pixel = channels == PngChannels::rgba ? 4 : 3;
  const std::size_t row_bytes = static_cast<std::size_t>(size.width) * bytes_per_pixel;
  std::vector<std::uint8_t> raw;
  raw.reserve((row_bytes + 1) * static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) {
    raw.push_back(0);  // filter type: none
    const std::uint8_t* in = frame.data() + static_cast<std::size_t>(y) * frame.stride();
    for (int x = 0; x < size.width; ++x) {
      // Frame pixels are four bytes apart whatever is written; for RGB only the first three are
      // copied, which drops the alpha.
      raw.insert(raw.end(), in + x * 4, in + x * 4 + bytes_per_pixel);
    }
  }
  // compressBound gives the worst case, so compress2 has room enough. It then sets packed_size to
  // the real length, and that, not packed.size(), goes into the chunk.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 3) !=
      Z_OK) {
    throw PngError("PNG encoding: zlib failed");
  }

  std::vector<std::uint8_t> png(kSignature.begin(), kSignature.end());
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(size.width));
  put_u32(header, static_cast<std::uint32_t>(size.height));
  header.push_back(8);                             // bits per channel
  header.push_back(bytes_per_pixel == 4 ? 6 : 2);  // RGBA or RGB
  header.insert(header.end(), {0, 0, 0});          // deflate, filters, no interlace
  put_chunk(png, "IHDR", header.data(), header.size());
  put_chunk(png, "IDAT", packed.data(), packed_size);
  put_chunk(png, "IEND", nullptr, 0);
  return png;
}

// Walks the chunks up to IEND, gathering size and compressed data, then inflates everything at
// once and undoes the filters row by row. Chunks of other types are stepped over.
RgbaFrame decode_png(std::span<const std::uint8_t> file) {
  if (file.size() < 8 || std::memcmp(file.data(), kSignature.data(), 8) != 0) {
    throw PngError("PNG decoding: not a PNG file");
  }
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bytes_per_pixel = 0;
  std::vector<std::uint8_t> packed;
  std::size_t at = 8;
  for (;;) {
    // A chunk takes 12 bytes besides its data: length, type and CRC. Both tests compare with what
    // remains instead of adding to `at`, so a huge length cannot wrap around, and `at` never
    // passes the end of the file.
    if (file.size() - at < 12) {
      throw PngError("PNG decoding: truncated file");
    }
    const std::uint32_t length = get_u32(file.data() + at);
    if (length > file.size() - at - 12) {
      throw PngError("PNG decoding: truncated file");
    }
    const std::string type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
    const std::uint8_t* data = file.data() + at + 8;
    if (type == "IHDR" && length == 13) {
      width = get_u32(data);
      height = get_u32(data + 4);
      // Bytes 8, 9 and 12 are bit depth, colour type and interlacing. The size limit also lets
      // width and height fit the int fields of FrameSize.
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0 || width == 0 ||
          height == 0 || width > 65536 || height > 65536) {
        throw PngError("PNG decoding: only 8-bit RGB and RGBA without interlacing");
      }
      bytes_per_pixel = data[9] == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks at any byte, so the pieces are
      // joined in file order before inflating.
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  // Still zero unless an IHDR was accepted, so it doubles as the sign that one was seen.
  if (bytes_per_pixel == 0) {
    throw PngError("PNG decoding: no header");
  }
  const std::size_t row_bytes = static_cast<std::size_t>(width) * bytes_per_pixel;
  std::vector<std::uint8_t> raw((row_bytes + 1) * height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  // raw_size goes in as the room available and comes back as the bytes produced; a stream that
  // ends short is refused as well.
  if (uncompress(raw.data(), &raw_size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      raw_size != raw.size()) {
    throw PngError("PNG decoding: damaged image data");
  }
  RgbaFrame frame(FrameSize{static_cast<int>(width), static_cast<int>(height)});
  // The first row has no row above it, and the filters count that one as zeros.
  std::vector<std::uint8_t> previous(row_bytes, 0);
  std::vector<std::uint8_t> row(row_bytes);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = raw.data() + y * (row_bytes + 1);
    const std::uint8_t filter = in[0];
    for (std::size_t i = 0; i < row_bytes; ++i) {
      // The neighbours are bytes already unfiltered: a one pixel to the left, b above, c above a.
      // Left of the first pixel they count as 0.
      const int a = i >= static_cast<std::size_t>(bytes_per_pixel) ? row[i - bytes_per_pixel] : 0;
      const int b = previous[i];
      const int c =
          i >= static_cast<std::size_t>(bytes_per_pixel) ? previous[i - bytes_per_pixel] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          // The sum is taken in int, so it does not wrap: 200 and 100 average to 150.
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = paeth(a, b, c);
          break;
        default:
          throw PngError("PNG decoding: unknown row filter");
      }
      // Filter arithmetic is modulo 256, which the cast supplies: 250 + 10 gives 4.
      row[i] = static_cast<std::uint8_t>(in[1 + i] + predicted);
    }
    std::uint8_t* out = frame.data() + y * frame.stride();
    for (std::uint32_t x = 0; x < width; ++x) {
      std::memcpy(out + x * 4, row.data() + x * bytes_per_pixel,
                  static_cast<std::size_t>(bytes_per_pixel));
      out[x * 4 + 3] = bytes_per_pixel == 4 ? row[x * bytes_per_pixel + 3] : 255;
    }
    // The finished row becomes the one above. The old buffer needs no clearing, since each byte is
    // written before it is read as a left neighbour.
    previous.swap(row);
  }
  return frame;
}

}  // namespace davrinex::exporter
