// The drawing of a run's frames in the look its options ask for: the
// window's knobs at a whole scale with the stick view's own rasteriser
// (overlay.h), or either style at any width with smooth edges
// (sticks_style.h), the sticks style with its trail. The outputs ask it for
// frames by their number; what a frame shows comes from the job.
#pragma once

#include <cstdint>
#include <optional>

#include "export/core/options.h"
#include "export/log/log_plan.h"
#include "export/look/sticks_style.h"
#include "export/look/window_look.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

// The width of the options' frames: --width, or the view at --scale.
int frame_width(const Options& options);

// The frame the options draw, before a video evens it out.
FrameSize frame_size(const Options& options);

class FrameDrawer {
 public:
  // Frames of `size` (frame_size when not given; a larger one gets more of
  // the background, a smaller one is cut).
  FrameDrawer(const Options& options, const Bitmap& picture,
              std::optional<FrameSize> size = std::nullopt);

  FrameSize size() const;

  // Draws frame `frame` of the job into the slot, and says what changed
  // there.
  Redrawn draw(const Job& job, std::int64_t frame, OverlayFrame& slot) const;

  // Frame `frame` shows exactly what the frame before it shows.
  bool repeats(const Job& job, std::int64_t frame) const;

 private:
  Layout layout_;
  double trail_seconds_;
  std::optional<OverlayRenderer> window_;  // the window's look at a whole scale
  std::optional<LookRenderer> look_;       // any look at any width (not on Windows)
};

}  // namespace davrinex::exporter
