// Video files through FFmpeg's libraries: libavformat writes the container,
// libavcodec encodes, libswscale turns the RGBA frames into the encoder's
// pixel format. Conversion runs wherever the caller likes, one Picture per
// thread; encoding takes the pictures in order on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "export/core/frame.h"
#include "export/core/options.h"
#include "export/video/kinds.h"

namespace davrinex::exporter {

// Whether FFmpeg's libraries write their own messages to standard error
// (with --verbose): encoder statistics, their words on an error.
void show_ffmpeg_messages(bool shown);

// The encoder for a container (by its file name) and background, or the
// one given; raises EncoderError for a type FFmpeg cannot write, an
// unknown encoder, one whose video the container cannot hold, alpha asked
// of a format without it, or a constant quality asked of an encoder
// without one or beyond its range.
VideoChoice choose_video(const std::string& file_name, const std::optional<std::string>& codec,
                         bool transparent, std::optional<int> crf = std::nullopt);

struct VideoSettings {
  std::string file_name;  // decides the container, e.g. flight.mp4
  std::string path;       // where the bytes go (a temporary name beside it)
  VideoChoice choice;
  std::optional<int> crf;  // for encoders that have one
  FrameRate fps;           // exact: the stream's time base is one frame
  FrameSize size;          // rounded up to what the pixel format needs
  bool verbose = false;    // FFmpeg's own messages on standard error
  // Variable frame rate: a repeat is no frame of its own; the frame before
  // lasts until the next (time stamps stay in frames of `fps`).
  bool vfr = false;
};

class VideoEncoder {
 public:
  // Opens the file and writes the container's header.
  explicit VideoEncoder(const VideoSettings& settings);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The frame size the encoder takes: the asked size made even where the
  // pixel format halves its colour resolution.
  FrameSize frame_size() const;

  // A frame in the encoder's pixel format and the converter into it.
  class Picture;
  std::unique_ptr<Picture, void (*)(Picture*)> make_picture() const;
  void convert(const RgbaFrame& frame, Picture& picture) const;
  // The same, where the picture was converted last from a frame that
  // differs from this one only inside `changed`: only the rows round those
  // are converted again.
  void convert(const RgbaFrame& frame, Picture& picture, const Redrawn& changed) const;

  // Encodes the pictures in order, frame 0 first.
  void encode(Picture& picture, std::int64_t frame);
  // Encodes the picture of the frame before once more, as `frame`: for a
  // frame that shows the same as the one before, nothing is converted.
  // At a variable frame rate the frame before lasts over `frame` instead.
  void repeat(std::int64_t frame);
  // Drains the encoder, writes the container's index and closes the file.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether FFmpeg writes a file of this name as a video container, not as
// an image sequence; false for a type it does not know.
bool names_video_container(const std::string& file_name);

// The frame size an encoder would take for `size`, without opening a file.

FrameSize video_frame_size(const VideoChoice& choice, FrameSize size);

}  // namespace davrinex::exporter
