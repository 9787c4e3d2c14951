#include "presentation/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace davrinex {
namespace {

Bitmap gradient(int width, int height) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.set_pixel(x, y,
                       Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>(x * 7 + y * 3)});
    }
  }
  return bitmap;
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void put_u32_at(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

TEST(WriteBmp, HeadersOfTheBackgroundSizeAreExact) {
  const std::vector<std::uint8_t> file = write_bmp(gradient(640, 222));
  const std::array<std::uint8_t, 54> expected = {
      'B',  'M',               // magic
      0x36, 0x81, 0x06, 0x00,  // file size 426,294
      0,    0,    0,    0,     // reserved
      54,   0,    0,    0,     // pixel offset
      40,   0,    0,    0,     // information header size
      0x80, 0x02, 0,    0,     // width 640
      0xDE, 0,    0,    0,     // height 222, bottom-up
      1,    0,                 // planes
      24,   0,                 // bits per pixel
      0,    0,    0,    0,     // no compression
      0x00, 0x81, 0x06, 0x00,  // image size 426,240
      0xC4, 0x0E, 0,    0,     // 3780 pixels per metre across
      0xC4, 0x0E, 0,    0,     // and down
      0,    0,    0,    0,     // colours used
      0,    0,    0,    0};    // important colours
  ASSERT_EQ(file.size(), 426294u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(file[i], expected[i]) << "byte " << i;
  }
}

TEST(WriteBmp, StoresRowsBottomUpInBlueGreenRed) {
  const Bitmap bitmap = gradient(640, 222);
  const std::vector<std::uint8_t> file = write_bmp(bitmap);
  // 1920-byte rows without fill: the first stored row is the bottom one.
  EXPECT_EQ(std::memcmp(file.data() + 54, bitmap.data() + 221 * 1920, 1920), 0);
  EXPECT_EQ(std::memcmp(file.data() + 54 + 221 * 1920, bitmap.data(), 1920), 0);
  const Rgb last = bitmap.pixel(639, 0);
  EXPECT_EQ(file[file.size() - 3], last.b);
  EXPECT_EQ(file[file.size() - 2], last.g);
  EXPECT_EQ(file[file.size() - 1], last.r);
}

TEST(WriteBmp, PadsRowsToFourBytesWithZeros) {
  const std::vector<std::uint8_t> file = write_bmp(gradient(5, 3));  // 15 bytes, padded to 16
  ASSERT_EQ(file.size(), 54u + 3 * 16);
  EXPECT_EQ(u32_at(file, 2), file.size());
  EXPECT_EQ(u32_at(file, 34), 48u);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(file[54 + row * 16 + 15], 0) << "row " << row;
  }
}

TEST(ReadBmp, RoundTripsWhatWriteBmpWrites) {
  for (const auto& [w, h] : {std::pair{640, 222}, std::pair{5, 3}, std::pair{1, 1}}) {
    const Bitmap bitmap = gradient(w, h);
    EXPECT_EQ(read_bmp(write_bmp(bitmap)), bitmap) << w << " x " << h;
  }
}

TEST(ReadBmp, AcceptsTopDownRows) {
  const Bitmap bitmap = gradient(5, 3);
  std::vector<std::uint8_t> file = write_bmp(bitmap);
  // Turn the file top-down: negative height and the rows in picture order.
  put_u32_at(file, 22, static_cast<std::uint32_t>(-3));
  for (int y = 0; y < 3; ++y) {
    std::memcpy(file.data() + 54 + y * 16, bitmap.data() + y * bitmap.stride(), 15);
  }
  EXPECT_EQ(read_bmp(file), bitmap);
}

TEST(ReadBmp, RejectsEverythingElse) {
  const std::vector<std::uint8_t> good = write_bmp(gradient(5, 3));
  struct Case {
    const char* what;
    std::size_t at;                   // where `bytes` overwrite the good file
    std::vector<std::uint8_t> bytes;  // little-endian
  };
  const Case cases[] = {
      {"wrong magic", 0, {'B', 'L'}},
      {"8 bits per pixel", 28, {8, 0}},
      {"32 bits per pixel", 28, {32, 0}},
      {"run-length compressed", 30, {1, 0, 0, 0}},
      {"bit fields", 30, {3, 0, 0, 0}},
      {"another information header", 14, {108, 0, 0, 0}},
      {"two planes", 26, {2, 0}},
      {"zero width", 18, {0, 0, 0, 0}},
      {"negative width", 18, {0xFB, 0xFF, 0xFF, 0xFF}},
      {"zero height", 22, {0, 0, 0, 0}},
      {"pixel offset beyond the file", 10, {0xE8, 0x03, 0, 0}},
      {"pixel offset inside the headers", 10, {14, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> file = good;
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(c.at));
    EXPECT_THROW(read_bmp(file), BmpError) << c.what;
  }
}

TEST(ReadBmp, RejectsTruncatedFiles) {
  const std::vector<std::uint8_t> good = write_bmp(gradient(5, 3));
  for (const std::size_t size : {std::size_t{0}, std::size_t{2}, std::size_t{17}, std::size_t{53},
                                 std::size_t{54}, good.size() - 1}) {
    const std::span<const std::uint8_t> cut(good.data(), size);
    EXPECT_THROW(read_bmp(cut), BmpError) << size << " bytes";
  }
}

}  // namespace
}  // namespace davrinex
