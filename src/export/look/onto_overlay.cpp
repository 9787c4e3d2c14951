/*
 * Plans once where an overlay sits on a video, then produces it frame by frame. plan_onto makes
 * the layout, from which the constructor fixes the renderer, the corner in stored pixels and
 * whether images need reshaping. draw_at samples the log, keeps the trail's moments and passes
 * both to the private draw, which redraws only on a change. The result points into the object's
 * own buffers, so it must be used before the next call.
 */
#include "export/look/onto_overlay.h"

#include <stdexcept>
#include <string>

namespace davrinex::exporter {

namespace {

// At most this many frames of trail, as without a video.
constexpr std::size_t kMostTrailMoments = 600;

}  // namespace

// An empty width is what lets drawing_of pick the rasteriser for the window style, so it is left
// empty exactly when nothing has to be shrunk.
OverlaySize placed_size(const OverlayPlacement& placement) {
  if (placement.shown == placement.drawn) {
    return {placement.scale, std::nullopt};
  }
  return {placement.scale, placement.shown.width};
}

OntoLayout plan_onto(const OntoVideo& video, const OntoSettings& onto, int scale,
                     const Look& look) {
  OntoLayout layout;
  layout.clockwise = video.clockwise;
  layout.stored = video.stored;
  layout.opacity = onto.opacity;
  const FrameSize picture = shown_size(video.stored, video.clockwise);
  const int margin = margin_pixels(onto.margin, picture);
  try {
    layout.placement = place_overlay(picture, onto.width, scale, onto.position, margin);
  } catch (const std::invalid_argument& error) {
    throw OntoUsageError(error.what());
  }
  layout.size = placed_size(layout.placement);
  if (drawing_of(look, layout.size) == Drawing::smooth) {
    // Drawn at the placed width, as high as the look is there (the sticks
    // style's numbers below the gimbals make it higher).
    OverlayPlacement& placed = layout.placement;
    // The corner from place_overlay was worked out for the stick view's height. Middle and bottom
    // anchors depend on the height, so it is found again once the look's own height is known.
    placed.shown = drawn_size(look, layout.size);
    placed.drawn = placed.shown;
    placed.corner = place_corner(picture, placed.shown, onto.position, margin);
  }
  return layout;
}

// renderer_ is declared before reshaped_ and so is built first, which the question to
// renderer_.drawing() relies on.
OntoOverlay::OntoOverlay(const Bitmap& picture, const Look& look, const OntoLayout& layout)
    : layout_(layout),
      renderer_(picture, look, layout.size, PictureAtScale::enlarged, layout.placement.drawn),
      reshaped_(layout.clockwise != 0 || (renderer_.drawing() == Drawing::rasteriser &&
                                          layout.placement.shown != layout.placement.drawn)) {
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
  const double seconds = renderer_.trail_seconds();
  if (!(seconds > 0)) {
    return draw(values, {});
  }
  if (!moments_.empty() && ms < moments_.back()) {
    moments_.clear();  // not after the frame before: a trail of its own
  }
  moments_.push_back(ms);
  const double length = seconds * 1000;
  // The moment just added is 0 ms old and the length is above 0, so the loop stops before the
  // deque is empty and front() stays valid. With a trail of 0.5 s at 1000 ms, a moment at 500 is
  // dropped and one at 501 stays.
  while (moments_.size() > kMostTrailMoments || ms - moments_.front() >= length) {
    moments_.pop_front();
  }
  const std::vector<double> moments(moments_.begin(), moments_.end());
  const std::vector<TrailPoint> trail = trail_at(log, moments, seconds);
  return draw(values, trail);
}

PlacedOverlay OntoOverlay::draw(const StickSample& values, std::span<const TrailPoint> trail) {
  // A still trail draws as the one before it did; one that shows more
  // fades on from frame to frame.
  const std::vector<TrailPoint> key = trail_is_still(trail, values)
                                          ? std::vector<TrailPoint>{}
                                          : std::vector<TrailPoint>(trail.begin(), trail.end());
  // last_ is empty before the first call, so that call draws. When a trail fades out under an
  // unmoved stick, the key turns from points to empty and the image is drawn once more, without
  // the old trail.
  if (last_ != values || key != trail_) {
    renderer_.draw(values, trail, drawn_, Alpha::premultiplied);
    if (reshaped_) {
      // Shrinking comes before turning because placement.shown is measured upright. Where the
      // conditional is used it yields a temporary frame, which the reference keeps alive to the
      // end of the block.
      const RgbaFrame& image = renderer_.drawing() == Drawing::smooth ||
                                       layout_.placement.shown == layout_.placement.drawn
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
