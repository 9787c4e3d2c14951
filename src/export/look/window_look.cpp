/*
 * Draws the two stick knobs as opaque RGBA pixels over a background that is built once, in the
 * constructor, and then only copied from. Drawing into a plain frame copies the whole background
 * and paints the knobs on it. Drawing into an OverlayFrame copies just the boxes under the old
 * knobs, relying on the renderer and knob centres that the previous call stored in that frame.
 * Both ways share the same painting code, so they give the same pixels.
 */
#include "export/look/window_look.h"

#include <algorithm>
#include <cstring>

namespace davrinex::exporter {
namespace {

void fill_run(std::uint8_t* row, int begin, int end, Rgb colour) {
  // An empty or reversed range draws nothing, which paint relies on for clipped runs.
  for (int x = begin; x < end; ++x) {
    std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = 255;
  }
}

RgbaFrame make_background(const Bitmap& picture, Background background, int scale, FrameSize size) {
  // A picture drawn at the scale already is taken pixel for pixel.
  if (picture.width() >= kViewSize.width * scale) {
    scale = 1;
  }
  // Keeps every lookup below inside the picture; a negative size becomes an empty frame.
  size.width = std::clamp(size.width, 0, picture.width() * scale);
  size.height = std::clamp(size.height, 0, picture.height() * scale);
  RgbaFrame frame(size);
  std::uint8_t* out = frame.data();
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x, out += 4) {
      switch (background.kind) {
        case BackgroundKind::picture: {
          // Integer division repeats each picture pixel: at scale 3, frame columns 3 to 5 all read
          // column 1.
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

OverlayRenderer::OverlayRenderer(const Bitmap& picture, Background background, int scale,
                                 FrameSize size)
    : scale_(std::clamp(scale, 1, kMaxScale)),
      background_(make_background(picture, background, scale_, size)),
      circles_(knob_circles(scale_)) {}

void OverlayRenderer::paint(RgbaFrame& frame, const KnobCircle& circle, Point centre) const {
  const FrameSize size = frame.size();
  const int left = centre.x - circle.radius;
  const int top = centre.y - circle.radius;
  // Run ends are relative to the circle's box. With left at -5, a run from 1 to 4 clamps to 0 and
  // 0 and vanishes, while one from 1 to 9 keeps columns 0 to 3.
  const auto clip = [&](int x) { return std::clamp(left + x, 0, size.width); };
  for (std::size_t i = 0; i < circle.rows.size(); ++i) {
    const int y = top + static_cast<int>(i);
    if (y < 0 || y >= size.height) {
      continue;
    }
    const EllipseRow& r = circle.rows[i];
    std::uint8_t* row = frame.data() + static_cast<std::size_t>(y) * frame.stride();
    fill_run(row, clip(r.outer_begin), clip(r.inner_begin), circle.pen);
    fill_run(row, clip(r.inner_begin), clip(r.inner_end), circle.brush);
    fill_run(row, clip(r.inner_end), clip(r.outer_end), circle.pen);
  }
}

void OverlayRenderer::paint_knobs(RgbaFrame& frame, const KnobCentres& centres) const {
  for (const KnobPaint& paint_of : knob_paints(centres)) {
    paint(frame, circles_[paint_of.circle], paint_of.centre);
  }
}

PixelBox OverlayRenderer::knob_box(Point centre) const {
  // The outer circle's box holds every pixel of a knob.
  const FrameSize size = background_.size();
  const int r = circles_[0].radius;
  return {std::clamp(centre.x - r, 0, size.width), std::clamp(centre.y - r, 0, size.height),
          std::clamp(centre.x + r, 0, size.width), std::clamp(centre.y + r, 0, size.height)};
}

void OverlayRenderer::restore(RgbaFrame& frame, Point centre) const {
  const PixelBox box = knob_box(centre);
  for (int y = box.top; y < box.bottom; ++y) {
    const std::size_t at =
        static_cast<std::size_t>(y) * frame.stride() + static_cast<std::size_t>(box.left) * 4;
    // One offset serves both buffers, so the frame must already have the background's size.
    std::memcpy(frame.data() + at, background_.data() + at,
                static_cast<std::size_t>(box.right - box.left) * 4);
  }
}

void OverlayRenderer::render(const StickSample& values, RgbaFrame& frame) const {
  if (frame.size() != size()) {
    frame = RgbaFrame(size());
  }
  std::memcpy(frame.data(), background_.data(), background_.size_bytes());
  paint_knobs(frame, scaled_knob_centres(values, scale_));
}

Redrawn OverlayRenderer::render(const StickSample& values, OverlayFrame& frame) const {
  const KnobCentres now = scaled_knob_centres(values, scale_);
  Redrawn changed;
  // The short way is valid only if this renderer drew the frame last and its size still fits.
  if (frame.drawn_by != this || frame.pixels.size() != size()) {
    render(values, frame.pixels);
  } else {
    // Both old knobs are wiped before either new one is painted, as a later wipe could erase part
    // of a fresh knob.
    restore(frame.pixels, frame.knobs.left);
    restore(frame.pixels, frame.knobs.right);
    paint_knobs(frame.pixels, now);
    changed.whole = false;
    for (const Point centre : {frame.knobs.left, frame.knobs.right, now.left, now.right}) {
      const PixelBox box = knob_box(centre);
      // A knob wholly outside the frame has a box clamped to nothing.
      if (box.left < box.right && box.top < box.bottom) {
        changed.boxes.push_back(box);
      }
    }
  }
  frame.drawn_by = this;
  // The knobs just drawn are not in look_boxes, so that record no longer describes the frame.
  frame.look_drawn_by = nullptr;
  frame.knobs = now;
  return changed;
}

}  // namespace davrinex::exporter
