// The overlay of each composited frame: its moment in the log, the spans
// an offset leaves, and knobs that land where the picture as shown puts
// them, whatever the video's turn and the overlay's size.
#include "export/look/onto_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets.h"
#include "presentation/bmp.h"

namespace davrinex::exporter {
namespace {

const Bitmap& picture() {
  static const Bitmap bitmap = read_bmp(assets::transmitter_bmp());
  return bitmap;
}

TEST(OntoTiming, AFrameShowsTheLogAtItsTimePlusTheOffset) {
  EXPECT_EQ(log_moment_ms(0, {12.4}, 180000), 12400.0);
  EXPECT_EQ(log_moment_ms(1.5, {12.4}, 180000), 13900.0);
  EXPECT_EQ(log_moment_ms(3, {-2}, 180000), 1000.0);
  EXPECT_EQ(log_moment_ms(1.5, {-2}, 180000), std::nullopt);  // before the log starts
  EXPECT_EQ(log_moment_ms(10, {170}, 180000), std::nullopt);  // from its end on
  EXPECT_NEAR(*log_moment_ms(9.999, {170}, 180000), 179999, 1e-6);
}

// A frame's moment in a log of 0 to 60 s under a time map: the log's time
// is offset + rate * the frame's, nothing before the log's start or from
// its end on.
struct MapCase {
  const char* name;
  TimeMap map;
  double frame_s;
  std::optional<double> log_ms;
};

class TimeMaps : public ::testing::TestWithParam<MapCase> {};

TEST_P(TimeMaps, AFrameShowsTheLogWhereTheMapPutsIt) {
  const MapCase& c = GetParam();
  const std::optional<double> ms = log_moment_ms(c.frame_s, c.map, 60000);
  ASSERT_EQ(ms.has_value(), c.log_ms.has_value()) << c.name;
  if (ms) {
    EXPECT_NEAR(*ms, *c.log_ms, 1e-6) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeMaps,
    ::testing::Values(MapCase{"rate 1, the first frame", {2.5, 1.0}, 0, 2500},
                      MapCase{"rate 1, late", {2.5, 1.0}, 40, 42500},
                      MapCase{"rate 1.005, the first frame", {2.5, 1.005}, 0, 2500},
                      MapCase{"rate 1.005, late: 0.2 s past the offset's", {2.5, 1.005}, 40, 42700},
                      MapCase{"rate 0.995, late", {2.5, 0.995}, 40, 42300},
                      MapCase{"rate 1.005, on the log's start", {-1.005, 1.005}, 1, 0},
                      MapCase{"rate 1.005, just before its start", {-1.005, 1.005}, 0.999, {}},
                      MapCase{"rate 1.005, just before its end", {-0.3003, 1.005}, 60, 59999.7},
                      MapCase{"rate 1.005, on its end", {0, 1.005}, 60 / 1.005, {}},
                      MapCase{"rate 1, on its end", {0, 1.0}, 60, {}},
                      MapCase{
                          "rate 1, a frame of 21/30 s on a record", {-0.3, 1.0}, 21.0 / 30, 400}));

TEST(OntoTiming, RateOneIsTheOffsetAlone) {
  // The moments of rate 1 are those of the offset added, to the bit.
  for (int k = 0; k < 2000; ++k) {
    const double seconds = k * 1001.0 / 60000;
    const double ms = std::round((seconds + -12.345) * 1e9) / 1e6;
    const std::optional<double> mapped = log_moment_ms(seconds, {-12.345, 1.0}, 600000);
    if (ms < 0) {
      EXPECT_EQ(mapped, std::nullopt);
    } else {
      EXPECT_EQ(mapped, ms) << k;
    }
  }
}

TEST(OntoTiming, TheVideosSpanInTheLogFollowsTheRate) {
  // 30 s of video at rate 1.1 from -31 s reach the log's first 2 s.
  EXPECT_EQ(offset_outside_log(30, {-31, 1.1}, 60000), std::nullopt);
  EXPECT_EQ(offset_outside_log(30, {-31, 1.0}, 60000),
            "--offset -31.000: the video (30.000 s) would show the log from -31.000 s to "
            "-1.000 s, but the log runs from 0.000 s to 60.000 s");
  EXPECT_EQ(offset_outside_log(30, {-31, 0.9}, 60000),
            "--offset -31.000 at a rate of 0.900000: the video (30.000 s) would show the log "
            "from -31.000 s to -4.000 s, but the log runs from 0.000 s to 60.000 s");
}

struct SpanCase {
  const char* name;
  double video_s;
  double offset_s;
  bool usable;
};

class OffsetSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(OffsetSpans, OnlyAnOffsetThatLeavesNoFrameInTheLogIsRefused) {
  const SpanCase& c = GetParam();
  const std::optional<std::string> message = offset_outside_log(c.video_s, {c.offset_s}, 60000);
  EXPECT_EQ(!message.has_value(), c.usable) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, OffsetSpans,
                         ::testing::Values(SpanCase{"zero", 30, 0, true},
                                           SpanCase{"positive", 30, 12.4, true},
                                           SpanCase{"negative", 30, -10, true},
                                           SpanCase{"partly after", 30, 50, true},
                                           SpanCase{"partly before", 30, -29.5, true},
                                           SpanCase{"wholly after", 30, 60, false},
                                           SpanCase{"wholly before", 30, -30, false},
                                           SpanCase{"far before", 30, -500, false},
                                           SpanCase{"no length, inside", 0, 5, true},
                                           SpanCase{"no length, before", 0, -1, false}));

TEST(OntoTiming, TheRefusalNamesBothSpans) {
  EXPECT_EQ(offset_outside_log(12, {500}, 180000),
            "--offset 500.000: the video (12.000 s) would show the log from 500.000 s to "
            "512.000 s, but the log runs from 0.000 s to 180.000 s");
}

// The stored pixel that shows at (x, y) of the picture as shown.
Point stored_of(Point shown, FrameSize stored, int clockwise) {
  switch (clockwise) {
    case 90:
      return {shown.y, stored.height - 1 - shown.x};
    case 180:
      return {stored.width - 1 - shown.x, stored.height - 1 - shown.y};
    case 270:
      return {stored.width - 1 - shown.y, shown.x};
    default:
      return shown;
  }
}

const std::uint8_t* pixel(const PlacedOverlay& overlay, Point stored) {
  const RgbaFrame& image = *overlay.image;
  const int x = stored.x - overlay.corner.x;
  const int y = stored.y - overlay.corner.y;
  if (x < 0 || y < 0 || x >= image.size().width || y >= image.size().height) {
    return nullptr;
  }
  return image.data() + static_cast<std::size_t>(y) * image.stride() +
         static_cast<std::size_t>(x) * 4;
}

TEST(OntoOverlayDrawing, KnobsLandWhereThePictureAsShownHasThem) {
  const StickSample values{40, -60, 100, 20};
  for (const int turn : {0, 90, 180, 270}) {
    const FrameSize shown{800, 450};
    const FrameSize stored = shown_size(shown, turn);  // turning twice by 90 swaps back
    OntoLayout layout;
    layout.placement = place_overlay(shown, std::nullopt, 1, {Anchor::bottom_right, {}}, 10);
    layout.clockwise = turn;
    layout.stored = stored;
    OntoOverlay overlay(picture(), {BackgroundKind::transparent, {}}, layout);
    const PlacedOverlay placed = overlay.draw(values);
    const KnobCentres centres = scaled_knob_centres(values, 1);
    for (const Point knob : {centres.left, centres.right}) {
      const Point at{layout.placement.corner.x + knob.x, layout.placement.corner.y + knob.y};
      const std::uint8_t* middle = pixel(placed, stored_of(at, stored, turn));
      ASSERT_NE(middle, nullptr) << turn;
      EXPECT_EQ(middle[3], 255) << turn;
      EXPECT_EQ(middle[0], 0) << turn;  // the black centre
      // 14 pixels away, beyond the outer circle: nothing drawn.
      const std::uint8_t* beside = pixel(placed, stored_of({at.x + 14, at.y}, stored, turn));
      ASSERT_NE(beside, nullptr) << turn;
      EXPECT_EQ(beside[3], 0) << turn;
    }
  }
}

TEST(OntoOverlayDrawing, OtherSizesAreShrunkFromTheNextScale) {
  const StickSample values{0, 0, 0, 0};
  OntoLayout layout;
  layout.placement =
      place_overlay({1920, 1080}, OverlayWidth{40, true}, 1, {Anchor::top_left, {}}, 0);
  layout.stored = {1920, 1080};
  layout.opacity = 0.9;
  OntoOverlay overlay(picture(), {BackgroundKind::transparent, {}}, layout);
  const PlacedOverlay placed = overlay.draw(values);
  EXPECT_EQ(placed.image->size(), (FrameSize{768, 253}));
  EXPECT_EQ(placed.opacity, 0.9);
  // The left knob's centre at 768 / 1274 of where scale 2 draws it.
  const KnobCentres at2 = scaled_knob_centres(values, 2);
  const double f = 768.0 / 1274;
  const Point centre{static_cast<int>(at2.left.x * f), static_cast<int>(at2.left.y * f)};
  const std::uint8_t* p = pixel(placed, centre);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[3], 255);
  EXPECT_LT(p[0], 40);
  // Drawn again for the same values: the same image.
  EXPECT_EQ(overlay.draw(values).image, placed.image);
}

// The sticks style at any size and the window's look at a size that is no
// whole scale are drawn with smooth edges by the look renderer, at the
// placed size, premultiplied for blending; whole scales of the window's
// look stay the rasteriser's.
TEST(OntoOverlayDrawing, LooksOfAnySizeAreDrawnSmoothAtThePlacedSize) {
  const StickSample values{-50, 30, 70, -100};
  Look sticks{Style::sticks, Layout::mode2, {}, {BackgroundKind::transparent, {}}};
  sticks.sticks.values = ValueText::percent;
  const Look window{Style::window, Layout::mode2, {}, {BackgroundKind::transparent, {}}};
  struct Case {
    const char* name;
    Look look;
    double percent;
    bool smooth;
  };
  const Case cases[] = {{"sticks at 40 %", sticks, 40, true},
                        {"sticks at a whole scale", sticks, 100 * 1274 / 1920.0, true},
                        {"window at 40 %", window, 40, true},
                        {"window at a whole scale", window, 100 * 1274 / 1920.0, false}};
  for (const Case& c : cases) {
    OntoLayout layout;
    layout.placement =
        place_overlay({1920, 1080}, OverlayWidth{c.percent, true}, 1, {Anchor::top_left, {}}, 0);
    EXPECT_EQ(smooth_onto(c.look, layout.placement), c.smooth) << c.name;
    if (!c.smooth) {
      continue;
    }
    layout.smooth = true;
    const int width = layout.placement.shown.width;
    layout.placement.shown = layout.placement.drawn = look_size(c.look, width);
    layout.stored = {1920, 1080};
    OntoOverlay overlay(picture(), c.look, layout);
    const PlacedOverlay placed = overlay.draw(values);
    const RgbaFrame expected =
        render_look(picture(), c.look, width, values, {}, Alpha::premultiplied);
    ASSERT_EQ(placed.image->size(), expected.size()) << c.name;
    EXPECT_TRUE(std::equal(
        expected.data(),
        expected.data() + static_cast<std::size_t>(expected.size().height) * expected.stride(),
        placed.image->data()))
        << c.name;
  }
}

// The sticks style's trail on a video is of the moments of the frames
// drawn before, faded as the frames' trail is.
TEST(OntoOverlayDrawing, TheTrailFollowsTheVideosFrameMoments) {
  std::vector<StickPositions> records;
  for (int r = 0; r < 20; ++r) {
    records.push_back({5 * r, 0, -3 * r, 0});
  }
  const Timeline timeline = Timeline::uniform(records.size(), 100);
  const LogTrack log{records, timeline, Interpolation::linear};
  Look look{Style::sticks, Layout::mode2, {}, {BackgroundKind::transparent, {}}};
  look.sticks.trail_seconds = 0.25;
  OntoLayout layout;
  layout.placement =
      place_overlay({1280, 720}, OverlayWidth{1000, false}, 1, {Anchor::center, {}}, 0);
  layout.smooth = true;
  layout.placement.shown = layout.placement.drawn = look_size(look, 1000);
  layout.stored = {1280, 720};
  OntoOverlay overlay(picture(), look, layout);
  std::vector<double> moments;
  for (const double ms : {0.0, 41.7, 83.4, 125.1, 166.8, 208.5, 250.2, 291.9, 333.6}) {
    moments.push_back(ms);
    const PlacedOverlay placed = overlay.draw_at(log, ms);
    const std::vector<TrailPoint> trail =
        trail_at(log.records, timeline, log.interpolation, moments, 0.25);
    const RgbaFrame expected =
        render_look(picture(), look, 1000, log.at(ms), trail, Alpha::premultiplied);
    ASSERT_EQ(placed.image->size(), expected.size());
    EXPECT_TRUE(std::equal(
        expected.data(),
        expected.data() + static_cast<std::size_t>(expected.size().height) * expected.stride(),
        placed.image->data()))
        << ms;
  }
}

// At a whole scale the window's look keeps the rasteriser's pixels, with
// mode 1 showing nick where mode 2 shows gas.
TEST(OntoOverlayDrawing, Mode1SwapsNickAndGasAtWholeScalesToo) {
  OntoLayout layout;
  layout.placement = place_overlay({1280, 720}, std::nullopt, 1, {Anchor::top_left, {}}, 0);
  layout.stored = {1280, 720};
  const Background transparent{BackgroundKind::transparent, {}};
  OntoOverlay mode1(picture(), Look{Style::window, Layout::mode1, {}, transparent}, layout);
  OntoOverlay mode2(picture(), transparent, layout);
  const PlacedOverlay a = mode1.draw(StickSample{10, 80, -40, -90});
  const PlacedOverlay b = mode2.draw(StickSample{10, -90, -40, 80});
  ASSERT_EQ(a.image->size(), b.image->size());
  EXPECT_TRUE(
      std::equal(a.image->data(), a.image->data() + a.image->size_bytes(), b.image->data()));
  const PlacedOverlay c = mode2.draw(StickSample{10, 80, -40, -90});
  EXPECT_FALSE(
      std::equal(a.image->data(), a.image->data() + a.image->size_bytes(), c.image->data()));
}

}  // namespace
}  // namespace davrinex::exporter
