// The frames of a run, by their number, in the look and at the size its
// options ask for: the one renderer (renderer.h) drawing what the job
// shows at each frame's moment, with the sticks style's trail over the
// frames before it. The outputs ask it for frames, and for which frames
// repeat the one before, so that those are drawn once.
#pragma once

#include <cstdint>
#include <optional>

#include "export/core/options.h"
#include "export/log/log_plan.h"
#include "export/look/renderer.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

// The size the options ask for: --width, or the view at --scale.
OverlaySize overlay_size(const Options& options);

// The frame the options draw, before a video evens it out.
FrameSize frame_size(const Options& options);

class FrameDrawer {
 public:
  // Frames of `size` (frame_size when not given; a larger one gets more of
  // the background, a smaller one is cut).
  FrameDrawer(const Options& options, const Bitmap& picture,
              std::optional<FrameSize> size = std::nullopt);

  FrameSize size() const { return renderer_.size(); }

  // Draws frame `frame` of the job into the slot, and says what changed
  // there.
  Redrawn draw(const Job& job, std::int64_t frame, OverlayFrame& slot) const;

  // Frame `frame` shows exactly what the frame before it shows.
  bool repeats(const Job& job, std::int64_t frame) const;

 private:
  Renderer renderer_;
};

}  // namespace davrinex::exporter
