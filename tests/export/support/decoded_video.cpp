#include "support/decoded_video.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>
#include <utility>

#include "export/video/source.h"

namespace davrinex::exporter::testing {

namespace fs = std::filesystem;

namespace {

struct Input {
  AVFormatContext* context = nullptr;
  ~Input() { avformat_close_input(&context); }
};

struct Decoder {
  AVCodecContext* context = nullptr;
  Decoder() = default;
  Decoder(Decoder&& other) noexcept : context(std::exchange(other.context, nullptr)) {}
  Decoder& operator=(Decoder&& other) noexcept {
    std::swap(context, other.context);
    return *this;
  }
  ~Decoder() { avcodec_free_context(&context); }
};

std::string tag(const AVDictionary* dictionary, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, 0);
  return entry != nullptr ? entry->value : "";
}

void count(VideoFile& file, const std::string& what, int code) {
  if (file.errors++ == 0) {
    file.first_error = what + (code < 0 ? " (" + av_error_text(code) + ")" : "");
  }
}

// What the container says of the file and of the stream at file.stream.
void describe(VideoFile& file, const AVFormatContext& format) {
  const AVStream& stream = *format.streams[file.stream];
  file.codec = avcodec_get_name(stream.codecpar->codec_id);
  file.time_base = stream.time_base;
  file.average_rate = stream.avg_frame_rate;
  file.real_rate = stream.r_frame_rate;
  file.clockwise = clockwise_turn(reinterpret_cast<const std::int32_t*>(
      av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
  file.duration = format.duration;
  file.creation_time = tag(format.metadata, "creation_time");
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      const std::string language = tag(format.streams[i]->metadata, "language");
      if (!language.empty()) {
        file.audio_language = language;
      }
    }
  }
}

// The decoder for the stream, open, or none (and the error counted).
Decoder open_decoder(const AVStream& stream, const VideoReading& reading, VideoFile& file) {
  Decoder decoder;
  const AVCodec* codec = reading.decoder.empty()
                             ? avcodec_find_decoder(stream.codecpar->codec_id)
                             : avcodec_find_decoder_by_name(reading.decoder.c_str());
  if (codec == nullptr) {
    count(file, "no decoder " + reading.decoder, 0);
    return decoder;
  }
  decoder.context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder.context, stream.codecpar);
  decoder.context->pkt_timebase = stream.time_base;
  if (reading.checking == Checking::strict) {
    decoder.context->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_EXPLODE;
  }
  const int status = avcodec_open2(decoder.context, codec, nullptr);
  if (status < 0) {
    count(file, std::string("decoder ") + codec->name + " not opened", status);
    avcodec_free_context(&decoder.context);
  }
  return decoder;
}

// Hands on every frame the decoder holds, with its time stamp (`last_pts`
// the one before); what the decoder says at the end is an error unless it
// only wants more or is done.
void receive_frames(AVCodecContext& decoder, const AVStream& stream, Checking checking,
                    const FrameTaker& frames, std::int64_t& last_pts, VideoFile& file) {
  const std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                           [](AVFrame* f) { av_frame_free(&f); });
  int status = 0;
  while ((status = avcodec_receive_frame(&decoder, frame.get())) == 0) {
    std::int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
      const std::int64_t start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
      pts = last_pts == AV_NOPTS_VALUE ? start : last_pts + 1;
    }
    last_pts = pts;
    if (checking == Checking::strict &&
        (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0)) {
      count(file, "a damaged frame", 0);
    }
    frames(*frame, pts);
    av_frame_unref(frame.get());
  }
  if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
    count(file, "decoding failed", status);
  }
}

}  // namespace

VideoFile read_video_file(const fs::path& file, const VideoReading& reading,
                          const FrameTaker& frames, const PacketTaker& packets) {
  VideoFile result;
  Input input;
  int status = avformat_open_input(&input.context, file.c_str(), nullptr, nullptr);
  if (status < 0) {
    count(result, "not opened", status);
    return result;
  }
  status = avformat_find_stream_info(input.context, nullptr);
  if (status < 0) {
    count(result, "no stream information", status);
  }
  result.stream = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (result.stream < 0) {
    count(result, "no video stream", result.stream);
    return result;
  }
  describe(result, *input.context);
  const AVStream& stream = *input.context->streams[result.stream];
  Decoder decoder;
  if (frames) {
    decoder = open_decoder(stream, reading, result);
    if (decoder.context == nullptr) {
      return result;
    }
  }
  const std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(
      av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  std::int64_t last_pts = AV_NOPTS_VALUE;
  while ((status = av_read_frame(input.context, packet.get())) == 0) {
    const bool video = packet->stream_index == result.stream;
    if (packets) {
      packets(*packet, *input.context->streams[packet->stream_index],
              video ? PacketOf::the_video : PacketOf::another_stream);
    }
    if (video && decoder.context != nullptr) {
      const int sent = avcodec_send_packet(decoder.context, packet.get());
      if (sent != 0) {
        count(result, "a packet refused", sent);
      }
      receive_frames(*decoder.context, stream, reading.checking, frames, last_pts, result);
    }
    av_packet_unref(packet.get());
  }
  if (status != AVERROR_EOF) {
    count(result, "reading failed", status);
  }
  if (decoder.context != nullptr) {
    avcodec_send_packet(decoder.context, nullptr);
    receive_frames(*decoder.context, stream, reading.checking, frames, last_pts, result);
  }
  return result;
}

int DecodedFrame::sample(int c, int x, int y) const {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  const AVComponentDescriptor& comp = d->comp[c];
  const bool chroma = c > 0 && (d->flags & AV_PIX_FMT_FLAG_RGB) == 0;
  const int sx = chroma ? x >> d->log2_chroma_w : x;
  const int sy = chroma ? y >> d->log2_chroma_h : y;
  const std::uint8_t* p = planes[static_cast<std::size_t>(comp.plane)].data() +
                          static_cast<std::ptrdiff_t>(sy) * linesizes[comp.plane] + sx * comp.step +
                          comp.offset;
  const int mask = (1 << comp.depth) - 1;
  if (comp.depth + comp.shift > 8) {
    std::uint16_t word = 0;
    std::memcpy(&word, p, 2);
    return (word >> comp.shift) & mask;
  }
  return (*p >> comp.shift) & mask;
}

int DecodedFrame::number() const {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  const int middle = 115 << (d->comp[0].depth - 8);
  int n = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if (sample(0, bit * 4 + 1, 1) > middle) {
      n |= 1 << bit;
    }
  }
  return n;
}

std::vector<double> DecodedVideo::seconds() const {
  std::vector<double> result;
  for (const DecodedFrame& f : frames) {
    result.push_back(static_cast<double>(f.pts) * av_q2d(time_base));
  }
  return result;
}

namespace {

DecodedFrame copied(const AVFrame& frame, std::int64_t pts) {
  DecodedFrame f;
  f.format = static_cast<AVPixelFormat>(frame.format);
  f.width = frame.width;
  f.height = frame.height;
  f.colorspace = frame.colorspace;
  f.range = frame.color_range;
  f.pts = pts;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f.format);
  const int planes = av_pix_fmt_count_planes(f.format);
  for (int p = 0; p < planes; ++p) {
    int rows = frame.height;
    if (p > 0 && (d->flags & AV_PIX_FMT_FLAG_RGB) == 0 && p < 3) {
      rows = -((-frame.height) >> d->log2_chroma_h);
    }
    f.linesizes.push_back(frame.linesize[p]);
    f.planes.emplace_back(frame.data[p],
                          frame.data[p] + static_cast<std::ptrdiff_t>(rows) * frame.linesize[p]);
  }
  return f;
}

// The frame as RGBA, each pixel from its own sample.
RgbaFrame rgba_of(const AVFrame& frame, RgbaConversion conversion) {
  const int flags =
      conversion == RgbaConversion::as_tagged ? SWS_POINT | SWS_ACCURATE_RND : SWS_POINT;
  const std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(
      sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                     frame.width, frame.height, AV_PIX_FMT_RGBA, flags, nullptr, nullptr, nullptr),
      sws_freeContext);
  if (conversion == RgbaConversion::as_tagged) {
    const int* matrix =
        sws_getCoefficients(frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
    sws_setColorspaceDetails(scaler.get(), matrix, frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  }
  RgbaFrame rgba({frame.width, frame.height});
  std::uint8_t* planes[1] = {rgba.data()};
  const int strides[1] = {static_cast<int>(rgba.stride())};
  sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
  return rgba;
}

}  // namespace

DecodedVideo read_video(const fs::path& file) {
  DecodedVideo result;
  const VideoFile read = read_video_file(
      file, {},
      [&](const AVFrame& frame, std::int64_t pts) { result.frames.push_back(copied(frame, pts)); },
      [&](const AVPacket& packet, const AVStream& stream, PacketOf) {
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
          result.audio.push_back(
              {packet.stream_index, packet.pts, packet.dts,
               std::vector<std::uint8_t>(packet.data, packet.data + packet.size)});
        }
      });
  EXPECT_EQ(read.errors, 0) << file << ": " << read.first_error;
  result.time_base = read.time_base;
  result.frame_rate = read.average_rate.num > 0 ? read.average_rate : read.real_rate;
  result.clockwise = read.clockwise;
  result.codec = read.codec;
  result.creation_time = read.creation_time;
  result.audio_language = read.audio_language;
  return result;
}

RgbaVideo decode_rgba(const fs::path& file, RgbaConversion conversion, const std::string& decoder) {
  RgbaVideo result;
  result.file = read_video_file(
      file, {decoder, Checking::lenient}, [&](const AVFrame& frame, std::int64_t pts) {
        result.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format));
        result.size = {frame.width, frame.height};
        result.matrix = frame.colorspace;
        result.primaries = frame.color_primaries;
        result.transfer = frame.color_trc;
        result.range = frame.color_range;
        result.pts.push_back(pts);
        result.frames.push_back(rgba_of(frame, conversion));
      });
  EXPECT_EQ(result.file.errors, 0) << file << ": " << result.file.first_error;
  return result;
}

}  // namespace davrinex::exporter::testing
