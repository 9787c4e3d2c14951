#include "assets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

#include "presentation/bitmap.h"
#include "presentation/bmp.h"

namespace davrinex::assets {
namespace {

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(TransmitterBmp, HeadersAreExactlyTheFormatOfTheBackground) {
  // The 14-byte file header and the 40-byte information header.
  constexpr std::array<std::uint8_t, 54> kHeaders{
      'B',  'M',  0x36, 0x81, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
      0x28, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0xDE, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81, 0x06, 0x00, 0xC4, 0x0E, 0x00, 0x00,
      0xC4, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const auto file = transmitter_bmp();
  ASSERT_EQ(file.size(), 426294u);
  for (std::size_t i = 0; i < kHeaders.size(); ++i) {
    EXPECT_EQ(file[i], kHeaders[i]) << "byte " << i;
  }
  EXPECT_EQ(u32(file, 2), 426294u);
  EXPECT_EQ(u32(file, 10), 54u);
  EXPECT_EQ(u32(file, 34), 426240u);
  EXPECT_EQ(file.size() - 54, 1920u * 222u);  // no fill bytes between rows
}

TEST(TransmitterBmp, DecodesTo640By222) {
  const Bitmap picture = read_bmp(transmitter_bmp());
  EXPECT_EQ(picture.width(), 640);
  EXPECT_EQ(picture.height(), 222);
}

int brightness(Rgb c) {
  return (c.r + c.g + c.b) / 3;
}

// The dark wells lie round the stick centres, about 190 pixels across, on a
// light face: dark 80 pixels from a centre along each diagonal, light
// beyond the bezel.
TEST(TransmitterBmp, WellsAreCentredOnTheStickHomes) {
  const Bitmap picture = read_bmp(transmitter_bmp());
  for (int cx : {121, 522}) {
    constexpr int cy = 105;
    EXPECT_LT(brightness(picture.pixel(cx, cy)), 90) << "shaft of " << cx;
    for (auto [dx, dy] :
         std::array<std::array<int, 2>, 4>{{{57, 57}, {-57, 57}, {57, -57}, {-57, -57}}}) {
      EXPECT_LT(brightness(picture.pixel(cx + dx, cy + dy)), 90) << cx << " " << dx << " " << dy;
    }
    for (auto [dx, dy] : std::array<std::array<int, 2>, 2>{{{62, -100}, {-62, 100}}}) {
      EXPECT_GT(brightness(picture.pixel(cx + dx, cy + dy)), 140) << cx << " " << dx << " " << dy;
    }
  }
}

TEST(TransmitterBmp, PowerLampIsLitRed) {
  const Rgb lamp = read_bmp(transmitter_bmp()).pixel(258, 50);
  EXPECT_GT(lamp.r, 200);
  EXPECT_LT(lamp.g, 120);
  EXPECT_LT(lamp.b, 120);
}

TEST(DavrinexIco, IsOne32By32SixteenColourIcon) {
  const auto file = davrinex_ico();
  ASSERT_GE(file.size(), 22u + 40u);
  EXPECT_EQ(u16(file, 0), 0);  // reserved
  EXPECT_EQ(u16(file, 2), 1);  // icon
  EXPECT_EQ(u16(file, 4), 1);  // one image
  EXPECT_EQ(file[6], 32);      // width
  EXPECT_EQ(file[7], 32);      // height
  EXPECT_EQ(file[8], 16);      // colours
  EXPECT_EQ(u16(file, 10), 1);
  EXPECT_EQ(u16(file, 12), 4);  // bits per pixel
  const std::uint32_t size = u32(file, 14);
  const std::uint32_t offset = u32(file, 18);
  EXPECT_EQ(offset, 22u);
  EXPECT_EQ(offset + size, file.size());

  // The image: information header, 16-entry palette, 4-bit colour bitmap
  // and 1-bit mask, the height counting both.
  EXPECT_EQ(u32(file, 22), 40u);
  EXPECT_EQ(u32(file, 26), 32u);
  EXPECT_EQ(u32(file, 30), 64u);
  EXPECT_EQ(u16(file, 34), 1);
  EXPECT_EQ(u16(file, 36), 4);
  EXPECT_EQ(u32(file, 38), 0u);  // no compression
  EXPECT_EQ(size, 40u + 16 * 4 + 32 * 16 + 32 * 4);
}

}  // namespace
}  // namespace davrinex::assets
