#include "export/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

namespace davrinex::exporter {
namespace {

std::string av_message(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void check(int code, const std::string& what) {
  if (code < 0) {
    throw EncoderError(what + ": " + av_message(code));
  }
}

std::string lower_extension(const std::string& file_name) {
  std::string ext = std::filesystem::path(file_name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// What the program knows of each encoder, one row each: the file types
// whose default it is, its pixel formats without and with alpha, whether
// it runs at constant quality alone (no bit rate), and its tuning as
// FFmpeg's "name=value:name=value" options.
struct KnownEncoder {
  std::string_view name;
  std::array<std::string_view, 2> default_for;  // "" for none
  AVPixelFormat opaque;
  AVPixelFormat alpha;
  bool quality_only;
  const char* tuning;
};
// clang-format off
constexpr std::array<KnownEncoder, 5> kEncoders = {{
    {"libx264", {".mp4", ".m4v"}, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, false, "preset=fast"},
    // Constant quality rather than libvpx's default bit rate, at a speed
    // that keeps up with the renderer.
    {"libvpx-vp9", {".webm"}, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVA420P, true,
     "crf=31:deadline=good:cpu-used=4:row-mt=1"},
    {"prores_ks", {".mov"}, AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_YUVA444P10LE, false, "profile=4444"},
    {"ffv1", {".mkv"}, AV_PIX_FMT_BGR0, AV_PIX_FMT_BGRA, false, ""},
    {"png", {}, AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA, false, ""},
}};
// clang-format on

const KnownEncoder* known_encoder(std::string_view name) {
  const auto known = std::find_if(kEncoders.begin(), kEncoders.end(),
                                  [&](const KnownEncoder& e) { return e.name == name; });
  return known == kEncoders.end() ? nullptr : &*known;
}

const KnownEncoder* default_encoder(std::string_view extension) {
  if (extension.empty()) {
    return nullptr;
  }
  const auto known = std::find_if(kEncoders.begin(), kEncoders.end(), [&](const KnownEncoder& e) {
    return std::find(e.default_for.begin(), e.default_for.end(), extension) != e.default_for.end();
  });
  return known == kEncoders.end() ? nullptr : &*known;
}

// The pixel format for an encoder: the usual one of each known encoder,
// with alpha where asked; for any other the closest FFmpeg finds.
AVPixelFormat pixel_format(const AVCodec* codec, bool alpha) {
  if (const KnownEncoder* known = known_encoder(codec->name)) {
    return alpha ? known->alpha : known->opaque;
  }
  if (codec->pix_fmts == nullptr) {
    return AV_PIX_FMT_RGBA;
  }
  int loss = 0;
  return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_RGBA, alpha ? 1 : 0, &loss);
}

bool keeps_alpha(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d != nullptr && (d->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
}

FrameSize size_for(AVPixelFormat format, FrameSize size) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (d == nullptr) {
    return size;
  }
  const int w = (1 << d->log2_chroma_w) - 1;
  const int h = (1 << d->log2_chroma_h) - 1;
  return {(size.width + w) & ~w, (size.height + h) & ~h};
}

const AVCodec* find_encoder(const std::string& name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO) {
    throw EncoderError("no video encoder \"" + name + "\" in this FFmpeg");
  }
  return codec;
}

}  // namespace

VideoChoice choose_video(const std::string& file_name, const std::optional<std::string>& codec,
                         bool transparent, std::optional<int> crf) {
  const std::string ext = lower_extension(file_name);
  const KnownEncoder* known = default_encoder(ext);
  if (av_guess_format(nullptr, file_name.c_str(), nullptr) == nullptr) {
    throw EncoderError("no video type for \"" + ext + "\"");
  }
  VideoChoice choice;
  if (codec) {
    choice.codec = *codec;
  } else if (known != nullptr) {
    choice.codec = std::string(known->name);
  } else {
    throw EncoderError("no default encoder for \"" + ext + "\": give one with --codec");
  }
  const AVCodec* encoder = find_encoder(choice.codec);
  // FFmpeg looks an option up on the class alone through a pointer to it.
  void* options = const_cast<const AVClass**>(&encoder->priv_class);
  if (crf && (encoder->priv_class == nullptr ||
              av_opt_find(options, "crf", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) == nullptr)) {
    throw EncoderError(std::string(encoder->name) + " takes no --crf");
  }
  if (transparent) {
    if (!keeps_alpha(pixel_format(encoder, true))) {
      throw EncoderError(std::string(encoder->name) +
                         " keeps no transparency: use .webm, .mov, .mkv or a PNG sequence");
    }
    choice.alpha = true;
  }
  return choice;
}

FrameSize video_frame_size(const VideoChoice& choice, FrameSize size) {
  return size_for(pixel_format(find_encoder(choice.codec), choice.alpha), size);
}

class VideoEncoder::Picture {
 public:
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  ~Picture() {
    av_frame_free(&frame);
    sws_freeContext(scaler);
  }
};

struct VideoEncoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* last = nullptr;  // a reference to the frame encoded last
  AVPixelFormat pixels = AV_PIX_FMT_NONE;
  FrameSize size;

  ~State() {
    if (format != nullptr) {
      if (format->pb != nullptr) {
        avio_closep(&format->pb);
      }
      avformat_free_context(format);
    }
    avcodec_free_context(&codec);
    av_packet_free(&packet);
    av_frame_free(&last);
  }

  // The steps of opening, in order, as FFmpeg's own muxing example takes
  // them: the container, the encoder, its stream, the file.
  void open_container(const std::string& file_name);
  void open_codec(const AVCodec* encoder, const VideoSettings& settings);
  void add_stream();
  void open_file(const std::string& path);

  // Writes every packet the encoder has ready.
  void drain() {
    for (;;) {
      const int status = avcodec_receive_packet(codec, packet);
      if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) {
        return;
      }
      check(status, "encoding");
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(format, packet), "writing");
    }
  }
};

void VideoEncoder::State::open_container(const std::string& file_name) {
  check(avformat_alloc_output_context2(&format, nullptr, nullptr, file_name.c_str()), "container");
}

void VideoEncoder::State::open_codec(const AVCodec* encoder, const VideoSettings& settings) {
  codec = avcodec_alloc_context3(encoder);
  packet = av_packet_alloc();
  last = av_frame_alloc();
  if (codec == nullptr || packet == nullptr || last == nullptr) {
    throw EncoderError("encoder: out of memory");
  }
  AVCodecContext& c = *codec;
  c.width = size.width;
  c.height = size.height;
  c.pix_fmt = pixels;
  c.time_base = AVRational{1, settings.fps};
  c.framerate = AVRational{settings.fps, 1};
  c.gop_size = settings.fps * 2;
  c.thread_count = 0;  // as many as the encoder finds useful
  if (!keeps_alpha(pixels) && av_pix_fmt_desc_get(pixels) != nullptr &&
      (av_pix_fmt_desc_get(pixels)->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
    // What libswscale's conversion from RGB produces.
    c.color_range = AVCOL_RANGE_MPEG;
    c.colorspace = AVCOL_SPC_SMPTE170M;
  }
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (const KnownEncoder* known = known_encoder(encoder->name)) {
    if (known->quality_only) {
      c.bit_rate = 0;
    }
    av_opt_set_from_string(c.priv_data, known->tuning, nullptr, "=", ":");
  }
  if (settings.crf) {
    if (av_opt_set_int(c.priv_data, "crf", *settings.crf, 0) < 0) {
      throw EncoderError(std::string(encoder->name) + " takes no --crf");
    }
  }
  check(avcodec_open2(&c, encoder, nullptr), std::string("opening ") + encoder->name);
}

void VideoEncoder::State::add_stream() {
  stream = avformat_new_stream(format, nullptr);
  if (stream == nullptr) {
    throw EncoderError("container: out of memory");
  }
  stream->time_base = codec->time_base;
  stream->avg_frame_rate = codec->framerate;
  check(avcodec_parameters_from_context(stream->codecpar, codec), "stream");
}

void VideoEncoder::State::open_file(const std::string& path) {
  check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "opening the file");
  check(avformat_write_header(format, nullptr), "writing the header");
}

VideoEncoder::VideoEncoder(const VideoSettings& settings) : state_(std::make_unique<State>()) {
  // The libraries' own chatter (encoder statistics) stays off the terminal;
  // their errors come back as EncoderError.
  av_log_set_level(AV_LOG_ERROR);
  State& s = *state_;
  const AVCodec* encoder = find_encoder(settings.choice.codec);
  s.pixels = pixel_format(encoder, settings.choice.alpha);
  s.size = size_for(s.pixels, settings.size);
  s.open_container(settings.file_name);
  s.open_codec(encoder, settings);
  s.add_stream();
  s.open_file(settings.path);
}

VideoEncoder::~VideoEncoder() = default;

FrameSize VideoEncoder::frame_size() const {
  return state_->size;
}

std::unique_ptr<VideoEncoder::Picture, void (*)(VideoEncoder::Picture*)>
VideoEncoder::make_picture() const {
  std::unique_ptr<Picture, void (*)(Picture*)> picture(new Picture, [](Picture* p) { delete p; });
  const State& s = *state_;
  picture->frame = av_frame_alloc();
  if (picture->frame == nullptr) {
    throw EncoderError("frame: out of memory");
  }
  picture->frame->format = s.pixels;
  picture->frame->width = s.size.width;
  picture->frame->height = s.size.height;
  check(av_frame_get_buffer(picture->frame, 0), "frame");
  picture->scaler =
      sws_getContext(s.size.width, s.size.height, AV_PIX_FMT_RGBA, s.size.width, s.size.height,
                     s.pixels, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (picture->scaler == nullptr) {
    throw EncoderError(std::string("no conversion to ") + av_get_pix_fmt_name(s.pixels));
  }
  return picture;
}

void VideoEncoder::convert(const RgbaFrame& frame, Picture& picture) const {
  // The encoder may still hold the buffer of an earlier frame: then this
  // picture gets a fresh one.
  check(av_frame_make_writable(picture.frame), "frame");
  const std::uint8_t* const source[1] = {frame.data()};
  const int stride[1] = {static_cast<int>(frame.stride())};
  sws_scale(picture.scaler, source, stride, 0, frame.size().height, picture.frame->data,
            picture.frame->linesize);
}

void VideoEncoder::encode(Picture& picture, std::int64_t frame) {
  State& s = *state_;
  picture.frame->pts = frame;
  av_frame_unref(s.last);
  check(av_frame_ref(s.last, picture.frame), "frame");
  check(avcodec_send_frame(s.codec, s.last), "encoding");
  s.drain();
}

void VideoEncoder::repeat(std::int64_t frame) {
  State& s = *state_;
  if (s.last->buf[0] == nullptr) {
    throw EncoderError("encoding: no frame to repeat");
  }
  // The picture's buffer is shared, not copied; its slot gets a fresh one
  // before it is written again (see convert).
  s.last->pts = frame;
  check(avcodec_send_frame(s.codec, s.last), "encoding");
  s.drain();
}

void VideoEncoder::finish() {
  State& s = *state_;
  check(avcodec_send_frame(s.codec, nullptr), "encoding");
  s.drain();
  check(av_write_trailer(s.format), "writing the index");
  check(avio_closep(&s.format->pb), "closing the file");
}

}  // namespace davrinex::exporter
