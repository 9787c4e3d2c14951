// One drawing of a look at a size, for the file outputs and the
// compositor alike. It decides which of the two drawings draws: the
// window's knobs at a whole scale by the stick view's own rasteriser
// (window_look.h), every other look and width with smooth edges
// (sticks_style.h). It owns the rules both of them share: the transmitter
// picture at the drawn width, mode 1's swap of nick and gas for the
// window's knobs, and when a trail draws nothing new. Which moments are
// drawn, and where the frames go, are the callers' (frame_drawer.h for
// frames by number, onto_overlay.h for a video's frames).
#pragma once

#include <optional>
#include <span>

#include "export/core/frame.h"
#include "export/core/options.h"
#include "export/look/look.h"
#include "export/look/sticks_style.h"
#include "export/look/trail.h"
#include "export/look/window_look.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

// The size a look is asked for: the stick view at a whole scale, or a
// width of its own (the scale then names the whole scale above it, which a
// build without cairo draws at for its caller to shrink).
struct OverlaySize {
  int scale = 1;
  std::optional<int> width;
  friend bool operator==(const OverlaySize&, const OverlaySize&) = default;
};

// Which of the two drawings draws a look.
enum class Drawing {
  rasteriser,  // the stick view's own, at a whole scale: the window's pixels
  smooth,      // cairo's, at any width, every edge anti-aliased
};

// The window's look at a whole scale is the rasteriser's; every other look
// and width is smooth. Without cairo (DAVRINEX_EXPORT_LOOKS undefined)
// everything is the rasteriser's, at the scale.
Drawing drawing_of(const Look& look, const OverlaySize& size);

// The frame a look is drawn in at that size: the view at the scale, or the
// look's frame at the width (look_size).
FrameSize drawn_size(const Look& look, const OverlaySize& size);

// The transmitter picture under the rasteriser's knobs at a scale above 1:
// drawn again at that scale, or the program's own picture enlarged pixel
// by pixel. The smooth drawing always takes it drawn at its width.
enum class PictureAtScale { drawn, enlarged };

// A trail that shows nothing but the stick where it stands: it draws
// nothing that the stick alone does not.
bool trail_is_still(std::span<const TrailPoint> trail, const StickSample& values);

class Renderer {
 public:
  // `picture` is the stick view's background at scale 1. Frames of
  // `frame` (drawn_size when not given; a larger one gets more of the
  // background, a smaller one is cut). Raises std::runtime_error for the
  // sticks style in a build without cairo.
  Renderer(const Bitmap& picture, const Look& look, const OverlaySize& size,
           PictureAtScale at_scale, std::optional<FrameSize> frame = std::nullopt);

  Drawing drawing() const { return rasteriser_ ? Drawing::rasteriser : Drawing::smooth; }
  FrameSize size() const;
  // The length of the trail the look draws: 0 for none.
  double trail_seconds() const;

  // Draws `values` with their trail (trail_points: oldest first, the last
  // at the frame's moment) into the slot, drawing again only what moved
  // when this renderer drew the slot last; says what changed. With
  // premultiplied alpha (for laying the frame over a video) the smooth
  // drawing draws the whole frame; the rasteriser's pixels are either
  // opaque or clear, alike in both.
  Redrawn draw(const StickSample& values, std::span<const TrailPoint> trail, OverlayFrame& slot,
               Alpha alpha = Alpha::straight) const;

 private:
  Look look_;
  std::optional<OverlayRenderer> rasteriser_;
  std::optional<LookRenderer> smooth_;  // never in a build without cairo
};

}  // namespace davrinex::exporter
