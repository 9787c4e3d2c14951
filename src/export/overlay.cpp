#include "export/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace davrinex::exporter {
namespace {

// The stick view's knob: radii and pen width at scale 1.
constexpr int kOuterRadius = 12;
constexpr int kMiddleRadius = 7;
constexpr int kInnerRadius = 3;
constexpr int kPenWidth = 2;

double round_half_even(double value) {
  // By hand rather than through the floating-point environment, as the
  // stick view does, so that a changed rounding mode cannot move a knob.
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) {
    return below + 1;
  }
  if (fraction == 0.5) {
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
  }
  return below;
}

void fill_run(std::uint8_t* row, int begin, int end, Rgb colour) {
  for (int x = begin; x < end; ++x) {
    std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = 255;
  }
}

RgbaFrame make_background(const Bitmap& picture, Background background, int scale, FrameSize size) {
  size.width = std::clamp(size.width, 0, picture.width() * scale);
  size.height = std::clamp(size.height, 0, picture.height() * scale);
  RgbaFrame frame(size);
  std::uint8_t* out = frame.data();
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x, out += 4) {
      switch (background.kind) {
        case BackgroundKind::picture: {
          const Rgb c = picture.pixel(x / scale, y / scale);
          out[0] = c.r;
          out[1] = c.g;
          out[2] = c.b;
          out[3] = 255;
          break;
        }
        case BackgroundKind::colour:
          out[0] = background.colour.r;
          out[1] = background.colour.g;
          out[2] = background.colour.b;
          out[3] = 255;
          break;
        case BackgroundKind::transparent:
          out[0] = out[1] = out[2] = out[3] = 0;
          break;
      }
    }
  }
  return frame;
}

}  // namespace

int scaled_offset(double value, int scale) {
  // Between two whole values the offset runs straight from the stick view's
  // offset of one to that of the other, so an interpolated knob moves
  // smoothly and a whole value lands exactly on scale x the window's offset.
  const double below = std::floor(value);
  const int from = knob_offset(static_cast<std::int32_t>(below));
  const double fraction = value - below;
  if (fraction == 0) {
    return scale * from;
  }
  const int to = knob_offset(static_cast<std::int32_t>(below) + 1);
  return static_cast<int>(round_half_even(scale * (from + (to - from) * fraction)));
}

KnobCentres scaled_knob_centres(const StickSample& values, int scale) {
  const auto [roll, nick, yaw, gas] = values;
  // The signs of the stick view: a positive roll moves the right knob to
  // the left, positive gas and nick move their knobs up.
  return {
      {kLeftStickHome.x * scale + scaled_offset(yaw, scale),
       kLeftStickHome.y * scale - scaled_offset(gas, scale)},
      {kRightStickHome.x * scale - scaled_offset(roll, scale),
       kRightStickHome.y * scale - scaled_offset(nick, scale)},
  };
}

FrameSize view_size(int scale) {
  return {kViewSize.width * scale, kViewSize.height * scale};
}

OverlayRenderer::OverlayRenderer(const Bitmap& picture, Background background, int scale,
                                 FrameSize size)
    : scale_(std::clamp(scale, 1, kMaxScale)),
      background_(make_background(picture, background, scale_, size)) {
  const auto circle = [this](int radius) {
    const int r = radius * scale_;
    return Circle{r, ellipse_rows(2 * r, 2 * r, kPenWidth * scale_)};
  };
  outer_ = circle(kOuterRadius);
  middle_ = circle(kMiddleRadius);
  inner_ = circle(kInnerRadius);
}

void OverlayRenderer::paint(RgbaFrame& frame, const Circle& circle, Point centre, Rgb pen,
                            Rgb brush) const {
  const FrameSize size = frame.size();
  const int left = centre.x - circle.radius;
  const int top = centre.y - circle.radius;
  const auto clip = [&](int x) { return std::clamp(left + x, 0, size.width); };
  for (std::size_t i = 0; i < circle.rows.size(); ++i) {
    const int y = top + static_cast<int>(i);
    if (y < 0 || y >= size.height) {
      continue;
    }
    const EllipseRow& r = circle.rows[i];
    std::uint8_t* row = frame.data() + static_cast<std::size_t>(y) * frame.stride();
    fill_run(row, clip(r.outer_begin), clip(r.inner_begin), pen);
    fill_run(row, clip(r.inner_begin), clip(r.inner_end), brush);
    fill_run(row, clip(r.inner_end), clip(r.outer_end), pen);
  }
}

void OverlayRenderer::paint_knobs(RgbaFrame& frame, const KnobCentres& centres) const {
  // The stick view's order: each circle covers what was drawn before it.
  paint(frame, outer_, centres.left, kKnobWhite, kKnobGray);
  paint(frame, outer_, centres.right, kKnobWhite, kKnobGray);
  paint(frame, middle_, centres.left, kKnobWhite, kKnobSilver);
  paint(frame, middle_, centres.right, kKnobWhite, kKnobSilver);
  paint(frame, inner_, centres.left, kKnobBlack, kKnobBlack);
  paint(frame, inner_, centres.right, kKnobBlack, kKnobBlack);
}

void OverlayRenderer::restore(RgbaFrame& frame, Point centre) const {
  // The outer circle's box holds every pixel of a knob.
  const FrameSize size = frame.size();
  const int r = outer_.radius;
  const int left = std::clamp(centre.x - r, 0, size.width);
  const int right = std::clamp(centre.x + r, 0, size.width);
  const int top = std::clamp(centre.y - r, 0, size.height);
  const int bottom = std::clamp(centre.y + r, 0, size.height);
  for (int y = top; y < bottom; ++y) {
    const std::size_t at =
        static_cast<std::size_t>(y) * frame.stride() + static_cast<std::size_t>(left) * 4;
    std::memcpy(frame.data() + at, background_.data() + at,
                static_cast<std::size_t>(right - left) * 4);
  }
}

void OverlayRenderer::render(const StickSample& values, RgbaFrame& frame) const {
  if (frame.size() != size()) {
    frame = RgbaFrame(size());
  }
  std::memcpy(frame.data(), background_.data(), background_.size_bytes());
  paint_knobs(frame, scaled_knob_centres(values, scale_));
}

void OverlayRenderer::render(const StickSample& values, OverlayFrame& frame) const {
  if (frame.drawn_by != this || frame.pixels.size() != size()) {
    render(values, frame.pixels);
  } else {
    restore(frame.pixels, frame.knobs.left);
    restore(frame.pixels, frame.knobs.right);
    paint_knobs(frame.pixels, scaled_knob_centres(values, scale_));
  }
  frame.drawn_by = this;
  frame.knobs = scaled_knob_centres(values, scale_);
}

}  // namespace davrinex::exporter
