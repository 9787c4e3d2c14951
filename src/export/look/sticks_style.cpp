#include "export/look/sticks_style.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "export/log/mapping_steps.h"
#include "presentation/stick_view.h"

namespace davrinex::exporter {
namespace {

constexpr double kPictureWidth = 640;
// The band under the gimbals that holds their numbers, in view pixels.
constexpr double kValueBand = 30;
// View pixels per stick unit, as the window's knob offsets.
constexpr double kTravel = 0.78;
constexpr double kFullTravel = 110 * kTravel;
// The sticks style's sizes in view pixels.
constexpr double kFrameMargin = 9;
constexpr double kCorner = 14;
constexpr double kDotRadius = 6.5;
constexpr double kDotEdge = 1.5;
// The window's outer knob circle, in view pixels.
constexpr double kKnobRadius = 12;

struct Surface {
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface;
  std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr;
};

// A cairo drawing onto the pixels, which are cairo's premultiplied ARGB32.
Surface surface_on(std::uint8_t* pixels, FrameSize size) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels, CAIRO_FORMAT_ARGB32, size.width, size.height, size.width * 4);
  Surface s{{surface, cairo_surface_destroy}, {cairo_create(surface), cairo_destroy}};
  if (cairo_status(s.cr.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot draw a frame of " + std::to_string(size.width) + " x " +
                             std::to_string(size.height) + " pixels");
  }
  return s;
}

void set_colour(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}
void set_colour(cairo_t* cr, Rgba c, double opacity) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * opacity);
}

struct Vec {
  double x = 0;
  double y = 0;
};

// Where a gimbal's stick stands, from its centre, in view pixels; and the
// axes it shows.
struct Gimbal {
  Vec home;
  Channel across;
  Channel up;
  double across_sign;  // the window's: the right stick's roll runs leftwards
};

std::array<Gimbal, 2> gimbals(Layout layout) {
  const Channel left_up = layout == Layout::mode1 ? Channel::nick : Channel::gas;
  const Channel right_up = layout == Layout::mode1 ? Channel::gas : Channel::nick;
  return {{{{static_cast<double>(kLeftStickHome.x), static_cast<double>(kLeftStickHome.y)},
            Channel::yaw,
            left_up,
            1},
           {{static_cast<double>(kRightStickHome.x), static_cast<double>(kRightStickHome.y)},
            Channel::roll,
            right_up,
            -1}}};
}

double value_of(const StickSample& values, Channel c) {
  return values[static_cast<std::size_t>(c)];
}

Vec stick_point(const Gimbal& g, const StickSample& values) {
  return {g.home.x + g.across_sign * kTravel * value_of(values, g.across),
          g.home.y - kTravel * value_of(values, g.up)};
}

void circle(cairo_t* cr, Vec c, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, c.x, c.y, r, 0, 2 * std::numbers::pi);
}

void rounded_square(cairo_t* cr, Vec c, double half, double corner) {
  const double l = c.x - half;
  const double t = c.y - half;
  const double r = c.x + half;
  const double b = c.y + half;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r - corner, t + corner, corner, -std::numbers::pi / 2, 0);
  cairo_arc(cr, r - corner, b - corner, corner, 0, std::numbers::pi / 2);
  cairo_arc(cr, l + corner, b - corner, corner, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, l + corner, t + corner, corner, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

// Strokes the current path twice: a dark edge under the line, then the
// line, so that it reads over light and dark video alike.
void stroke_edged(cairo_t* cr, Rgba colour, double width, double opacity) {
  cairo_set_line_width(cr, width + 2);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45 * opacity);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, width);
  set_colour(cr, colour, opacity);
  cairo_stroke(cr);
}

void draw_window_knobs(cairo_t* cr, const StickSample& values, Layout layout) {
  // The window's three circles per knob, outermost first on both knobs:
  // each a pen ring two view pixels wide round its filling.
  struct CircleLook {
    double radius;
    Rgb pen;
    Rgb brush;
  };
  constexpr CircleLook kCircles[] = {{kKnobRadius, kKnobWhite, kKnobGray},
                                     {7, kKnobWhite, kKnobSilver},
                                     {3, kKnobBlack, kKnobBlack}};
  const std::array<Gimbal, 2> g = gimbals(layout);
  const Vec centres[] = {stick_point(g[0], values), stick_point(g[1], values)};
  for (const CircleLook& look : kCircles) {
    for (const Vec& c : centres) {
      circle(cr, c, look.radius);
      set_colour(cr, look.pen, 1);
      cairo_fill(cr);
      circle(cr, c, look.radius - 2);
      set_colour(cr, look.brush, 1);
      cairo_fill(cr);
    }
  }
}

// The half width of a trail's segment of that fade, in view pixels: older
// parts grow thinner.
double trail_radius(double fade, const SticksLook& look) {
  return (1 + 2.5 * fade) * look.line_width / 2;
}

// The box of a trail's points (of its gimbal's centre when it has none),
// in view pixels, and how far beyond it the thickest part of the trail
// reaches, with a view pixel to spare.
struct TrailBox {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
  double reach = 0;
};

TrailBox trail_box(const Gimbal& g, std::span<const TrailPoint> trail, const SticksLook& look) {
  const Vec first = trail.empty() ? g.home : stick_point(g, trail.front().values);
  TrailBox box{first.x, first.x, first.y, first.y, trail_radius(1, look) + 1};
  for (const TrailPoint& p : trail) {
    const Vec v = stick_point(g, p.values);
    box.left = std::min(box.left, v.x);
    box.right = std::max(box.right, v.x);
    box.top = std::min(box.top, v.y);
    box.bottom = std::max(box.bottom, v.y);
  }
  return box;
}

// The outline of a trail's segment from a to b, `radius` either side of
// it: round at a, and at b when `round_end`, else cut square there.
void segment_outline(cairo_t* cr, Vec a, Vec b, double radius, bool round_end) {
  const double angle = std::atan2(b.y - a.y, b.x - a.x);
  const double half_turn = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, a.x, a.y, radius, angle + half_turn, angle + 3 * half_turn);
  if (round_end) {
    cairo_arc(cr, b.x, b.y, radius, angle - half_turn, angle + half_turn);
  } else {
    const Vec side{radius * std::sin(angle), -radius * std::cos(angle)};
    cairo_line_to(cr, b.x + side.x, b.y + side.y);
    cairo_line_to(cr, b.x - side.x, b.y - side.y);
  }
  cairo_close_path(cr);
}

void draw_trail(cairo_t* cr, const Gimbal& g, std::span<const TrailPoint> trail,
                const SticksLook& look) {
  // The box of the points, wide enough for the thickest part.
  const auto [left, right, top, bottom, reach] = trail_box(g, trail, look);
  cairo_save(cr);
  cairo_rectangle(cr, left - reach, top - reach, right - left + 2 * reach,
                  bottom - top + 2 * reach);
  cairo_clip(cr);
  // The segments are drawn apart, oldest first, each in its own fade; in
  // a group of their own each replaces what it covers of the older ones,
  // so that where they overlap at the joins the trail is no darker.
  cairo_push_group(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // A tenth of a pixel is close enough for the round ends of a fading
  // line, and makes them cheaper to fill than the frames' circles.
  cairo_set_tolerance(cr, 0.1);
  // Whether segment i is drawn, i.e. not cut off nor of no length (the
  // stick stood still: nothing to show).
  const auto drawn = [&](std::size_t i) {
    if (i >= trail.size() || trail[i].breaks) {
      return false;
    }
    const Vec a = stick_point(g, trail[i - 1].values);
    const Vec b = stick_point(g, trail[i].values);
    return a.x != b.x || a.y != b.y;
  };
  for (std::size_t i = 1; i < trail.size(); ++i) {
    if (!drawn(i)) {
      continue;
    }
    // Older parts fade out and grow thinner.
    const double fade = (trail[i - 1].fade + trail[i].fade) / 2;
    // A segment drawn next, which is no thinner, covers this one's end
    // with its own round start: only the last before a gap or the end
    // needs a round end of its own.
    segment_outline(cr, stick_point(g, trail[i - 1].values), stick_point(g, trail[i].values),
                    trail_radius(fade, look), !drawn(i + 1));
    set_colour(cr, look.trail_colour, look.opacity * fade * fade);
    cairo_fill(cr);
  }
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_restore(cr);
}

std::string value_text(Channel channel, double value, ValueText kind) {
  char text[32];
  if (kind == ValueText::percent) {
    std::snprintf(text, sizeof text, " %+.0f%%", value * 100 / 110);
  } else {
    std::snprintf(text, sizeof text, " %+.0f", value);
  }
  return std::string(channel_name(channel)) + text;
}

// A gimbal's numbers, the one across first. Each carries the sign of the
// way its dot moved, right and up positive: the right gimbal draws a
// growing roll leftwards (the window's sense), so its roll reads negative
// there, and a pilot reading "+" knows the stick went right or up.
std::string gimbal_text(const Gimbal& g, const StickSample& values, ValueText kind) {
  // Adding 0 turns the -0 of a reversed 0 into +0, which prints "+0".
  const double across = g.across_sign * value_of(values, g.across) + 0.0;
  return value_text(g.across, across, kind) + "   " +
         value_text(g.up, value_of(values, g.up), kind);
}

// A gimbal's numbers, where they stand and the extents of their ink.
struct ValueLabel {
  std::string text;
  double x = 0;
  double y = 0;
  cairo_text_extents_t extents{};
};

// Sets the numbers' font on `cr` and places them under the gimbal.
ValueLabel value_label(cairo_t* cr, const Gimbal& g, const StickSample& values,
                       const SticksLook& look) {
  ValueLabel label;
  label.text = gimbal_text(g, values, look.values);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 15);
  cairo_text_extents(cr, label.text.c_str(), &label.extents);
  label.x = g.home.x - label.extents.width / 2 - label.extents.x_bearing;
  label.y = 210 + kValueBand / 2 + 5;
  return label;
}

// The width of the dark edge round the numbers, in view pixels.
constexpr double kValueEdge = 3;

void draw_values(cairo_t* cr, const Gimbal& g, const StickSample& values, const SticksLook& look) {
  const ValueLabel label = value_label(cr, g, values, look);
  cairo_move_to(cr, label.x, label.y);
  cairo_text_path(cr, label.text.c_str());
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, kValueEdge);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6 * look.opacity);
  cairo_stroke_preserve(cr);
  set_colour(cr, look.colour, look.opacity);
  cairo_fill(cr);
}

// What the sticks style draws the same in every frame: each gimbal's
// frame, travel limits and centre cross.
void draw_gimbals(cairo_t* cr, const Look& look) {
  const SticksLook& s = look.sticks;
  const double w = s.line_width;
  for (const Gimbal& g : gimbals(look.layout)) {
    // The gimbal's frame.
    const double half = kFullTravel + kFrameMargin;
    if (s.shape == GimbalShape::circle) {
      circle(cr, g.home, half);
    } else {
      rounded_square(cr, g.home, half, kCorner);
    }
    stroke_edged(cr, s.colour, w, s.opacity);
    // The travel limits, thinner, inside the frame.
    if (s.shape == GimbalShape::circle) {
      circle(cr, g.home, kFullTravel);
    } else {
      rounded_square(cr, g.home, kFullTravel, 3);
    }
    const double dash[] = {4, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 0.6 * w);
    set_colour(cr, s.colour, 0.55 * s.opacity);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The centre cross, over the whole travel, with a mark at the centre.
    cairo_move_to(cr, g.home.x - kFullTravel, g.home.y);
    cairo_line_to(cr, g.home.x + kFullTravel, g.home.y);
    cairo_move_to(cr, g.home.x, g.home.y - kFullTravel);
    cairo_line_to(cr, g.home.x, g.home.y + kFullTravel);
    cairo_set_line_width(cr, 0.5 * w);
    set_colour(cr, s.colour, 0.4 * s.opacity);
    cairo_stroke(cr);
    cairo_move_to(cr, g.home.x - 6, g.home.y);
    cairo_line_to(cr, g.home.x + 6, g.home.y);
    cairo_move_to(cr, g.home.x, g.home.y - 6);
    cairo_line_to(cr, g.home.x, g.home.y + 6);
    stroke_edged(cr, s.colour, w, s.opacity);
  }
}

// What moves: each stick's trail, its dot and its numbers.
void draw_sticks(cairo_t* cr, const StickSample& values, std::span<const TrailPoint> trail,
                 const Look& look) {
  const SticksLook& s = look.sticks;
  for (const Gimbal& g : gimbals(look.layout)) {
    draw_trail(cr, g, trail, s);

    // The stick, its circles flattened to within a twentieth of a pixel:
    // still mirror-symmetric (their arcs start on the axes and are
    // flattened alike), and a quarter cheaper to fill and stroke than at
    // the frames' hundredth.
    cairo_save(cr);
    cairo_set_tolerance(cr, 0.05);
    circle(cr, stick_point(g, values), kDotRadius);
    set_colour(cr, s.colour, s.opacity);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, kDotEdge);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6 * s.opacity);
    cairo_stroke(cr);
    cairo_restore(cr);

    if (s.values != ValueText::none) {
      draw_values(cr, g, values, s);
    }
  }
}

// What moves, in either look.
void draw_moving(cairo_t* cr, const StickSample& values, std::span<const TrailPoint> trail,
                 const Look& look) {
  if (look.style == Style::window) {
    draw_window_knobs(cr, values, look.layout);
  } else {
    draw_sticks(cr, values, trail, look);
  }
}

// The frame's pixels that hold a box of view pixels, with a pixel to
// spare on every side for the edges' anti-aliasing; cut to the frame.
std::optional<PixelBox> pixel_box(double left, double top, double right, double bottom,
                                  double scale, FrameSize size) {
  const auto low = [scale](double v) {
    return static_cast<int>(std::floor(std::clamp(v * scale, -1e6, 1e6))) - 1;
  };
  const auto high = [scale](double v) {
    return static_cast<int>(std::ceil(std::clamp(v * scale, -1e6, 1e6))) + 1;
  };
  PixelBox box{low(left), low(top), high(right), high(bottom)};
  box.left = std::clamp(box.left, 0, size.width);
  box.right = std::clamp(box.right, 0, size.width);
  box.top = std::clamp(box.top, 0, size.height);
  box.bottom = std::clamp(box.bottom, 0, size.height);
  if (box.left >= box.right || box.top >= box.bottom) {
    return std::nullopt;
  }
  return box;
}

// Boxes of the frame's pixels that hold everything draw_moving draws
// (`cr` is set up for it: the numbers' font is set on it).
std::vector<PixelBox> moving_boxes(cairo_t* cr, const StickSample& values,
                                   std::span<const TrailPoint> trail, const Look& look,
                                   double scale, FrameSize size) {
  std::vector<PixelBox> boxes;
  const auto add = [&](double left, double top, double right, double bottom) {
    if (const auto box = pixel_box(left, top, right, bottom, scale, size)) {
      boxes.push_back(*box);
    }
  };
  // A view pixel to spare round each shape, for the curves' flattening.
  const auto around = [&](Vec c, double r) {
    add(c.x - r - 1, c.y - r - 1, c.x + r + 1, c.y + r + 1);
  };
  for (const Gimbal& g : gimbals(look.layout)) {
    const Vec stick = stick_point(g, values);
    if (look.style == Style::window) {
      around(stick, kKnobRadius);
      continue;
    }
    const SticksLook& s = look.sticks;
    // The trail is drawn within this box.
    const TrailBox t = trail_box(g, trail, s);
    add(t.left - t.reach, t.top - t.reach, t.right + t.reach, t.bottom + t.reach);
    around(stick, kDotRadius + kDotEdge / 2);
    if (s.values != ValueText::none) {
      const ValueLabel label = value_label(cr, g, values, s);
      const double left = label.x + label.extents.x_bearing;
      const double top = label.y + label.extents.y_bearing;
      const double edge = kValueEdge / 2 + 1;
      add(left - edge, top - edge, left + label.extents.width + edge,
          top + label.extents.height + edge);
    }
  }
  return boxes;
}

// Calls `span(y, left, right)` once for each row's run of pixels that the
// boxes cover, so that every pixel of them comes once.
template <typename Span>
void each_span(std::span<const PixelBox> boxes, Span span) {
  if (boxes.empty()) {
    return;
  }
  int top = boxes.front().top;
  int bottom = boxes.front().bottom;
  for (const PixelBox& b : boxes) {
    top = std::min(top, b.top);
    bottom = std::max(bottom, b.bottom);
  }
  std::vector<std::pair<int, int>> runs;
  runs.reserve(boxes.size());
  for (int y = top; y < bottom; ++y) {
    runs.clear();
    for (const PixelBox& b : boxes) {
      if (b.top <= y && y < b.bottom) {
        runs.emplace_back(b.left, b.right);
      }
    }
    std::sort(runs.begin(), runs.end());
    std::size_t i = 0;
    while (i < runs.size()) {
      const int left = runs[i].first;
      int right = runs[i].second;
      for (++i; i < runs.size() && runs[i].first <= right; ++i) {
        right = std::max(right, runs[i].second);
      }
      span(y, left, right);
    }
  }
}

// Curves flattened to within a hundredth of a pixel (cairo's default is a
// tenth), so that a circle's edge is as symmetric as its rasterising
// allows; the view's pixels scaled to the frame's.
void set_up(cairo_t* cr, double scale) {
  cairo_set_tolerance(cr, 0.01);
  cairo_scale(cr, scale, scale);
}

// Undoes the premultiplication of R, G, B, A pixels whose alpha lies
// between 0 and 255.
void unpremultiply(std::uint8_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, pixels += 4) {
    const unsigned a = pixels[3];
    if (a != 0 && a != 255) {
      for (int c = 0; c < 3; ++c) {
        pixels[c] = static_cast<std::uint8_t>(std::min(255u, (pixels[c] * 255u + a / 2) / a));
      }
    }
  }
}

// From cairo's premultiplied native-endian ARGB to R, G, B, A bytes. Most
// pixels are clear (all zero in both orders) or opaque, where the order is
// all that changes: that is done for a block of pixels at a time without a
// branch, and only a block holding partly covered pixels is gone over
// again to divide them.
void to_rgba(std::uint8_t* pixels, std::size_t count, Alpha alpha) {
  constexpr std::size_t kBlock = 64;
  for (std::size_t first = 0; first < count; first += kBlock) {
    const std::size_t n = std::min(kBlock, count - first);
    std::uint8_t* block = pixels + first * 4;
    std::uint32_t words[kBlock];
    std::memcpy(words, block, n * 4);
    std::uint32_t partial = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t argb = words[i];
      const std::uint32_t a = argb >> 24;
      if constexpr (std::endian::native == std::endian::little) {
        // Read as a little-endian word, R, G, B, A is A << 24 | B << 16 |
        // G << 8 | R: red and blue change places.
        words[i] = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
      } else {
        words[i] = (argb << 8) | a;
      }
      // 0 for alpha 255, 1 for alpha 0, more for any other.
      partial = std::max(partial, (a + 1) & 0xFFu);
    }
    std::memcpy(block, words, n * 4);
    if (alpha == Alpha::straight && partial > 1) {
      unpremultiply(block, n);
    }
  }
}

}  // namespace

double look_scale(int width) {
  return width / static_cast<double>(kViewSize.width);
}

FrameSize look_size(const Look& look, int width) {
  width = std::max(width, 1);
  const bool band = look.style == Style::sticks && look.sticks.values != ValueText::none;
  const double height = kViewSize.height + (band ? kValueBand : 0);
  return {width, std::max(1, static_cast<int>(std::lround(height * look_scale(width))))};
}

LookRenderer::LookRenderer(const Bitmap& picture, const Look& look, int width,
                           std::optional<FrameSize> size)
    : look_(look),
      scale_(look_scale(std::max(width, 1))),
      size_(size.value_or(look_size(look, width))) {
  background_.assign(static_cast<std::size_t>(size_.width) * size_.height * 4, 0);
  paint_background(picture);
  if (look.style == Style::sticks) {
    // The gimbals are the same in every frame: they are part of the
    // background, under what moves.
    Surface s = surface_on(background_.data(), size_);
    set_up(s.cr.get(), scale_);
    draw_gimbals(s.cr.get(), look_);
    cairo_surface_flush(s.surface.get());
  }
}

void LookRenderer::paint_background(const Bitmap& picture) {
  const Look& look = look_;
  if (look.background.kind == BackgroundKind::transparent) {
    return;
  }
  Surface s = surface_on(background_.data(), size_);
  cairo_t* cr = s.cr.get();
  if (look.background.kind == BackgroundKind::colour) {
    set_colour(cr, look.background.colour, 1);
    cairo_paint(cr);
    return;
  }
  // The picture at the frame's scale: the program's own (640 wide) is
  // fitted to it, one drawn at the frame's scale is taken pixel for pixel.
  // Its rows become cairo's RGB24.
  const int pw = picture.width();
  const int ph = picture.height();
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(pw) * ph);
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      const Rgb c = picture.pixel(x, y);
      rgb[static_cast<std::size_t>(y) * pw + x] =
          0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
  }
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(rgb.data()), CAIRO_FORMAT_RGB24, pw, ph, pw * 4);
  // Rows below the picture (the numbers' band) repeat its last row.
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  if (pw == static_cast<int>(kPictureWidth)) {
    cairo_scale(cr, scale_, scale_);
  }
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(source);
  cairo_surface_flush(s.surface.get());
}

void LookRenderer::render(const StickSample& values, std::span<const TrailPoint> trail,
                          RgbaFrame& frame, Alpha alpha) const {
  if (frame.size() != size_) {
    frame = RgbaFrame(size_);
  }
  std::memcpy(frame.data(), background_.data(), background_.size());
  {
    Surface s = surface_on(frame.data(), size_);
    cairo_t* cr = s.cr.get();
    set_up(cr, scale_);
    draw_moving(cr, values, trail, look_);
    cairo_surface_flush(s.surface.get());
  }
  to_rgba(frame.data(), static_cast<std::size_t>(size_.width) * size_.height, alpha);
}

Redrawn LookRenderer::render(const StickSample& values, std::span<const TrailPoint> trail,
                             OverlayFrame& frame) const {
  const bool again = frame.look_drawn_by == this && frame.pixels.size() == size_;
  if (frame.pixels.size() != size_) {
    frame.pixels = RgbaFrame(size_);
  }
  std::uint8_t* pixels = frame.pixels.data();
  const std::size_t stride = frame.pixels.stride();
  std::vector<PixelBox> boxes;
  std::vector<PixelBox> touched;
  {
    Surface s = surface_on(pixels, size_);
    cairo_t* cr = s.cr.get();
    set_up(cr, scale_);
    boxes = moving_boxes(cr, values, trail, look_, scale_, size_);
    if (again) {
      // Outside the boxes, last time's and this time's, the frame holds
      // the background already, converted.
      touched = frame.look_boxes;
      touched.insert(touched.end(), boxes.begin(), boxes.end());
      each_span(touched, [&](int y, int left, int right) {
        const std::size_t at =
            static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(left) * 4;
        std::memcpy(pixels + at, background_.data() + at,
                    static_cast<std::size_t>(right - left) * 4);
      });
      // Everything drawn lies in its box. Cairo is held to the rectangle
      // round them all (none when nothing is in the frame): clipped to
      // several boxes it would cut every shape whose rough extents leave
      // them, which costs more than the shape.
      PixelBox all = boxes.empty() ? PixelBox{} : boxes.front();
      for (const PixelBox& b : boxes) {
        all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
               std::max(all.bottom, b.bottom)};
      }
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, all.left, all.top, all.right - all.left, all.bottom - all.top);
      cairo_clip(cr);
      cairo_scale(cr, scale_, scale_);
    } else {
      std::memcpy(pixels, background_.data(), background_.size());
    }
    cairo_surface_mark_dirty(s.surface.get());
    draw_moving(cr, values, trail, look_);
    cairo_surface_flush(s.surface.get());
  }
  if (again) {
    each_span(touched, [&](int y, int left, int right) {
      to_rgba(pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(left) * 4,
              static_cast<std::size_t>(right - left), Alpha::straight);
    });
  } else {
    to_rgba(pixels, static_cast<std::size_t>(size_.width) * size_.height, Alpha::straight);
  }
  frame.look_boxes = std::move(boxes);
  frame.look_drawn_by = this;
  frame.drawn_by = nullptr;
  if (!again) {
    return {};
  }
  return {false, std::move(touched)};
}

RgbaFrame render_look(const Bitmap& picture, const Look& look, int width, const StickSample& values,
                      std::span<const TrailPoint> trail, Alpha alpha) {
  RgbaFrame frame;
  LookRenderer(picture, look, width).render(values, trail, frame, alpha);
  return frame;
}

std::array<std::string, 2> value_texts(const StickSample& values, Layout layout, ValueText kind) {
  const std::array<Gimbal, 2> g = gimbals(layout);
  return {gimbal_text(g[0], values, kind), gimbal_text(g[1], values, kind)};
}

std::array<DotOffset, 2> dot_offsets(const StickSample& values, Layout layout) {
  std::array<DotOffset, 2> offsets;
  const std::array<Gimbal, 2> g = gimbals(layout);
  for (std::size_t i = 0; i < g.size(); ++i) {
    const Vec at = stick_point(g[i], values);
    offsets[i] = {at.x - g[i].home.x, g[i].home.y - at.y};
  }
  return offsets;
}

}  // namespace davrinex::exporter
