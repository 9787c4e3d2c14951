#include "export/look/onto_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "artwork/transmitter.h"

namespace davrinex::exporter {

namespace {

#ifdef DAVRINEX_EXPORT_LOOKS
// The transmitter picture at the overlay's width: the program's own bitmap
// at the view's width, else drawn at that size.
Bitmap picture_at(const Bitmap& picture, const Background& background, int width) {
  if (background.kind != BackgroundKind::picture || width == kViewSize.width) {
    return picture;
  }
  return draw::transmitter_picture(width / static_cast<double>(kViewSize.width));
}
#endif

// At most this many frames of trail, as without a video.
constexpr std::size_t kMostTrailMoments = 600;

}  // namespace

bool smooth_onto(const Look& look, const OverlayPlacement& placement) {
#ifdef DAVRINEX_EXPORT_LOOKS
  return look.style == Style::sticks || placement.shown != placement.drawn;
#else
  // Without cairo the window's look is drawn at the scale above and shrunk.
  (void)look;
  (void)placement;
  return false;
#endif
}

OntoLayout plan_onto(const OntoVideo& video, const OntoSettings& onto, int scale, const Look& look,
                     std::int64_t log_end_ms) {
  if (const std::optional<std::string> outside =
          offset_outside_log(video.duration_s, onto.time_map, log_end_ms)) {
    throw OntoUsageError(*outside);
  }
  OntoLayout layout;
  layout.clockwise = video.clockwise;
  layout.stored = video.stored;
  layout.opacity = onto.opacity;
  const FrameSize picture = shown_size(video.stored, video.clockwise);
  try {
    layout.placement = place_overlay(picture, onto.width, scale, onto.position, onto.margin);
  } catch (const std::invalid_argument& error) {
    throw OntoUsageError(error.what());
  }
  layout.smooth = smooth_onto(look, layout.placement);
#ifdef DAVRINEX_EXPORT_LOOKS
  if (layout.smooth) {
    // Drawn at the placed width, as high as the look is there (the sticks
    // style's numbers below the gimbals make it higher).
    OverlayPlacement& placed = layout.placement;
    placed.shown = look_size(look, placed.shown.width);
    placed.drawn = placed.shown;
    placed.corner = place_corner(picture, placed.shown, onto.position, onto.margin);
  }
#endif
  return layout;
}

OntoOverlay::OntoOverlay(const Bitmap& picture, const Look& look, const OntoLayout& layout)
    : layout_(layout),
      look_(look),
      reshaped_(layout.clockwise != 0 ||
                (!layout.smooth && layout.placement.shown != layout.placement.drawn)) {
#ifdef DAVRINEX_EXPORT_LOOKS
  if (layout.smooth) {
    const int width = layout.placement.shown.width;
    smooth_.emplace(picture_at(picture, look.background, width), look, width,
                    layout.placement.shown);
  } else
#endif
  {
    renderer_.emplace(picture, look.background, layout.placement.scale, layout.placement.drawn);
  }
  const PixelRect shown{layout.placement.corner.x, layout.placement.corner.y,
                        layout.placement.shown.width, layout.placement.shown.height};
  const PixelRect stored = stored_rect(shown, layout.stored, layout.clockwise);
  corner_ = {stored.x, stored.y};
}

OntoOverlay::OntoOverlay(const Bitmap& picture, Background background, const OntoLayout& layout)
    : OntoOverlay(picture, Look{Style::window, Layout::mode2, {}, background}, layout) {}

PlacedOverlay OntoOverlay::draw(const StickSample& values) {
  return draw(values, {});
}

PlacedOverlay OntoOverlay::draw_at(const LogTrack& log, double ms) {
  const StickSample values = log.at(ms);
  if (look_.style != Style::sticks || !(look_.sticks.trail_seconds > 0)) {
    return draw(values, {});
  }
  if (!moments_.empty() && ms < moments_.back()) {
    moments_.clear();  // not after the frame before: a trail of its own
  }
  moments_.push_back(ms);
  const double length = look_.sticks.trail_seconds * 1000;
  while (moments_.size() > kMostTrailMoments || ms - moments_.front() >= length) {
    moments_.pop_front();
  }
  const std::vector<double> moments(moments_.begin(), moments_.end());
  const std::vector<TrailPoint> trail =
      trail_at(log.records, log.timeline, log.interpolation, moments, look_.sticks.trail_seconds);
  return draw(values, trail);
}

PlacedOverlay OntoOverlay::draw(const StickSample& values, std::span<const TrailPoint> trail) {
  // A trail that shows nothing but the stick where it stands draws as the
  // one before it did; one that shows more fades on from frame to frame.
  const bool still = std::all_of(trail.begin(), trail.end(),
                                 [&](const TrailPoint& p) { return p.values == values; });
  const std::vector<TrailPoint> key =
      still ? std::vector<TrailPoint>{} : std::vector<TrailPoint>(trail.begin(), trail.end());
  if (last_ != values || key != trail_) {
#ifdef DAVRINEX_EXPORT_LOOKS
    if (smooth_) {
      smooth_->render(values, trail, drawn_.pixels, Alpha::premultiplied);
    } else
#endif
    {
      // The window's knobs show yaw and gas on the left: mode 1 puts nick
      // there.
      StickSample shown = values;
      if (look_.layout == Layout::mode1) {
        std::swap(shown[static_cast<std::size_t>(Channel::nick)],
                  shown[static_cast<std::size_t>(Channel::gas)]);
      }
      renderer_->render(shown, drawn_);
    }
    if (reshaped_) {
      const RgbaFrame& image = smooth_ || layout_.placement.shown == layout_.placement.drawn
                                   ? drawn_.pixels
                                   : shrink(drawn_.pixels, layout_.placement.shown);
      placed_ = turn_to_stored(image, layout_.clockwise);
    }
    cover_ = cover_runs(reshaped_ ? placed_ : drawn_.pixels);
    last_ = values;
    trail_ = key;
  }
  return {reshaped_ ? &placed_ : &drawn_.pixels, corner_, layout_.opacity, &cover_};
}

}  // namespace davrinex::exporter
