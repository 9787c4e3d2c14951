// The looks at any size (sticks_style.h), the one renderer that chooses
// between them and the rasteriser (renderer.h) and the drawing of a run's
// frames (frame_drawer.h): smooth edges, the layouts, sizes that are no
// whole scale, and the window's own frames where they are asked for.
#include "export/look/sticks_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "artwork/transmitter.h"
#include "assets.h"
#include "export/look/frame_drawer.h"
#include "export/look/renderer.h"
#include "export/look/trail.h"
#include "presentation/bmp.h"
#include "presentation/stick_view.h"
#include "redrawn_check.h"

namespace davrinex::exporter {
namespace {

const Bitmap& picture() {
  static const Bitmap bitmap = read_bmp(assets::transmitter_bmp());
  return bitmap;
}

const Background kTransparent{BackgroundKind::transparent, {}};

Look look(Style style, Layout layout = Layout::mode2) {
  Look l;
  l.style = style;
  l.layout = layout;
  l.background = kTransparent;
  return l;
}

const std::uint8_t* pixel(const RgbaFrame& frame, int x, int y) {
  return frame.data() + static_cast<std::size_t>(y) * frame.stride() +
         static_cast<std::size_t>(x) * 4;
}

RgbaFrame render(const Look& l, int width, const StickSample& values) {
  return render_look(picture(), l, width, values, {});
}

// Around each stick's home, at the centre, a frame of either look is
// mirror-symmetric across and down (the homes are pixel corners at every
// whole scale), to within 8 of 255 in alpha (what cairo's scan converter
// rounds differently on the two sides), and its edges are anti-aliased:
// pixels of alpha between 0 and 255 lie on them, not only 0 and 255.
TEST(Looks, EdgesFallOffSmoothlyAndSymmetricallyAboutTheCentre) {
  for (const Style style : {Style::window, Style::sticks}) {
    for (const int scale : {1, 2, 3}) {
      const std::string name = std::string(style == Style::window ? "window" : "sticks") +
                               " at scale " + std::to_string(scale);
      const RgbaFrame frame = render(look(style), 637 * scale, {0, 0, 0, 0});
      ASSERT_EQ(frame.size(), (FrameSize{637 * scale, 210 * scale})) << name;
      for (const Point home : {kLeftStickHome, kRightStickHome}) {
        const int cx = home.x * scale;
        const int cy = home.y * scale;
        const int reach = 16 * scale;  // the window's knob, the sticks' dot and cross
        int partial = 0;
        int max_asymmetry = 0;
        for (int dy = 0; dy < reach; ++dy) {
          for (int dx = 0; dx < reach; ++dx) {
            const int a = pixel(frame, cx + dx, cy + dy)[3];
            for (const int b :
                 {pixel(frame, cx - 1 - dx, cy + dy)[3], pixel(frame, cx + dx, cy - 1 - dy)[3],
                  pixel(frame, cx - 1 - dx, cy - 1 - dy)[3]}) {
              max_asymmetry = std::max(max_asymmetry, std::abs(a - b));
            }
            partial += a > 0 && a < 255;
          }
        }
        EXPECT_LE(max_asymmetry, 8) << name;
        EXPECT_GT(partial, 4 * scale) << name;
      }
    }
  }
}

// The alpha of the window look's outer knob edge, along the row below the
// centre, falls from 255 inside to 0 outside through values between.
TEST(Looks, AKnobsEdgeFallsOffFromInsideToOutside) {
  const RgbaFrame frame = render(look(Style::window), 637 * 4, {0, 0, 0, 0});
  const int cx = kLeftStickHome.x * 4;
  const int cy = kLeftStickHome.y * 4;
  // Radius 48 at scale 4: the edge pixel columns are cx + 47 (inside) and
  // cx + 48 (outside), with a partly covered column or two where the
  // circle bends away from the row.
  int previous = 255;
  bool between = false;
  for (int x = cx; x < cx + 52; ++x) {
    const int a = pixel(frame, x, cy + 12)[3];
    EXPECT_LE(a, previous) << "column " << x - cx;
    between |= a > 0 && a < 255;
    previous = a;
  }
  EXPECT_TRUE(between);
  EXPECT_EQ(pixel(frame, cx + 40, cy + 12)[3], 255);
  EXPECT_EQ(pixel(frame, cx + 51, cy + 12)[3], 0);
}

// The columns in which two frames differ, as [first, last], or nothing.
std::optional<std::pair<int, int>> changed_columns(const RgbaFrame& a, const RgbaFrame& b) {
  std::optional<std::pair<int, int>> span;
  for (int y = 0; y < a.size().height; ++y) {
    for (int x = 0; x < a.size().width; ++x) {
      if (std::memcmp(pixel(a, x, y), pixel(b, x, y), 4) != 0) {
        span =
            span ? std::pair{std::min(span->first, x), std::max(span->second, x)} : std::pair{x, x};
      }
    }
  }
  return span;
}

// Which gimbal shows which axis: moving one axis changes one half of the
// frame only, the left one for yaw and gas in mode 2 (the window's) and
// for yaw and nick in mode 1.
TEST(Looks, TheLayoutsPutTheAxesOnTheirGimbals) {
  enum Side { left, right };
  struct Case {
    Layout layout;
    Channel axis;
    Side side;
  };
  const Case cases[] = {
      {Layout::mode2, Channel::yaw, left},   {Layout::mode2, Channel::gas, left},
      {Layout::mode2, Channel::roll, right}, {Layout::mode2, Channel::nick, right},
      {Layout::mode1, Channel::yaw, left},   {Layout::mode1, Channel::nick, left},
      {Layout::mode1, Channel::roll, right}, {Layout::mode1, Channel::gas, right},
  };
  for (const Style style : {Style::window, Style::sticks}) {
    for (const Case& c : cases) {
      const std::string name = std::string(style == Style::window ? "window" : "sticks") + " " +
                               (c.layout == Layout::mode1 ? "mode1" : "mode2") + " axis " +
                               std::to_string(static_cast<int>(c.axis));
      StickSample moved{};
      moved[static_cast<std::size_t>(c.axis)] = 80;
      const RgbaFrame rest = render(look(style, c.layout), 1000, {0, 0, 0, 0});
      const RgbaFrame frame = render(look(style, c.layout), 1000, moved);
      const auto span = changed_columns(rest, frame);
      ASSERT_TRUE(span) << name;
      if (c.side == left) {
        EXPECT_LT(span->second, 500) << name;
      } else {
        EXPECT_GE(span->first, 500) << name;
      }
    }
  }
}

// The numbers under the gimbals have the signs of the ways their dots
// moved, right and up positive: a growing roll, drawn leftwards as the
// window draws it, reads negative (the numbers once printed the roll
// value itself, whose sign was the dot's opposite). The dots go where the
// window's knobs go.
TEST(StickLabels, EachNumberHasTheSignOfTheWayItsDotMoved) {
  using Texts = std::array<std::string, 2>;
  EXPECT_EQ(value_texts({55, -22, 11, 110}, Layout::mode2, ValueText::mapped),
            (Texts{"yaw +11   gas +110", "roll -55   nick -22"}));
  EXPECT_EQ(value_texts({55, -22, 11, 110}, Layout::mode2, ValueText::percent),
            (Texts{"yaw +10%   gas +100%", "roll -50%   nick -20%"}));
  EXPECT_EQ(value_texts({-55, 22, -11, -110}, Layout::mode1, ValueText::mapped),
            (Texts{"yaw -11   nick +22", "roll +55   gas -110"}));
  // A roll at the centre reads +0, as every other axis there does.
  EXPECT_EQ(value_texts({0, 0, 0, 0}, Layout::mode2, ValueText::mapped),
            (Texts{"yaw +0   gas +0", "roll +0   nick +0"}));

  // The number after a name, e.g. -55 in "roll -55".
  const auto number = [](const std::string& text, std::size_t part) {
    const std::size_t gap = text.find("   ");
    const std::string piece = part == 0 ? text.substr(0, gap) : text.substr(gap + 3);
    return std::strtod(piece.c_str() + piece.find(' ') + 1, nullptr);
  };
  const auto sign = [](double v) { return (v > 0) - (v < 0); };
  const StickSample samples[] = {{80, 0, 0, 0},     {-80, 0, 0, 0},   {0, 60, 0, 0}, {0, -60, 0, 0},
                                 {0, 0, 40, 0},     {0, 0, -40, 0},   {0, 0, 0, 30}, {0, 0, 0, -30},
                                 {17, -9, 101, -3}, {-100, 4, -7, 66}};
  for (const Layout layout : {Layout::mode2, Layout::mode1}) {
    for (const ValueText kind : {ValueText::mapped, ValueText::percent}) {
      for (const StickSample& values : samples) {
        const Texts texts = value_texts(values, layout, kind);
        const std::array<DotOffset, 2> dots = dot_offsets(values, layout);
        const std::string name = texts[0] + " | " + texts[1];
        for (std::size_t g = 0; g < 2; ++g) {
          EXPECT_EQ(sign(number(texts[g], 0)), sign(dots[g].right)) << name;
          EXPECT_EQ(sign(number(texts[g], 1)), sign(dots[g].up)) << name;
        }
        if (layout != Layout::mode2) {
          continue;  // the window knows one layout
        }
        std::array<std::int32_t, 4> whole{};
        for (std::size_t c = 0; c < 4; ++c) {
          whole[c] = static_cast<std::int32_t>(values[c]);
        }
        const KnobCentres knobs = knob_centres(whole);
        EXPECT_EQ(sign(dots[0].right), sign(knobs.left.x - kLeftStickHome.x)) << name;
        EXPECT_EQ(sign(dots[0].up), sign(kLeftStickHome.y - knobs.left.y)) << name;
        EXPECT_EQ(sign(dots[1].right), sign(knobs.right.x - kRightStickHome.x)) << name;
        EXPECT_EQ(sign(dots[1].up), sign(kRightStickHome.y - knobs.right.y)) << name;
      }
    }
  }
}

// The centre of the pixels of a colour, weighted by their alpha.
std::pair<double, double> centroid(const RgbaFrame& frame, int left, int right, Rgb colour) {
  double sx = 0;
  double sy = 0;
  double weight = 0;
  for (int y = 0; y < frame.size().height; ++y) {
    for (int x = left; x < right; ++x) {
      const std::uint8_t* p = pixel(frame, x, y);
      if (p[0] == colour.r && p[1] == colour.g && p[2] == colour.b && p[3] > 0) {
        sx += (x + 0.5) * p[3];
        sy += (y + 0.5) * p[3];
        weight += p[3];
      }
    }
  }
  return {sx / weight, sy / weight};
}

// Frames of widths that are no whole multiple of the view's: the height
// follows the view's proportions (rounded), and the knobs stand where the
// view's geometry, scaled by width / 637, puts them.
TEST(Looks, SizesThatAreNoWholeScaleKeepTheViewsGeometry) {
  struct Case {
    int width;
    int height;
  };
  const Case cases[] = {{500, 165}, {700, 231}, {1000, 330}, {1001, 330}, {1919, 633}};
  const StickSample values{-50, 30, 70, -100};  // roll, nick, yaw, gas
  for (const Case& c : cases) {
    const RgbaFrame frame = render(look(Style::window), c.width, values);
    ASSERT_EQ(frame.size(), (FrameSize{c.width, c.height})) << c.width;
    const double s = c.width / 637.0;
    // The knobs' black centres.
    const auto [lx, ly] = centroid(frame, 0, c.width / 2, kKnobBlack);
    const auto [rx, ry] = centroid(frame, c.width / 2, c.width, kKnobBlack);
    EXPECT_NEAR(lx, (121 + 0.78 * 70) * s, 0.3) << c.width;
    EXPECT_NEAR(ly, (105 + 0.78 * 100) * s, 0.3) << c.width;
    EXPECT_NEAR(rx, (522 + 0.78 * 50) * s, 0.3) << c.width;
    EXPECT_NEAR(ry, (105 - 0.78 * 30) * s, 0.3) << c.width;
  }
  // The numbers under the sticks' gimbals take a band below the view.
  Look with_values = look(Style::sticks);
  with_values.sticks.values = ValueText::percent;
  EXPECT_EQ(look_size(with_values, 1000), (FrameSize{1000, 377}));
}

// A job of one record per frame, for the frame drawer.
Job job_of(std::vector<StickPositions> records) {
  const Timeline timeline = Timeline::uniform(records.size(), 100);
  return Job{LogTrack{std::move(records), timeline, Interpolation::none},
             FrameClock{0, timeline.end_ms(), 10}};
}

// With the options' defaults (the window's look at scale 1 over the
// picture) a frame is the window's stick view, byte for byte; mode 1 shows
// nick where mode 2 shows gas.
TEST(FrameDrawer, TheDefaultLookIsTheWindowsStickViewAndMode1SwapsNickAndGas) {
  const std::vector<StickPositions> records = {
      {0, 0, 0, 0}, {110, -110, 55, -20}, {-37, 99, -110, 110}, {3, 1, 4, 1}};
  const Job job = job_of(records);
  Options options;
  const FrameDrawer drawer(options, picture());
  ASSERT_EQ(drawer.size(), kViewSize);
  options.layout = Layout::mode1;
  const FrameDrawer mode1(options, picture());
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(records.size()); ++k) {
    const StickPositions& v = records[static_cast<std::size_t>(k)];
    OverlayFrame frame;
    drawer.draw(job, k, frame);
    OverlayFrame swapped;
    mode1.draw(job, k, swapped);
    for (const auto& [drawn, values] :
         {std::pair{&frame, v}, std::pair{&swapped, StickPositions{v[0], v[3], v[2], v[1]}}}) {
      const Bitmap view = drawstick(picture(), values);
      bool same = true;
      for (int y = 0; y < kViewSize.height && same; ++y) {
        for (int x = 0; x < kViewSize.width && same; ++x) {
          const std::uint8_t* p = pixel(drawn->pixels, x, y);
          const Rgb c = view.pixel(x, y);
          same = p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == 255;
        }
      }
      EXPECT_TRUE(same) << "record " << k << (drawn == &swapped ? " in mode 1" : "");
    }
  }
}

// A frame repeats the one before when nothing it shows has moved: the
// stick, and for the sticks style its trail too.
TEST(FrameDrawer, AFrameRepeatsOnlyWhenItsTrailHasStoppedToo) {
  // Records at 10 per second; the stick moves at record 2, then rests.
  const Job job = job_of({{0, 0, 0, 0},
                          {0, 0, 0, 0},
                          {50, 0, 0, 0},
                          {50, 0, 0, 0},
                          {50, 0, 0, 0},
                          {50, 0, 0, 0},
                          {50, 0, 0, 0},
                          {50, 0, 0, 0}});
  Options window;
  Options sticks;
  sticks.style = Style::sticks;
  sticks.sticks.trail_seconds = 0.25;
  const FrameDrawer plain(window, picture());
  const FrameDrawer trailing(sticks, picture());
  const bool plain_repeats[] = {false, true, false, true, true, true, true, true};
  const bool trail_repeats[] = {false, true, false, false, false, true, true, true};
  for (std::int64_t k = 0; k < 8; ++k) {
    EXPECT_EQ(plain.repeats(job, k), plain_repeats[k]) << "frame " << k;
    EXPECT_EQ(trailing.repeats(job, k), trail_repeats[k]) << "frame " << k;
  }
}

// Which drawing draws a look, and in which frame: the window's look at a
// whole scale is the rasteriser's; a width of its own (even a whole
// multiple of the view's) and the sticks style are smooth.
TEST(Renderer, TheWindowsLookAtAWholeScaleIsTheRasterisersEverythingElseSmooth) {
  Look with_values = look(Style::sticks);
  with_values.sticks.values = ValueText::percent;
  const Look window = look(Style::window);
  struct Case {
    const char* name;
    Look look;
    OverlaySize size;
    Drawing drawing;
    FrameSize frame;
  };
  const Case cases[] = {
      {"window at scale 2", window, {2, std::nullopt}, Drawing::rasteriser, {1274, 420}},
      {"window at the width of scale 2",
       window,
       {2, 1274},
       Drawing::smooth,
       look_size(window, 1274)},
      {"window at 1000", window, {2, 1000}, Drawing::smooth, look_size(window, 1000)},
      {"sticks at scale 1",
       look(Style::sticks),
       {1, std::nullopt},
       Drawing::smooth,
       look_size(look(Style::sticks), 637)},
      {"sticks with numbers at 1000", with_values, {2, 1000}, Drawing::smooth, {1000, 377}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawing_of(c.look, c.size), c.drawing) << c.name;
    EXPECT_EQ(drawn_size(c.look, c.size), c.frame) << c.name;
    const Renderer renderer(picture(), c.look, c.size, PictureAtScale::drawn);
    EXPECT_EQ(renderer.drawing(), c.drawing) << c.name;
    EXPECT_EQ(renderer.size(), c.frame) << c.name;
  }
}

// Under the rasteriser's knobs at scale 2 the picture is the transmitter
// drawn again at that scale, or the program's own enlarged pixel by pixel,
// as asked; the two differ.
TEST(Renderer, ThePictureUnderTheRasteriserIsDrawnOrEnlargedAsAsked) {
  Look over = look(Style::window);
  over.background = {BackgroundKind::picture, {}};
  const StickSample values{30, -60, 90, -10};
  const auto frame_of = [&](PictureAtScale at) {
    OverlayFrame frame;
    Renderer(picture(), over, {2, std::nullopt}, at).draw(values, {}, frame);
    return frame.pixels;
  };
  const auto rasterised = [&](const Bitmap& under) {
    RgbaFrame frame;
    OverlayRenderer(under, over.background, 2, view_size(2)).render(values, frame);
    return frame;
  };
  const auto same = [](const RgbaFrame& a, const RgbaFrame& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
  };
  const RgbaFrame drawn = frame_of(PictureAtScale::drawn);
  const RgbaFrame enlarged = frame_of(PictureAtScale::enlarged);
  EXPECT_TRUE(same(drawn, rasterised(draw::transmitter_picture(2))));
  EXPECT_TRUE(same(enlarged, rasterised(picture())));
  EXPECT_FALSE(same(drawn, enlarged));
}

// A frame drawn again into a slot that holds an earlier frame of the same
// renderer (only what moved is put back and drawn) has the pixels of the
// same frame drawn whole into a fresh one: for both looks, every gimbal
// shape, the numbers, long and no trails, jumps from corner to corner and
// widths that are no whole scale; in one slot drawn frame after frame, in
// a ring of three (a slot then holds the frame three before), and in a slot
// another renderer drew last; and no pixel changes outside the boxes the
// drawing says it changed.
TEST(Looks, AFrameDrawnAgainOnlyWhereItMovedEqualsTheWholeFrame) {
  // Corners, the centre, rests and a jump of the whole travel between
  // neighbouring records.
  const std::vector<StickPositions> records = {
      {0, 0, 0, 0},      {110, 110, -110, -110}, {-110, -110, 110, 110}, {-110, 110, 0, -110},
      {37, -99, 55, 20}, {37, -99, 55, 20},      {110, -110, 110, -110}, {-110, 110, -110, 110},
      {0, 0, 0, 0},      {0, 0, 0, 0},           {5, -3, 2, 108},        {-110, -110, -110, -110}};
  const Timeline timeline = Timeline::uniform(records.size(), 100);
  struct Case {
    const char* name;
    Style style;
    int width;
    Background background;
    Interpolation interpolation;
    double trail;
    GimbalShape shape = GimbalShape::square;
    ValueText values = ValueText::none;
    Layout layout = Layout::mode2;
    double line_width = 2;
  };
  const Background colour{BackgroundKind::colour, {32, 40, 48}};
  const Background over{BackgroundKind::picture, {}};
  const Case cases[] = {
      {"sticks 1920, trail 0.3", Style::sticks, 1920, kTransparent, Interpolation::linear, 0.3},
      {"sticks jumping, percent", Style::sticks, 1920, kTransparent, Interpolation::none, 0.3,
       GimbalShape::square, ValueText::percent},
      {"circle 1001, trail 1, mode 1", Style::sticks, 1001, over, Interpolation::linear, 1,
       GimbalShape::circle, ValueText::mapped, Layout::mode1},
      {"sticks 700, no trail, wide lines", Style::sticks, 700, colour, Interpolation::none, 0,
       GimbalShape::square, ValueText::mapped, Layout::mode2, 5},
      {"window 1000", Style::window, 1000, kTransparent, Interpolation::linear, 0},
      {"window 1919 over the picture", Style::window, 1919, over, Interpolation::none, 0},
  };
  for (const Case& c : cases) {
    Look l = look(c.style, c.layout);
    l.background = c.background;
    l.sticks.shape = c.shape;
    l.sticks.values = c.values;
    l.sticks.line_width = c.line_width;
    l.sticks.trail_seconds = c.trail;
    const Job job{LogTrack{records, timeline, c.interpolation},
                  FrameClock{0, timeline.end_ms(), 30}};
    const LookRenderer renderer(picture(), l, c.width);
    const LookRenderer other(picture(), l, c.width);
    OverlayFrame one;
    OverlayFrame ring[3];
    int differing = 0;
    for (std::int64_t k = 0; k < job.clock.frame_count(); ++k) {
      const StickSample values = job.sample(k);
      const std::vector<TrailPoint> trail = trail_points(job, k, c.trail);
      RgbaFrame whole;
      renderer.render(values, trail, whole);
      OverlayFrame& slot = ring[k % 3];
      if (k % 7 == 3) {
        other.render(values, trail, slot);  // then the next time it comes, drawn by another
      }
      const RgbaFrame one_before = one.pixels;
      const RgbaFrame slot_before = slot.pixels;
      const Redrawn one_changed = renderer.render(values, trail, one);
      const Redrawn slot_changed = renderer.render(values, trail, slot);
      for (const OverlayFrame* drawn : {&one, &slot}) {
        ASSERT_EQ(drawn->pixels.size(), whole.size()) << c.name;
        if (std::memcmp(drawn->pixels.data(), whole.data(), whole.size_bytes()) != 0) {
          ++differing;
          ADD_FAILURE() << c.name << ": frame " << k
                        << (drawn == &one ? " in one slot" : " in a ring");
        }
      }
      // Nothing changed outside the boxes the drawing names (which the
      // conversion of videos takes alone).
      EXPECT_EQ(changed_outside(one_before, one.pixels, one_changed), std::nullopt)
          << c.name << ": frame " << k;
      EXPECT_EQ(changed_outside(slot_before, slot.pixels, slot_changed), std::nullopt)
          << c.name << ": frame " << k << " in a ring";
    }
    EXPECT_EQ(differing, 0) << c.name;
  }
}

}  // namespace
}  // namespace davrinex::exporter
