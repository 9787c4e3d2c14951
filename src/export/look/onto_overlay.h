// The overlay of a composited video, frame by frame: the stick values of
// the log at each frame's moment (which the compositor finds with the time
// map), drawn by the one renderer (renderer.h) at the placed size, the
// sticks style with its trail over the video's own frame moments, then
// shrunk where the rasteriser drew at the scale above and turned to the
// video's stored frame. What was drawn for the frame before is not drawn
// again.
#pragma once

#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "export/core/errors.h"
#include "export/core/frame.h"
#include "export/core/options.h"
#include "export/log/track.h"
#include "export/look/look.h"
#include "export/look/placement.h"
#include "export/look/renderer.h"
#include "export/look/trail.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

struct OntoLayout {
  OverlayPlacement placement;  // in the picture as shown
  OverlaySize size;            // as the placement asks for it, which decides the drawing
  int clockwise = 0;           // the video's turn from stored to shown
  FrameSize stored;            // the video's stored frame
  double opacity = 1;
};

// The size a placement asks for: its whole scale where it shows the view
// at that scale, else its own width.
OverlaySize placed_size(const OverlayPlacement& placement);

// A video as placing an overlay on it needs it: its stored frame and its
// turn from stored to shown.
struct OntoVideo {
  FrameSize stored;
  int clockwise = 0;
};

// Where the overlay of `look` goes on the video, and the size asked of the
// renderer; a smooth drawing is placed as high as the look is at the placed
// width. Raises OntoUsageError for a size out of reach.
OntoLayout plan_onto(const OntoVideo& video, const OntoSettings& onto, int scale, const Look& look);

class OntoOverlay {
 public:
  // `picture` is the stick view's background at scale 1.
  OntoOverlay(const Bitmap& picture, const Look& look, const OntoLayout& layout);
  // The window's look.
  OntoOverlay(const Bitmap& picture, Background background, const OntoLayout& layout);
  OntoOverlay(const OntoOverlay&) = delete;
  OntoOverlay& operator=(const OntoOverlay&) = delete;

  // The overlay for these values (without a trail), valid until the next
  // call.
  PlacedOverlay draw(const StickSample& values);

  // The overlay of the log at `ms` (a moment of the log, in
  // milliseconds), the frames' moments coming in order: the sticks style's
  // trail is of the moments drawn before.
  PlacedOverlay draw_at(const LogTrack& log, double ms);

 private:
  PlacedOverlay draw(const StickSample& values, std::span<const TrailPoint> trail);

  OntoLayout layout_;
  Renderer renderer_;
  std::deque<double> moments_;     // of the frames drawn, for the trail
  std::vector<TrailPoint> trail_;  // of the image drawn last, none when still
  OverlayFrame drawn_;
  RgbaFrame placed_;  // shrunk and turned, when either is needed
  bool reshaped_ = false;
  CoverRuns cover_;  // of the image drawn last
  Point corner_;     // in stored pixels
  std::optional<StickSample> last_;
};

}  // namespace davrinex::exporter
