#include "export/video/source.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>
#include <cstdio>

namespace davrinex::exporter {

std::string av_error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

int clockwise_turn(const std::int32_t* display_matrix) {
  if (display_matrix == nullptr) {
    return 0;
  }
  const double counter = av_display_rotation_get(display_matrix);
  if (std::isnan(counter)) {
    return 0;
  }
  const long quarters = std::lround(-counter / 90.0);
  return static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}

namespace {

std::string time_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}

Tags tags_of(const AVDictionary* dictionary) {
  Tags tags;
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    tags.emplace_back(entry->key, entry->value);
  }
  return tags;
}

}  // namespace

VideoSource::VideoSource(const std::string& path) {
  int status = avformat_open_input(&format_.context, path.c_str(), nullptr, nullptr);
  if (status < 0) {
    throw VideoOpenError("not a video FFmpeg can read (" + av_error_text(status) + ")");
  }
  // As the container has them, before the streams are probed.
  tags_.file = tags_of(format_.get()->metadata);
  for (unsigned s = 0; s < format_.get()->nb_streams; ++s) {
    tags_.streams.push_back(tags_of(format_.get()->streams[s]->metadata));
  }
  status = avformat_find_stream_info(format_.get(), nullptr);
  if (status < 0) {
    throw VideoInputError("not a video FFmpeg can read (" + av_error_text(status) + ")");
  }
  const AVCodec* codec = nullptr;
  video_.index = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (video_.index == AVERROR_STREAM_NOT_FOUND) {
    throw VideoInputError("holds no video stream");
  }
  const AVStream& stream = *format_.get()->streams[video_.index];
  if (video_.index < 0 || codec == nullptr) {
    throw VideoInputError(std::string("no decoder for its video (") +
                          avcodec_get_name(stream.codecpar->codec_id) + ") in this FFmpeg");
  }
  decoder_.context = avcodec_alloc_context3(codec);
  AVCodecContext* const decoder = decoder_.get();
  if (decoder == nullptr) {
    throw VideoInputError("decoder: out of memory");
  }
  avcodec_parameters_to_context(decoder, stream.codecpar);
  decoder->thread_count = 0;  // one per core
  decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  decoder->pkt_timebase = stream.time_base;
  status = avcodec_open2(decoder, codec, nullptr);
  if (status < 0) {
    throw VideoInputError(std::string("cannot decode its video (") + codec->name + ": " +
                          av_error_text(status) + ")");
  }
  video_.codec = stream.codecpar->codec_id;
  video_.stored = {stream.codecpar->width, stream.codecpar->height};
  if (video_.stored.width <= 0 || video_.stored.height <= 0) {
    throw VideoInputError("its video has no picture size");
  }
  video_.clockwise = clockwise_turn(reinterpret_cast<const std::int32_t*>(
      av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
  video_.time_base = stream.time_base;
  video_.frame_rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
  video_.start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
    video_.duration_s = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  } else if (format_.get()->duration != AV_NOPTS_VALUE && format_.get()->duration > 0) {
    video_.duration_s = static_cast<double>(format_.get()->duration) / AV_TIME_BASE;
  }
  video_.frames = stream.nb_frames;
}

VideoSource::~VideoSource() = default;

double VideoSource::seconds(std::int64_t pts) const {
  return static_cast<double>(pts) * av_q2d(video_.time_base);
}

VideoSource::Item VideoSource::fail(const std::string& what, int code) {
  const double at = last_pts_ == AV_NOPTS_VALUE ? 0 : seconds(last_pts_ - video_.start);
  throw VideoInputError(what + " at " + time_text(at) + " of the video (" + av_error_text(code) +
                        ")");
}

VideoSource::Item VideoSource::next(AVFrame& frame, AVPacket& packet) {
  for (;;) {
    int status = avcodec_receive_frame(decoder_.get(), &frame);
    if (status == 0) {
      frame.pts = frame.best_effort_timestamp;
      if (frame.pts == AV_NOPTS_VALUE) {
        // A stream without time stamps: one frame after the other.
        frame.pts = last_pts_ == AV_NOPTS_VALUE ? video_.start : last_pts_ + 1;
      }
      last_pts_ = frame.pts;
      ++frames_out_;
      return Item::frame;
    }
    if (status == AVERROR_EOF) {
      if (corrupt_ || (video_.frames > 0 && frames_out_ < video_.frames)) {
        throw VideoInputError(
            "cut short: its video ends at " +
            time_text(last_pts_ == AV_NOPTS_VALUE ? 0 : seconds(last_pts_ - video_.start)) +
            " after " + std::to_string(frames_out_) + " of " + std::to_string(video_.frames) +
            " frames");
      }
      return Item::end;
    }
    if (status != AVERROR(EAGAIN)) {
      return fail("decoding failed", status);
    }
    if (draining_) {
      return Item::end;  // not reached: a drained decoder ends with AVERROR_EOF
    }
    av_packet_unref(&packet);
    status = av_read_frame(format_.get(), &packet);
    if (status == AVERROR_EOF) {
      draining_ = true;
      status = avcodec_send_packet(decoder_.get(), nullptr);
      if (status < 0 && status != AVERROR_EOF) {
        return fail("decoding failed", status);
      }
      continue;
    }
    if (status < 0) {
      return fail("reading failed", status);
    }
    if (packet.stream_index != video_.index) {
      return Item::packet;
    }
    if ((packet.flags & AV_PKT_FLAG_CORRUPT) != 0) {
      corrupt_ = true;
    }
    status = avcodec_send_packet(decoder_.get(), &packet);
    av_packet_unref(&packet);
    if (status < 0 && status != AVERROR(EAGAIN)) {
      return fail("decoding failed", status);
    }
  }
}

void decode_frames(VideoSource& source, const std::function<void(const AVFrame&)>& take) {
  const std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                           [](AVFrame* f) { av_frame_free(&f); });
  const std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(
      av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  if (!frame || !packet) {
    throw VideoInputError("out of memory");
  }
  for (;;) {
    const VideoSource::Item item = source.next(*frame, *packet);
    if (item == VideoSource::Item::end) {
      return;
    }
    if (item == VideoSource::Item::frame) {
      take(*frame);
      av_frame_unref(frame.get());
    } else {
      av_packet_unref(packet.get());
    }
  }
}

}  // namespace davrinex::exporter
