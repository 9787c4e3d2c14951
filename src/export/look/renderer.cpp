/*
 * Picks one of two drawings when a renderer is built and sends its frames there from then on. The
 * constructor fills exactly one of rasteriser_ and smooth_ or throws, which is why the other
 * methods need only test rasteriser_. drawing_of decides for both the constructor and drawn_size,
 * so the size announced and the drawing used agree. What was drawn last is remembered in the
 * caller's slot, not here, so draw can be const.
 */
#include "export/look/renderer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "artwork/transmitter.h"

namespace davrinex::exporter {
namespace {

#ifdef DAVRINEX_EXPORT_LOOKS
// The width the smooth drawing draws at: the asked one, or the view's at
// the scale.
int smooth_width(const OverlaySize& size) {
  return size.width.value_or(kViewSize.width * size.scale);
}
#endif

// The transmitter picture at `width`: the program's own bitmap at the
// view's width, else drawn at that size.
Bitmap picture_at(const Bitmap& picture, const Background& background, int width) {
  if (background.kind != BackgroundKind::picture || width == kViewSize.width) {
    return picture;
  }
  return draw::transmitter_picture(width / static_cast<double>(kViewSize.width));
}

// The window's knobs show yaw and gas on the left: mode 1 puts nick there.
StickSample in_layout(StickSample values, Layout layout) {
  // The swap is made on a copy, so the caller's sample keeps its order. Only the rasteriser needs
  // it: the smooth drawing gets the values unswapped and the layout within its look.
  if (layout == Layout::mode1) {
    std::swap(values[static_cast<std::size_t>(Channel::nick)],
              values[static_cast<std::size_t>(Channel::gas)]);
  }
  return values;
}

}  // namespace

Drawing drawing_of(const Look& look, const OverlaySize& size) {
#ifdef DAVRINEX_EXPORT_LOOKS
  // Any width of its own makes the drawing smooth, even a whole multiple of the view's;
  // placed_size therefore drops the width in that case.
  return look.style == Style::window && !size.width ? Drawing::rasteriser : Drawing::smooth;
#else
  (void)look;
  (void)size;
  return Drawing::rasteriser;
#endif
}

FrameSize drawn_size(const Look& look, const OverlaySize& size) {
#ifdef DAVRINEX_EXPORT_LOOKS
  if (drawing_of(look, size) == Drawing::smooth) {
    return look_size(look, smooth_width(size));
  }
#else
  (void)look;
#endif
  return view_size(size.scale);
}

bool trail_is_still(std::span<const TrailPoint> trail, const StickSample& values) {
  // An empty trail counts as still, since all_of is true for no points.
  return std::all_of(trail.begin(), trail.end(),
                     [&](const TrailPoint& p) { return p.values == values; });
}

Renderer::Renderer(const Bitmap& picture, const Look& look, const OverlaySize& size,
                   PictureAtScale at_scale, std::optional<FrameSize> frame)
    : look_(look) {
#ifdef DAVRINEX_EXPORT_LOOKS
  if (drawing_of(look, size) == Drawing::smooth) {
    const int width = smooth_width(size);
    smooth_.emplace(picture_at(picture, look.background, width), look, width, frame);
    // Leaving rasteriser_ empty is what marks this renderer as smooth.
    return;
  }
#else
  if (look.style != Style::window) {
    throw std::runtime_error("this build draws only the window's look at whole scales");
  }
#endif
  const FrameSize made = frame.value_or(view_size(size.scale));
  if (at_scale == PictureAtScale::drawn) {
    rasteriser_.emplace(picture_at(picture, look.background, kViewSize.width * size.scale),
                        look.background, size.scale, made);
  } else {
    rasteriser_.emplace(picture, look.background, size.scale, made);
  }
}

FrameSize Renderer::size() const {
  return rasteriser_ ? rasteriser_->size() : smooth_->size();
}

double Renderer::trail_seconds() const {
  // For the other styles 0 also tells callers, such as OntoOverlay::draw_at, not to gather trail
  // points at all.
  return look_.style == Style::sticks ? look_.sticks.trail_seconds : 0;
}

Redrawn Renderer::draw(const StickSample& values, std::span<const TrailPoint> trail,
                       OverlayFrame& slot, [[maybe_unused]] Alpha alpha) const {
  // Neither trail nor alpha matters on this path.
  if (rasteriser_) {
    return rasteriser_->render(in_layout(values, look_.layout), slot);
  }
#ifdef DAVRINEX_EXPORT_LOOKS
  if (alpha == Alpha::premultiplied) {
    smooth_->render(values, trail, slot.pixels, alpha);
    // Drawn whole, and in other pixels than the ones drawing again keeps.
    slot.drawn_by = nullptr;
    slot.look_drawn_by = nullptr;
    return {};
  }
  return smooth_->render(values, trail, slot);
#else
  (void)trail;
  return {};
#endif
}

}  // namespace davrinex::exporter
