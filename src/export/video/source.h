// Reads a video file through FFmpeg's libraries: libavformat splits the
// container into packets, libavcodec decodes the best video stream on
// frame threads. Frames come out in display order with the stream's own
// time stamps; the packets of every other stream come out untouched, for
// copying. Whatever FFmpeg can open and decode is read.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "export/core/errors.h"
#include "export/core/frame.h"
#include "export/video/tags.h"

namespace davrinex::exporter {

struct VideoStreamInfo {
  int index = -1;  // in the container
  AVCodecID codec = AV_CODEC_ID_NONE;
  FrameSize stored;   // as decoded
  int clockwise = 0;  // turned this many degrees (0, 90, 180, 270) to be shown
  AVRational time_base{1, 1};
  AVRational frame_rate{0, 1};  // the average, {0, 1} when unknown
  std::int64_t start = 0;       // the first frame's time stamp, in time_base
  double duration_s = 0;        // as the container says; 0 when unknown
  std::int64_t frames = 0;      // as the container counts them; 0 when unknown
};

// The clockwise turn, to the nearest quarter, of a display matrix (nine
// 32-bit values as FFmpeg keeps them); 0 for none.
int clockwise_turn(const std::int32_t* display_matrix);

// A file that cannot be opened as a container at all.
class VideoOpenError : public VideoInputError {
 public:
  using VideoInputError::VideoInputError;
};

class VideoSource {
 public:
  // Raises VideoOpenError for a file FFmpeg cannot open, VideoInputError
  // for one that it cannot read, one without a
  // video stream, or one whose video has no decoder here.
  explicit VideoSource(const std::string& path);
  ~VideoSource();
  VideoSource(const VideoSource&) = delete;
  VideoSource& operator=(const VideoSource&) = delete;

  const VideoStreamInfo& video() const { return video_; }
  const AVFormatContext& container() const { return *format_.get(); }
  const AVCodecContext& decoder() const { return *decoder_.get(); }
  // The container's and each stream's tags, as the file holds them.
  const VideoTags& tags() const { return tags_; }

  enum class Item { frame, packet, end };
  // The next frame of the video (into `frame`, its pts the best-effort time
  // stamp) or packet of another stream (into `packet`), or the end. Raises
  // VideoInputError, with the time reached, when reading or decoding fails
  // or the file ends before the frames its index promises.
  Item next(AVFrame& frame, AVPacket& packet);

  // A time stamp of the video in seconds.
  double seconds(std::int64_t pts) const;

 private:
  Item fail(const std::string& what, int code);

  // Closed whatever happens, a constructor that throws included.
  struct Input {
    AVFormatContext* context = nullptr;
    ~Input() { avformat_close_input(&context); }
    AVFormatContext* get() const { return context; }
  };
  struct Decoder {
    AVCodecContext* context = nullptr;
    ~Decoder() { avcodec_free_context(&context); }
    AVCodecContext* get() const { return context; }
  };
  Input format_;
  Decoder decoder_;
  VideoStreamInfo video_;
  VideoTags tags_;
  std::int64_t frames_out_ = 0;
  std::int64_t last_pts_ = AV_NOPTS_VALUE;
  bool corrupt_ = false;
  bool draining_ = false;
};

// Every frame of the video decoded, in display order, and handed to
// `take` (valid during the call); the other streams' packets are passed
// over. Raises VideoInputError as VideoSource::next does.
void decode_frames(VideoSource& source, const std::function<void(const AVFrame&)>& take);

// FFmpeg's text for an error code.
std::string av_error_text(int code);

}  // namespace davrinex::exporter
