#include "export/look/window_look.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>

#include "assets.h"
#include "export/log/sampling.h"
#include "export/log/timeline.h"
#include "export/output/png_image.h"
#include "presentation/bmp.h"
#include "redrawn_check.h"
#include "stick_log/load_log.h"
#include "support/memory_source.h"

namespace davrinex::exporter {
namespace {

const Bitmap& picture() {
  static const Bitmap bitmap = read_bmp(assets::transmitter_bmp());
  return bitmap;
}

StickSample sample_of(const StickPositions& values) {
  return {static_cast<double>(values[0]), static_cast<double>(values[1]),
          static_cast<double>(values[2]), static_cast<double>(values[3])};
}

// The first mismatch of an overlay frame against the window's stick view
// (the visible 637 x 210 of drawstick's frame), or nothing.
std::optional<std::string> differs_from_view(const RgbaFrame& frame, const Bitmap& view) {
  if (frame.size() != kViewSize) {
    return "size " + std::to_string(frame.size().width) + "x" + std::to_string(frame.size().height);
  }
  for (int y = 0; y < kViewSize.height; ++y) {
    for (int x = 0; x < kViewSize.width; ++x) {
      const std::uint8_t* p = frame.data() + y * frame.stride() + x * 4;
      const Rgb c = view.pixel(x, y);
      if (p[0] != c.r || p[1] != c.g || p[2] != c.b || p[3] != 255) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return std::nullopt;
}

// A log, a mapping and a record: the frame rendered from the log at that
// record's time is the window's frame for that record, byte for byte.
TEST(OverlayRenderer, AtScaleOneAFrameOnARecordIsTheWindowsStickView) {
  const std::string log =
      "Time;Roll;Nick;Yaw;Gas\r\n"
      "0;1500;1500;1500;440\r\n"
      "1;2000;1000;1943;1100\r\n"
      "2;1600;1300;1000;900\r\n"
      "3;$5DC;x7D0;0x3E8;-20\r\n"
      "4;1525;1475;1575;1200\r\n"
      "5;;;;\r\n"
      "6;1300;1700;1800;2000\r\n";
  struct Mapping {
    std::array<std::int32_t, 4> index;
    std::array<bool, 4> reversed;
  };
  const Mapping mappings[] = {
      {{0, 1, 2, 3}, {false, false, false, false}},
      {{0, 1, 2, 3}, {true, false, true, false}},
      {{3, 2, 1, 0}, {false, true, false, true}},
      {{-1, 0, -1, 3}, {false, false, false, false}},
  };
  LineStore store;
  MemorySource source(log);
  const std::size_t records = static_cast<std::size_t>(Load_log(source, store)) - 1;
  const OverlayRenderer renderer(picture(), Background{}, 1, kViewSize);
  const Timeline timeline = Timeline::uniform(records, 100);
  const FrameClock clock{0, timeline.end_ms(), 30};
  RgbaFrame frame;
  for (const Mapping& m : mappings) {
    ChannelMapping mapping;
    mapping.selector_index = m.index;
    mapping.reversed = m.reversed;
    const auto decoded = decode_records(store, records, mapping);
    StickPositions window_values{};  // the window's StickValues, playing from the start
    for (std::size_t r = 0; r < records; ++r) {
      window_values = decode_record(store[r + 1], mapping, window_values);
      const Bitmap view = drawstick(picture(), window_values);
      for (const Interpolation interpolation : {Interpolation::none, Interpolation::linear}) {
        const auto frame_index = static_cast<std::int64_t>(r) * 3;  // 30 fps at 100 ms
        renderer.render(
            sample_at(decoded, timeline.position_at(clock.frame_ms(frame_index)), interpolation),
            frame);
        const auto mismatch = differs_from_view(frame, view);
        EXPECT_FALSE(mismatch) << "record " << r << ", mapping " << (&m - mappings) << ": "
                               << *mismatch;
      }
    }
  }
}

TEST(OverlayRenderer, EveryValueOfEveryAxisAtScaleOneIsTheWindowsFrame) {
  const OverlayRenderer renderer(picture(), Background{}, 1, kViewSize);
  RgbaFrame frame;
  for (std::int32_t v = -110; v <= 110; v += 5) {
    const StickPositions values{v, -v, v / 2, -110 + (v + 110) / 3};
    renderer.render(sample_of(values), frame);
    const auto mismatch = differs_from_view(frame, drawstick(picture(), values));
    ASSERT_FALSE(mismatch) << "value " << v << ": " << *mismatch;
  }
}

// A slot drawn again and again puts back only the background under its
// last knobs: every drawing still equals a fresh frame, and changes no
// pixel outside the boxes it says it changed.
TEST(OverlayRenderer, RedrawingASlotGivesTheSamePixelsAsAFreshFrame) {
  for (const Background background :
       {Background{BackgroundKind::picture, {}}, Background{BackgroundKind::transparent, {}}}) {
    for (const int scale : {1, 3}) {
      const OverlayRenderer renderer(picture(), background, scale, view_size(scale));
      const OverlayRenderer other(picture(), background, scale, view_size(scale));
      OverlayFrame slot;
      RgbaFrame fresh;
      std::uint32_t seed = 12345;
      const auto next_value = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(static_cast<int>(seed >> 8) % 2201 - 1100) / 10.0;
      };
      int in_boxes = 0;
      for (int i = 0; i < 60; ++i) {
        const StickSample values{next_value(), next_value(), next_value(), next_value()};
        const RgbaFrame before = slot.pixels;
        // Every tenth drawing comes from another renderer of the same look.
        const Redrawn changed = (i % 10 == 9 ? other : renderer).render(values, slot);
        renderer.render(values, fresh);
        ASSERT_EQ(slot.pixels.size(), fresh.size());
        ASSERT_EQ(std::memcmp(slot.pixels.data(), fresh.data(), fresh.size_bytes()), 0)
            << "drawing " << i << ", scale " << scale;
        EXPECT_EQ(changed_outside(before, slot.pixels, changed), std::nullopt)
            << "drawing " << i << ", scale " << scale;
        in_boxes += changed.whole ? 0 : 1;
      }
      // All but the first drawing of each renderer.
      EXPECT_EQ(in_boxes, 48) << "scale " << scale;
    }
  }
}

// Scaled frames: the picture grows by whole pixels and the knobs are drawn
// with the same rasteriser, so every pixel is the picture's or exactly one
// knob colour, and a knob's box is scale times as large.
TEST(OverlayRenderer, ScaledFramesAreCrisp) {
  const std::set<std::tuple<int, int, int>> knob_colours = {
      {128, 128, 128}, {192, 192, 192}, {255, 255, 255}, {0, 0, 0}};
  for (const int scale : {2, 3, 8}) {
    const OverlayRenderer renderer(picture(), Background{}, scale, view_size(scale));
    ASSERT_EQ(renderer.size(), (FrameSize{637 * scale, 210 * scale}));
    RgbaFrame frame;
    renderer.render({110, 110, -110, -110}, frame);
    const KnobCentres centres = scaled_knob_centres({110, 110, -110, -110}, scale);
    EXPECT_EQ(centres.left, (Point{35 * scale, 191 * scale}));
    EXPECT_EQ(centres.right, (Point{436 * scale, 19 * scale}));
    int knob_pixels = 0;
    for (int y = 0; y < frame.size().height; ++y) {
      for (int x = 0; x < frame.size().width; ++x) {
        const std::uint8_t* p = frame.data() + y * frame.stride() + x * 4;
        const Rgb under = picture().pixel(x / scale, y / scale);
        if (p[0] == under.r && p[1] == under.g && p[2] == under.b) {
          continue;
        }
        ASSERT_TRUE(knob_colours.count({p[0], p[1], p[2]}))
            << "scale " << scale << ", pixel (" << x << ", " << y << ")";
        const int r = 12 * scale;
        const bool in_left =
            std::abs(x - centres.left.x + 0.5) < r && std::abs(y - centres.left.y + 0.5) < r;
        const bool in_right =
            std::abs(x - centres.right.x + 0.5) < r && std::abs(y - centres.right.y + 0.5) < r;
        ASSERT_TRUE(in_left || in_right)
            << "scale " << scale << ", pixel (" << x << ", " << y << ")";
        ++knob_pixels;
      }
    }
    EXPECT_GT(knob_pixels, 2 * scale * scale * 300) << "scale " << scale;
  }
}

// Transparent frames are the knobs alone: a pixel is opaque exactly where a
// frame over a colour found in no knob shows a knob colour, and the PNG
// keeps every byte.
TEST(OverlayRenderer, TransparentFramesAreOpaqueOnlyOnTheKnobsAndSurviveAPng) {
  const Rgb marker{1, 2, 3};
  const StickSample values{-40, 60, 25, -75};
  for (const int scale : {1, 2}) {
    const OverlayRenderer transparent(picture(), Background{BackgroundKind::transparent, {}}, scale,
                                      view_size(scale));
    const OverlayRenderer coloured(picture(), Background{BackgroundKind::colour, marker}, scale,
                                   view_size(scale));
    RgbaFrame clear;
    RgbaFrame solid;
    transparent.render(values, clear);
    coloured.render(values, solid);
    int opaque = 0;
    for (int y = 0; y < clear.size().height; ++y) {
      for (int x = 0; x < clear.size().width; ++x) {
        const std::uint8_t* c = clear.data() + y * clear.stride() + x * 4;
        const std::uint8_t* s = solid.data() + y * solid.stride() + x * 4;
        const bool knob = !(s[0] == marker.r && s[1] == marker.g && s[2] == marker.b);
        ASSERT_EQ(s[3], 255);
        ASSERT_EQ(c[3], knob ? 255 : 0) << "pixel (" << x << ", " << y << ")";
        if (knob) {
          ASSERT_TRUE(c[0] == s[0] && c[1] == s[1] && c[2] == s[2]);
          ++opaque;
        }
      }
    }
    const KnobCentres centres = scaled_knob_centres(values, scale);
    EXPECT_EQ(clear.data()[centres.left.y * clear.stride() + centres.left.x * 4 + 3], 255);
    EXPECT_EQ(clear.data()[3], 0);
    EXPECT_GT(opaque, 0);

    const RgbaFrame back = decode_png(encode_png(clear, PngChannels::rgba));
    ASSERT_EQ(back.size(), clear.size());
    EXPECT_EQ(std::memcmp(back.data(), clear.data(), clear.size_bytes()), 0) << "scale " << scale;
  }
}

TEST(PngImage, AnOpaqueFrameIsWrittenAsRgbAndReadsBackTheSame) {
  const OverlayRenderer renderer(picture(), Background{}, 1, kViewSize);
  RgbaFrame frame;
  renderer.render({10, 20, 30, 40}, frame);
  const std::vector<std::uint8_t> png = encode_png(frame, PngChannels::rgb);
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png[25], 2);  // IHDR colour type: truecolour without alpha
  const RgbaFrame back = decode_png(png);
  ASSERT_EQ(back.size(), frame.size());
  EXPECT_EQ(std::memcmp(back.data(), frame.data(), frame.size_bytes()), 0);
  EXPECT_THROW(decode_png(std::vector<std::uint8_t>{1, 2, 3}), PngError);
}

}  // namespace
}  // namespace davrinex::exporter
