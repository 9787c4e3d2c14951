// The overlay of each composited frame: knobs that land where the picture
// as shown puts them, whatever the video's turn and the overlay's size,
// and the trail over the video's own frame moments.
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
    layout.size = placed_size(layout.placement);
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
  // The rasteriser at the scale above, as a build without cairo draws any
  // width that is no whole scale.
  layout.size = {layout.placement.scale, std::nullopt};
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
    layout.size = placed_size(layout.placement);
    EXPECT_EQ(drawing_of(c.look, layout.size) == Drawing::smooth, c.smooth) << c.name;
    if (!c.smooth) {
      continue;
    }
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

// --onto's defaults on videos of any size and turn: the sticks style a
// third of the width as shown, bottom-center, 3% of the height as shown
// above the bottom edge, drawn smooth at that width.
TEST(OntoOverlayDrawing, TheDefaultPlacementGrowsWithTheVideo) {
  const Look sticks{Style::sticks, Layout::mode2, {}, {BackgroundKind::transparent, {}}};
  OntoSettings onto;
  onto.width = OverlayWidth{kOntoSizePercent, true};
  struct Case {
    OntoVideo video;
    int width;   // 33 % of the width as shown
    int margin;  // 3 % of the height as shown
  };
  const Case cases[] = {
      {{{1920, 1080}, 0}, 634, 32},  // 633.6, 32.4
      {{{3840, 2160}, 0}, 1267, 65},
      {{{1280, 720}, 0}, 422, 22},
      {{{1920, 1080}, 90}, 356, 58},  // shown 1080 x 1920: 356.4, 57.6
  };
  for (const Case& c : cases) {
    const OntoLayout layout = plan_onto(c.video, onto, 1, sticks);
    const FrameSize picture = shown_size(c.video.stored, c.video.clockwise);
    const OverlayPlacement& placed = layout.placement;
    SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height));
    EXPECT_EQ(drawing_of(sticks, layout.size), Drawing::smooth);
    EXPECT_EQ(placed.shown, look_size(sticks, c.width));
    EXPECT_EQ(placed.drawn, placed.shown);
    EXPECT_EQ(placed.corner.x, (picture.width - c.width) / 2);
    EXPECT_EQ(placed.corner.y + placed.shown.height, picture.height - c.margin);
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
  layout.size = placed_size(layout.placement);
  layout.placement.shown = layout.placement.drawn = look_size(look, 1000);
  layout.stored = {1280, 720};
  OntoOverlay overlay(picture(), look, layout);
  std::vector<double> moments;
  for (const double ms : {0.0, 41.7, 83.4, 125.1, 166.8, 208.5, 250.2, 291.9, 333.6}) {
    moments.push_back(ms);
    const PlacedOverlay placed = overlay.draw_at(log, ms);
    const std::vector<TrailPoint> trail = trail_at(log, moments, 0.25);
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
  layout.size = placed_size(layout.placement);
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
