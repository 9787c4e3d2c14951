/*
 * Turns a frame number into a picture: the job supplies the stick values and trail points, and one
 * renderer draws them into the caller's slot.
 */
#include "export/look/frame_drawer.h"

#include <vector>

#include "export/look/look.h"
#include "export/look/trail.h"

namespace davrinex::exporter {

OverlaySize overlay_size(const Options& options) {
  return {options.scale, options.width};
}

FrameSize frame_size(const Options& options) {
  return drawn_size(look_of(options), overlay_size(options));
}

FrameDrawer::FrameDrawer(const Options& options, const Bitmap& picture,
                         std::optional<FrameSize> size)
    : renderer_(picture, look_of(options), overlay_size(options), PictureAtScale::drawn,
                size.value_or(frame_size(options))) {}

Redrawn FrameDrawer::draw(const Job& job, std::int64_t frame, OverlayFrame& slot) const {
  const std::vector<TrailPoint> trail = trail_points(job, frame, renderer_.trail_seconds());
  return renderer_.draw(job.sample(frame), trail, slot);
}

bool FrameDrawer::repeats(const Job& job, std::int64_t frame) const {
  if (frame <= 0) {
    return false;
  }
  const StickSample now = job.sample(frame);
  if (now != job.sample(frame - 1)) {
    return false;
  }
  // A trail that shows more than the stick where it stands fades on from
  // frame to frame.
  const double seconds = renderer_.trail_seconds();
  const auto still = [&](std::int64_t k) {
    return trail_is_still(trail_points(job, k, seconds), now);
  };
  // Equal values alone do not make equal images, as a trail may still be fading, so both frames'
  // trails must have shrunk to the stick. Testing both against `now` works only because the two
  // samples were found equal above. A look without a trail skips the building of trails.
  return seconds <= 0 || (still(frame) && still(frame - 1));
}

}  // namespace davrinex::exporter
