#include "export/onto_overlay.h"

#include <cmath>
#include <cstdio>

namespace davrinex::exporter {

OntoOverlay::OntoOverlay(const Bitmap& picture, Background background, const OntoLayout& layout)
    : layout_(layout),
      renderer_(picture, background, layout.placement.scale, layout.placement.drawn),
      reshaped_(layout.placement.shown != layout.placement.drawn || layout.clockwise != 0) {
  const PixelRect shown{layout.placement.corner.x, layout.placement.corner.y,
                        layout.placement.shown.width, layout.placement.shown.height};
  const PixelRect stored = stored_rect(shown, layout.stored, layout.clockwise);
  corner_ = {stored.x, stored.y};
}

PlacedOverlay OntoOverlay::draw(const StickSample& values) {
  if (last_ != values) {
    renderer_.render(values, drawn_);
    if (reshaped_) {
      placed_ = turn_to_stored(shrink(drawn_.pixels, layout_.placement.shown), layout_.clockwise);
    }
    cover_ = cover_runs(reshaped_ ? placed_ : drawn_.pixels);
    last_ = values;
  }
  return {reshaped_ ? &placed_ : &drawn_.pixels, corner_, layout_.opacity, &cover_};
}

std::optional<double> log_moment_ms(double seconds, double offset_s, std::int64_t log_end_ms) {
  // To the nanosecond, so that a frame on a record's time (21/30 s with an
  // offset of -0.3 s) lands on it, not a rounding error before it.
  const double ms = std::round((seconds + offset_s) * 1e9) / 1e6;
  if (ms < 0 || ms >= static_cast<double>(log_end_ms)) {
    return std::nullopt;
  }
  return ms;
}

std::optional<std::string> offset_outside_log(double video_s, double offset_s,
                                              std::int64_t log_end_ms) {
  const double log_s = static_cast<double>(log_end_ms) / 1000;
  // The video's frames cover [offset, offset + video_s) of the log; one of
  // no known length has its first frame at least.
  const bool inside =
      video_s > 0 ? offset_s < log_s && offset_s + video_s > 0 : offset_s >= 0 && offset_s < log_s;
  if (inside) {
    return std::nullopt;
  }
  char text[256];
  std::snprintf(text, sizeof text,
                "--offset %.3f: the video (%.3f s) would show the log from %.3f s to %.3f s, "
                "but the log runs from 0.000 s to %.3f s",
                offset_s, video_s, offset_s, offset_s + video_s, log_s);
  return std::string(text);
}

}  // namespace davrinex::exporter
