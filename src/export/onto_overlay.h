// The overlay of a composited video, frame by frame: the stick values of
// the frame's moment in the log, drawn by the stick view's rasteriser at
// the placed scale, shrunk to the placed size where that is not a whole
// scale and turned to the video's stored frame. Values drawn for the frame
// before are not drawn again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "export/overlay.h"
#include "export/placement.h"
#include "export/sampling.h"
#include "export/video_composite.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

struct OntoLayout {
  OverlayPlacement placement;  // in the picture as shown
  int clockwise = 0;           // the video's turn from stored to shown
  FrameSize stored;            // the video's stored frame
  double opacity = 1;
};

class OntoOverlay {
 public:
  OntoOverlay(const Bitmap& picture, Background background, const OntoLayout& layout);
  OntoOverlay(const OntoOverlay&) = delete;
  OntoOverlay& operator=(const OntoOverlay&) = delete;

  // The overlay for these values, valid until the next call.
  PlacedOverlay draw(const StickSample& values);

 private:
  OntoLayout layout_;
  OverlayRenderer renderer_;
  OverlayFrame drawn_;
  RgbaFrame placed_;  // shrunk and turned, when either is needed
  bool reshaped_ = false;
  CoverRuns cover_;  // of the image drawn last
  Point corner_;     // in stored pixels
  std::optional<StickSample> last_;
};

// The log's moment, in milliseconds, of a frame `seconds` after the
// video's first frame, the log being at `offset_s` then; nothing before the
// log's start or from its end on.
std::optional<double> log_moment_ms(double seconds, double offset_s, std::int64_t log_end_ms);

// For a video `video_s` long: a message naming both spans when no frame
// would show the log; nothing when some frame does.
std::optional<std::string> offset_outside_log(double video_s, double offset_s,
                                              std::int64_t log_end_ms);

}  // namespace davrinex::exporter
