// The overlay of a composited video, frame by frame: the stick values of
// the frame's moment in the log, drawn in the window's look by the stick
// view's rasteriser at a whole scale, or in either look at the placed size
// with smooth edges (the sticks style with its trail over the video's own
// frame moments), and turned to the video's stored frame. What was drawn
// for the frame before is not drawn again.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "export/core/errors.h"
#include "export/core/frame.h"
#include "export/core/options.h"
#include "export/core/time_map.h"
#include "export/log/sampling.h"
#include "export/log/timeline.h"
#include "export/log/track.h"
#include "export/look/placement.h"
#include "export/look/sticks_style.h"
#include "export/look/trail.h"
#include "export/look/window_look.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

struct OntoLayout {
  OverlayPlacement placement;  // in the picture as shown
  bool smooth = false;         // drawn with smooth edges at placement.shown, not by the rasteriser
  int clockwise = 0;           // the video's turn from stored to shown
  FrameSize stored;            // the video's stored frame
  double opacity = 1;
};

// Whether a look at that placement is drawn with smooth edges at the
// placed size: the sticks style always, the window's look where the size is
// not a whole scale.
bool smooth_onto(const Look& look, const OverlayPlacement& placement);

// A video as placing an overlay on it needs it: its stored frame, its turn
// from stored to shown, and its length.
struct OntoVideo {
  FrameSize stored;
  int clockwise = 0;
  double duration_s = 0;
};

// Where the overlay of `look` goes on the video, and how it is drawn.
// Raises OntoUsageError for an offset that leaves no frame inside the log
// or a size out of reach.
OntoLayout plan_onto(const OntoVideo& video, const OntoSettings& onto, int scale, const Look& look,
                     std::int64_t log_end_ms);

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

  // The overlay of the log at `ms`, the frames' moments coming in order:
  // the sticks style's trail is of the moments drawn before.
  PlacedOverlay draw_at(const LogTrack& log, double ms);

 private:
  PlacedOverlay draw(const StickSample& values, std::span<const TrailPoint> trail);

  OntoLayout layout_;
  Look look_;
  std::optional<OverlayRenderer> renderer_;  // the window's look at a whole scale
  std::optional<LookRenderer> smooth_;       // either look at the placed size
  std::deque<double> moments_;               // of the frames drawn, for the trail
  std::vector<TrailPoint> trail_;            // of the image drawn last
  OverlayFrame drawn_;
  RgbaFrame placed_;  // shrunk and turned, when either is needed
  bool reshaped_ = false;
  CoverRuns cover_;  // of the image drawn last
  Point corner_;     // in stored pixels
  std::optional<StickSample> last_;
};

// For a video `video_s` long: a message naming both spans when no frame
// would show the log; nothing when some frame does.
std::optional<std::string> offset_outside_log(double video_s, const TimeMap& map,
                                              std::int64_t log_end_ms);

}  // namespace davrinex::exporter
