// Where the overlay lands on a video and at what size, and the turn
// between the picture as shown and as stored.
#include "export/look/placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "export/cli/option_values.h"

namespace davrinex::exporter {
namespace {

// Checks, one step at a time, how option text becomes an overlay's place and pixels. The parsers
// turn text into a position, a width or an opacity, or into nothing when it is malformed.
// place_overlay takes such values with the picture's size and gives a whole-number scale, the size
// at that scale, the final size and the corner. stored_rect and turn_to_stored then carry a
// rectangle and its pixels into the stored frame, and shrink resamples a frame to a smaller size.
// The steps are tested apart, with values written by hand, so a failure points to one function.
TEST(Placement, PositionsAndSizesAreRead) {
  EXPECT_EQ(parse_position("bottom-center"), (OverlayPosition{Anchor::bottom_center, {}}));
  EXPECT_EQ(parse_position("top-left"), (OverlayPosition{Anchor::top_left, {}}));
  EXPECT_EQ(parse_position("center"), (OverlayPosition{Anchor::center, {}}));
  EXPECT_EQ(parse_position("12,-40"), (OverlayPosition{std::nullopt, {12, -40}}));
  // Both halves must be whole numbers with nothing after them, and anchor names are matched with
  // their case: "Top-Left" is refused though "top-left" is read.
  for (const char* bad : {"", "middle", "12", "12,", ",4", "1.5,2", "12,4,5", "Top-Left"}) {
    EXPECT_FALSE(parse_position(bad)) << bad;
  }
  EXPECT_EQ(parse_overlay_width("40%"), (OverlayWidth{40, true}));
  EXPECT_EQ(parse_overlay_width("12.5%"), (OverlayWidth{12.5, true}));
  EXPECT_EQ(parse_overlay_width("1274"), (OverlayWidth{1274, false}));
  // A fraction is allowed only with a percent sign: "12.5%" is read above, "12.5" is not. Zero is
  // refused in either unit, as are exponents and a space before the sign.
  for (const char* bad : {"", "0", "-5", "0%", "%", "40 %", "1e3", "12.5", "abc"}) {
    EXPECT_FALSE(parse_overlay_width(bad)) << bad;
  }
  EXPECT_EQ(parse_opacity("0.9"), 0.9);
  EXPECT_EQ(parse_opacity("1"), 1.0);
  EXPECT_EQ(parse_opacity("0"), 0.0);
  // The range is 0 to 1 with both ends included, and a digit must stand before the point.
  for (const char* bad : {"", "1.01", "-0.5", ".5", "2", "x"}) {
    EXPECT_FALSE(parse_opacity(bad)) << bad;
  }
}

// One row of the table. An empty width leaves the overlay at scale 1, unshrunk. `expected` lists
// the scale, the size at that scale, the size after shrinking and the top-left corner in the
// picture.
struct PlaceCase {
  const char* name;
  FrameSize picture;
  std::optional<OverlayWidth> width;
  OverlayPosition position;
  // Pixels kept free at the edges the anchor touches. It moves neither a centred overlay nor a
  // position given in pixels.
  int margin;
  OverlayPlacement expected;
};

class Placing : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placing, GivesScaleSizeAndCorner) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(place_overlay(c.picture, c.width, 1, c.position, c.margin), c.expected) << c.name;
}

constexpr FrameSize kHd{1920, 1080};
// The overlay's size at scale 1. Its odd width leaves a half when centred in 1920: (1920 - 637) /
// 2 = 641.5, which the table expects as 641.
constexpr FrameSize kView{637, 210};

// Where a width is asked for, the scale is the smallest whole one that reaches it, so the overlay
// is only ever shrunk to fit. 40 % of 1920 is 768: scale 1 gives 637, too narrow, so scale 2 gives
// 1274 x 420, shrunk to 768 x 253 (768 * 210 / 637 = 253.2). The corner follows from the shrunk
// size: (1920 - 768) / 2 = 576 and 1080 - 253 = 827.
INSTANTIATE_TEST_SUITE_P(Table, Placing,
                         ::testing::Values(PlaceCase{"default",
                                                     kHd,
                                                     std::nullopt,
                                                     {Anchor::bottom_center, {}},
                                                     0,
                                                     {1, kView, kView, {641, 870}}},
                                           PlaceCase{"top-left margin",
                                                     kHd,
                                                     std::nullopt,
                                                     {Anchor::top_left, {}},
                                                     20,
                                                     {1, kView, kView, {20, 20}}},
                                           PlaceCase{"top-center",
                                                     kHd,
                                                     std::nullopt,
                                                     {Anchor::top_center, {}},
                                                     10,
                                                     {1, kView, kView, {641, 10}}},
                                           PlaceCase{"top-right",
                                                     kHd,
                                                     std::nullopt,
                                                     {Anchor::top_right, {}},
                                                     10,
                                                     {1, kView, kView, {1273, 10}}},
                                           PlaceCase{"bottom-left",
                                                     kHd,
                                                     std::nullopt,
                                                     {Anchor::bottom_left, {}},
                                                     5,
                                                     {1, kView, kView, {5, 865}}},
                                           PlaceCase{"bottom-right",
                                                     kHd,
                                                     std::nullopt,
                                                     {Anchor::bottom_right, {}},
                                                     5,
                                                     {1, kView, kView, {1278, 865}}},
                                           PlaceCase{"center ignores the margin",
                                                     kHd,
                                                     std::nullopt,
                                                     {Anchor::center, {}},
                                                     30,
                                                     {1, kView, kView, {641, 435}}},
                                           PlaceCase{"pixels",
                                                     kHd,
                                                     std::nullopt,
                                                     {std::nullopt, {-20, 100}},
                                                     30,
                                                     {1, kView, kView, {-20, 100}}},
                                           PlaceCase{"whole multiple in pixels",
                                                     kHd,
                                                     OverlayWidth{1274, false},
                                                     {Anchor::top_left, {}},
                                                     0,
                                                     {2, {1274, 420}, {1274, 420}, {0, 0}}},
                                           PlaceCase{"percentage shrunk from the next scale",
                                                     kHd,
                                                     OverlayWidth{40, true},
                                                     {Anchor::bottom_center, {}},
                                                     0,
                                                     {2, {1274, 420}, {768, 253}, {576, 827}}},
                                           PlaceCase{"small pixels",
                                                     kHd,
                                                     OverlayWidth{300, false},
                                                     {Anchor::top_left, {}},
                                                     0,
                                                     {1, kView, {300, 99}, {0, 0}}},
                                           PlaceCase{"percentage of a portrait picture",
                                                     {1080, 1920},
                                                     OverlayWidth{100, true},
                                                     {Anchor::bottom_center, {}},
                                                     0,
                                                     {2, {1274, 420}, {1080, 356}, {0, 1564}}}));

TEST(Placement, SizesOutOfReachAreRefused) {
  const OverlayPosition centre{Anchor::center, {}};
  // 0.01 % of 1920 is 0.192 pixels, less than one whole pixel.
  EXPECT_THROW(place_overlay(kHd, OverlayWidth{0.01, true}, 1, centre, 0), std::invalid_argument);
  // Scale 8 is the largest, so 5096 pixels is the widest overlay and 5097 is refused. The
  // picture's own width is no limit: 5096 is accepted on a picture 1920 wide.
  EXPECT_THROW(place_overlay(kHd, OverlayWidth{637 * 8 + 1, false}, 1, centre, 0),
               std::invalid_argument);
  EXPECT_EQ(place_overlay(kHd, OverlayWidth{637 * 8, false}, 1, centre, 0).scale, 8);
}

// Without --margin the margin is a share of the picture's height as
// shown, so that the overlay sits as high in a 4K video as in a 720p one;
// a margin given in pixels stays.
TEST(Placement, TheMarginIsAShareOfTheHeightUnlessGiven) {
  struct Case {
    FrameSize picture;
    // Empty means no margin was given. A given 0 is different and must stay 0, not become the
    // share.
    std::optional<int> margin;
    int pixels;
  };
  const Case cases[] = {
      {kHd, std::nullopt, 32},           // 32.4
      {{3840, 2160}, std::nullopt, 65},  // 64.8
      {{1280, 720}, std::nullopt, 22},   // 21.6
      {{640, 360}, std::nullopt, 11},    // 10.8
      {{1080, 1920}, std::nullopt, 58},  // a portrait picture: its own height, 57.6
      {{16, 16}, std::nullopt, 0},       // 0.48
      {kHd, 0, 0},
      {{3840, 2160}, 7, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(margin_pixels(c.margin, c.picture), c.pixels)
        << c.picture.width << "x" << c.picture.height << " margin " << c.margin.value_or(-1);
  }
  // The pixel counts above are worked out from this percentage, so changing it means changing them
  // too.
  EXPECT_EQ(kOntoMarginPercent, 3);
}

// An overlay turned to the stored frame and placed at stored_rect shows
// each pixel where the picture as shown has it.
TEST(Placement, TurningToTheStoredFrameShowsTheOverlayUpright) {
  // The sides differ, so a mix-up of width and height in a quarter turn shows.
  const FrameSize stored{40, 30};
  RgbaFrame overlay({7, 3});
  for (int i = 0; i < 21; ++i) {
    // Numbers the pixels 1 to 21 row by row in their first byte, so each can be recognised after
    // the turn. Indexing by i * 4 takes the rows to follow each other without padding.
    overlay.data()[i * 4] = static_cast<std::uint8_t>(i + 1);
  }
  for (const int turn : {0, 90, 180, 270}) {
    const FrameSize shown = shown_size(stored, turn);
    const PixelRect at_shown{5, 2, 7, 3};
    // For a turn of 90 the rectangle becomes x 2, y 18, 3 wide and 7 high: shown columns 5 to 11
    // are stored rows 24 down to 18, and shown rows 2 to 4 are stored columns 2 to 4.
    const PixelRect at_stored = stored_rect(at_shown, stored, turn);
    const RgbaFrame turned = turn_to_stored(overlay, turn);
    // The sizes must agree before the loops run, since these index `turned` by the bounds of
    // `at_stored`.
    ASSERT_EQ(turned.size().width, at_stored.width) << turn;
    ASSERT_EQ(turned.size().height, at_stored.height) << turn;
    for (int v = 0; v < at_stored.height; ++v) {
      for (int u = 0; u < at_stored.width; ++u) {
        // The stored pixel and where it is shown.
        const int x = at_stored.x + u;
        const int y = at_stored.y + v;
        int sx = x;
        int sy = y;
        // The turns are written out here, independently of stored_rect and turn_to_stored, so that
        // an error shared by those two still shows. At 90 the stored top-left pixel is shown at
        // the top right (29, 0), at 270 at the bottom left (0, 39).
        if (turn == 90) {
          sx = stored.height - 1 - y, sy = x;
        } else if (turn == 180) {
          sx = stored.width - 1 - x, sy = stored.height - 1 - y;
        } else if (turn == 270) {
          sx = y, sy = stored.width - 1 - x;
        }
        ASSERT_LT(sx, shown.width);
        ASSERT_LT(sy, shown.height);
        const int ox = sx - at_shown.x;
        const int oy = sy - at_shown.y;
        // No stored pixel of the rectangle may be shown outside the overlay's 7 x 3 box.
        ASSERT_TRUE(ox >= 0 && ox < 7 && oy >= 0 && oy < 3) << turn;
        // The inverse of the numbering above: the overlay's pixel (ox, oy) holds oy * 7 + ox + 1.
        EXPECT_EQ(turned.data()[(v * turned.size().width + u) * 4], oy * 7 + ox + 1) << turn;
      }
    }
  }
}

TEST(Placement, ShrinkingAveragesPremultipliedPixels) {
  // An opaque white square on transparent, shrunk by 0.6: the middle stays
  // opaque white, the edges fade out in alpha and colour alike, and no
  // pixel has more colour than alpha.
  RgbaFrame big({50, 50});
  for (int y = 10; y < 40; ++y) {
    for (int x = 10; x < 40; ++x) {
      // White at full alpha has the same four bytes premultiplied or not.
      std::memset(big.data() + y * big.stride() + x * 4, 255, 4);
    }
  }
  // The square's edges at 10 and 40 land on 6 and 24, so it is 18 pixels wide afterwards.
  const RgbaFrame small = shrink(big, {30, 30});
  ASSERT_EQ(small.size(), (FrameSize{30, 30}));
  const auto at = [&](int x, int y) { return small.data() + y * small.stride() + x * 4; };
  EXPECT_EQ(at(15, 15)[3], 255);
  EXPECT_EQ(at(15, 15)[0], 255);
  EXPECT_EQ(at(1, 1)[3], 0);
  EXPECT_EQ(at(0, 15)[3], 0);
  int partial = 0;
  long alpha_sum = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const std::uint8_t* p = at(x, y);
      // In premultiplied form colour never exceeds alpha. Averaging colour and alpha with
      // different weights or rounding would break this at the edges.
      EXPECT_LE(p[0], p[3]);
      EXPECT_EQ(p[0], p[1]);
      partial += p[3] > 0 && p[3] < 255;
      alpha_sum += p[3];
    }
  }
  // The scaled edges fall exactly between pixels, so averaging each pixel's own area alone would
  // leave none partly covered. This asks for a filter that reaches further and softens the edge.
  EXPECT_GT(partial, 0);
  // Coverage is kept: 30 x 30 of 50 x 50 becomes about 18 x 18.
  EXPECT_NEAR(static_cast<double>(alpha_sum) / 255, 18.0 * 18.0, 6.0);
  // The same size gives the frame back.
  const RgbaFrame same = shrink(big, {50, 50});
  // Compared byte for byte: at an unchanged size not even the edges may be softened.
  EXPECT_EQ(std::memcmp(same.data(), big.data(), big.size_bytes()), 0);
}

}  // namespace
}  // namespace davrinex::exporter
