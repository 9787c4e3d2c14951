// Composites an overlay onto a video: every frame of the source's video is
// decoded, the overlay of its moment drawn into it in its own pixel format,
// and re-encoded with the same size, frame rate and time stamps; every
// other stream is copied packet for packet, and the container's and the
// streams' metadata (creation time, rotation, languages) are kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/composite/compose.h"
#include "export/core/frame.h"
#include "export/core/pipeline.h"
#include "export/video/source.h"
#include "presentation/stick_view.h"

namespace davrinex::exporter {

// The output could not be written (the encoder, the container, the file).
class CompositeOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The encoder of a source codec: its own family where FFmpeg has an
// encoder for it (HEVC with libx265), else H.264 with libx264; and that
// encoder's fast preset.
struct Reencoder {
  std::string encoder;
  std::string preset;
};
Reencoder reencoder_for(AVCodecID source, bool have_libx265);
// The same, asking this FFmpeg whether it has libx265.
Reencoder reencoder_for(AVCodecID source);

struct CompositeTarget {
  std::string file_name;  // decides the container, e.g. flight-sticks.mp4
  std::string path;       // where the bytes go (a temporary name beside it)
  int crf = 18;
  std::optional<std::string> preset;  // default the encoder's fast one
};

// The overlay of a frame `seconds` after the video's first frame, or
// nothing for a frame without one.
using OverlayAt = std::function<std::optional<PlacedOverlay>(double seconds)>;

struct CompositeResult {
  PipelineEnd end = PipelineEnd::done;
  std::int64_t frames = 0;
  std::vector<std::string> notes;  // streams that could not be kept, and why
};

// The frames the source will give, as far as its container tells: for
// progress only.
std::int64_t expected_frames(const VideoStreamInfo& video);

// Raises VideoInputError for a source that fails while read, and
// CompositeOutputError for an output that fails. `done(frames)` is told
// after each frame written; `stop` ends the run between frames (the file
// is then unfinished).
CompositeResult composite_video(VideoSource& source, const CompositeTarget& target,
                                const OverlayAt& overlay_at, const std::atomic<bool>& stop,
                                const std::function<void(std::int64_t)>& done);

}  // namespace davrinex::exporter
