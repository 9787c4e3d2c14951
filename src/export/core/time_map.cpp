#include "export/core/time_map.h"

#include <cmath>
#include <cstdio>

#include "export/core/options.h"

namespace davrinex::exporter {

std::optional<double> FrameMoments::at(double seconds) const {
  // To the nanosecond, so that a frame on a record's time (21/30 s with an
  // offset of -0.3 s) lands on it, not a rounding error before it.
  const double ms = std::round(map.log_s(seconds) * 1e9) / 1e6;
  if (ms < 0 || ms >= static_cast<double>(log_end_ms)) {
    return std::nullopt;
  }
  return ms;
}

std::optional<double> FrameMoments::of_frame(std::int64_t frame, const FrameRate& rate) const {
  return at(static_cast<double>(frame) * static_cast<double>(rate.den) /
            static_cast<double>(rate.num));
}

std::optional<std::string> FrameMoments::outside(double video_s) const {
  const double log_s = static_cast<double>(log_end_ms) / 1000;
  // The video's frames cover [offset, the log's time at its end) of the
  // log; one of no known length has its first frame at least.
  const double from = map.offset_s;
  const double to = map.log_s(video_s);
  const bool inside = video_s > 0 ? from < log_s && to > 0 : from >= 0 && from < log_s;
  if (inside) {
    return std::nullopt;
  }
  char rate[64] = "";
  if (map.rate != 1) {
    std::snprintf(rate, sizeof rate, " at a rate of %.6f", map.rate);
  }
  char text[320];
  std::snprintf(text, sizeof text,
                "--offset %.3f%s: the video (%.3f s) would show the log from %.3f s to %.3f s, "
                "but the log runs from 0.000 s to %.3f s",
                from, rate, video_s, from, to, log_s);
  return std::string(text);
}

}  // namespace davrinex::exporter
