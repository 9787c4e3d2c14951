#include "export/look/frame_drawer.h"

#include <algorithm>
#include <stdexcept>

#include "artwork/transmitter.h"
#include "export/look/trail.h"

namespace davrinex::exporter {
namespace {

// The window's rasteriser draws the window's look at a whole scale; every
// other look and size is drawn with smooth edges.
bool whole_scale_window(const Options& options) {
  return options.style == Style::window && !options.width;
}

// The window's knobs show yaw and gas on the left: mode 1 puts nick there.
StickSample in_layout(StickSample values, Layout layout) {
  if (layout == Layout::mode1) {
    std::swap(values[static_cast<std::size_t>(Channel::nick)],
              values[static_cast<std::size_t>(Channel::gas)]);
  }
  return values;
}

// The picture at `scale` times the view's size: the program's own at
// scale 1, else the transmitter drawn at that scale.
Bitmap picture_at(const Bitmap& picture, const Background& background, double scale) {
  if (background.kind != BackgroundKind::picture || scale == 1) {
    return picture;
  }
  return draw::transmitter_picture(scale);
}

}  // namespace

int frame_width(const Options& options) {
  return options.width.value_or(kViewSize.width * options.scale);
}

FrameSize frame_size(const Options& options) {
#ifdef DAVRINEX_EXPORT_LOOKS
  if (!whole_scale_window(options)) {
    return look_size(look_of(options), frame_width(options));
  }
#endif
  return view_size(options.scale);
}

FrameDrawer::FrameDrawer(const Options& options, const Bitmap& picture,
                         std::optional<FrameSize> size)
    : layout_(options.layout),
      trail_seconds_(options.style == Style::sticks ? options.sticks.trail_seconds : 0) {
  const FrameSize frame = size.value_or(frame_size(options));
  const int width = frame_width(options);
  const Bitmap drawn =
      picture_at(picture, options.background, width / static_cast<double>(kViewSize.width));
  if (whole_scale_window(options)) {
    window_.emplace(drawn, options.background, options.scale, frame);
  } else {
#ifdef DAVRINEX_EXPORT_LOOKS
    look_.emplace(drawn, look_of(options), width, frame);
#else
    throw std::runtime_error("this build draws only the window's look at whole scales");
#endif
  }
}

FrameSize FrameDrawer::size() const {
  return window_ ? window_->size() : look_->size();
}

Redrawn FrameDrawer::draw(const Job& job, std::int64_t frame, OverlayFrame& slot) const {
  if (window_) {
    return window_->render(in_layout(job.sample(frame), layout_), slot);
  }
#ifdef DAVRINEX_EXPORT_LOOKS
  const std::vector<TrailPoint> trail = trail_points(job, frame, trail_seconds_);
  return look_->render(job.sample(frame), trail, slot);
#else
  return {};
#endif
}

bool FrameDrawer::repeats(const Job& job, std::int64_t frame) const {
  if (frame <= 0) {
    return false;
  }
  const StickSample now = job.sample(frame);
  if (now != job.sample(frame - 1)) {
    return false;
  }
  // A trail that shows nothing but the stick where it stands draws
  // nothing; one that shows more fades on from frame to frame.
  const auto still = [&](std::int64_t k) {
    const std::vector<TrailPoint> trail = trail_points(job, k, trail_seconds_);
    return std::all_of(trail.begin(), trail.end(),
                       [&](const TrailPoint& p) { return p.values == now; });
  };
  return trail_seconds_ <= 0 || (still(frame) && still(frame - 1));
}

}  // namespace davrinex::exporter
