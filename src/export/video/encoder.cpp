#include "export/video/encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "export/video/vp9_frames.h"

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

// The first libavcodec whose prores_ks writes alpha as Apple's decoders read it.
constexpr unsigned kProresAlphaFixed = AV_VERSION_INT(61, 0, 0);

// The pixel format for an encoder: the usual one of each known encoder,
// with alpha where asked; for any other the closest FFmpeg finds.
AVPixelFormat pixel_format(const AVCodec* codec, bool alpha) {
  if (const KnownEncoder* known = known_encoder(codec->name)) {
    return av_get_pix_fmt(std::string(encoder_pixels(*known, alpha).name).c_str());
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

// A format of luma and colour difference planes, as against RGB.
bool is_yuv(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d != nullptr && (d->flags & AV_PIX_FMT_FLAG_RGB) == 0 && d->nb_components >= 3;
}

FrameSize av_size_for(AVPixelFormat format, FrameSize size) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (d == nullptr) {
    return size;
  }
  const int w = (1 << d->log2_chroma_w) - 1;
  const int h = (1 << d->log2_chroma_h) - 1;
  return {(size.width + w) & ~w, (size.height + h) & ~h};
}

// Whether the encoder codes each frame alone: the known encoders' own say,
// or FFmpeg's for the others.
bool standalone_frames(const AVCodec* codec) {
  if (const KnownEncoder* known = known_encoder(codec->name)) {
    return known->standalone_frames;
  }
  const AVCodecDescriptor* d = avcodec_descriptor_get(codec->id);
  return d != nullptr && (d->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
}

const AVCodec* find_encoder(const std::string& name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO) {
    throw EncoderError("no video encoder \"" + name + "\" in this FFmpeg");
  }
  return codec;
}

// An output that takes every byte and every seek, and keeps nothing.
int write_nothing(void*, std::uint8_t*, int size) {
  return size;
}
std::int64_t seek_nothing(void*, std::int64_t offset, int whence) {
  return whence == AVSEEK_SIZE ? 0 : offset;
}

// A container with one stream of an encoder, writing nowhere.
struct Trial {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVIOContext* nothing = nullptr;
  Trial() = default;
  ~Trial() {
    avformat_free_context(format);
    avcodec_free_context(&codec);
    if (nothing != nullptr) {
      av_freep(&nothing->buffer);
      avio_context_free(&nothing);
    }
  }
  Trial(const Trial&) = delete;
  Trial& operator=(const Trial&) = delete;
};

// Whether the container of `file_name` holds the encoder's video: the
// encoder opened at a small size as for a file, and the container's header
// written to an output that keeps nothing, so that the muxer's own checks
// decide. An encoder that does not open here says nothing of the
// container: the run itself tells why.
bool container_takes(const std::string& file_name, const AVCodec* encoder, bool alpha) {
  Trial t;
  if (avformat_alloc_output_context2(&t.format, nullptr, nullptr, file_name.c_str()) < 0) {
    return true;
  }
  t.codec = avcodec_alloc_context3(encoder);
  constexpr int kBufferSize = 4096;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (buffer != nullptr) {
    t.nothing =
        avio_alloc_context(buffer, kBufferSize, 1, nullptr, nullptr, write_nothing, seek_nothing);
    if (t.nothing == nullptr) {
      av_free(buffer);
    }
  }
  AVStream* stream = avformat_new_stream(t.format, nullptr);
  if (t.codec == nullptr || t.nothing == nullptr || stream == nullptr) {
    return true;
  }
  AVCodecContext& c = *t.codec;
  c.pix_fmt = pixel_format(encoder, alpha);
  const FrameSize size = av_size_for(c.pix_fmt, {64, 64});
  c.width = size.width;
  c.height = size.height;
  c.time_base = AVRational{1, 30};
  c.framerate = AVRational{30, 1};
  if ((t.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (avcodec_open2(&c, encoder, nullptr) < 0) {
    return true;
  }
  stream->time_base = c.time_base;
  if (avcodec_parameters_from_context(stream->codecpar, &c) < 0) {
    return true;
  }
  t.format->pb = t.nothing;
  return avformat_write_header(t.format, nullptr) >= 0;
}

}  // namespace

void show_ffmpeg_messages(bool shown) {
  av_log_set_level(shown ? AV_LOG_INFO : AV_LOG_QUIET);
}

VideoChoice choose_video(const std::string& file_name, const std::optional<std::string>& codec,
                         bool transparent, std::optional<int> crf) {
  const std::string ext = lower_extension(file_name);
  const KnownEncoder* known = default_encoder(ext, transparent);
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
  // The type's own encoder always fits it.
  if (codec && !container_takes(file_name, encoder, transparent)) {
    throw EncoderError(container_message(ext, encoder->name));
  }
  // FFmpeg looks an option up on the class alone through a pointer to it.
  void* options = const_cast<const AVClass**>(&encoder->priv_class);
  const AVOption* crf_option =
      encoder->priv_class == nullptr
          ? nullptr
          : av_opt_find(options, "crf", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
  if (crf && crf_option == nullptr) {
    throw EncoderError(std::string(encoder->name) + " takes no --crf");
  }
  if (crf) {
    // FFmpeg's option may take more than the encoder uses: x264 at 8 bits
    // stops at 51.
    double highest = crf_option->max;
    if (const KnownEncoder* known_crf = known_encoder(encoder->name)) {
      highest = std::min<double>(highest, known_crf->crf_max);
    }
    const int lowest = static_cast<int>(std::max(0.0, std::ceil(crf_option->min)));
    const int top = static_cast<int>(std::min(highest, 63.0));
    if (*crf < lowest || *crf > top) {
      throw EncoderError(crf_range_message(encoder->name, lowest, top));
    }
  }
  if (transparent) {
    if (!keeps_alpha(pixel_format(encoder, true))) {
      throw EncoderError(no_transparency_message(encoder->name));
    }
    choice.alpha = true;
    if (choice.codec == "prores_ks" && avcodec_version() < kProresAlphaFixed) {
      choice.warning = prores_alpha_warning();
    }
  }
  return choice;
}

bool names_video_container(const std::string& file_name) {
  const AVOutputFormat* format = av_guess_format(nullptr, file_name.c_str(), nullptr);
  return format != nullptr && std::string_view(format->name) != "image2";
}

FrameSize video_frame_size(const VideoChoice& choice, FrameSize size) {
  return av_size_for(pixel_format(find_encoder(choice.codec), choice.alpha), size);
}

namespace {

// The converter of RGBA frames of `size` into `pixels`: to YUV from
// full-range RGB into limited range with the BT.709 matrix, as the stream
// is tagged.
SwsContext* make_scaler(FrameSize size, AVPixelFormat pixels) {
  SwsContext* scaler =
      sws_getContext(size.width, size.height, AV_PIX_FMT_RGBA, size.width, size.height, pixels,
                     SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (scaler == nullptr) {
    throw EncoderError(std::string("no conversion to ") + av_get_pix_fmt_name(pixels));
  }
  if (is_yuv(pixels)) {
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    const int set = sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    if (set < 0) {
      sws_freeContext(scaler);
    }
    check(set, std::string("conversion to BT.709 ") + av_get_pix_fmt_name(pixels));
  }
  return scaler;
}

}  // namespace

class VideoEncoder::Picture {
 public:
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  bool converted = false;  // `frame` holds a conversion
  // Converters of the same rows at fewer columns, by their width: for
  // changes that cover part of the frame's width.
  std::map<int, SwsContext*> narrow;
  ~Picture() {
    av_frame_free(&frame);
    sws_freeContext(scaler);
    for (auto& [width, scaler_of_width] : narrow) {
      sws_freeContext(scaler_of_width);
    }
  }
};

struct VideoEncoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* last = nullptr;  // a copy of the frame encoded last, to repeat
  AVPixelFormat pixels = AV_PIX_FMT_NONE;
  FrameSize size;
  // With an encoder of standalone frames a repeat is not encoded: the
  // packet written last goes again with the repeat's time stamp. With VP9
  // a repeat is a frame of one byte that shows the reference slot holding
  // the picture shown last (and one for the alpha stream's, which FFmpeg's
  // libvpx encoder codes apart and carries as Matroska block additions).
  // The encoder may hold frames back (frame threads, libvpx's look-ahead),
  // so a repeat waits for the packet of the frame it repeats: `waiting`
  // holds each frame sent whose packet has not come out, with the count of
  // repeats after it.
  enum class Repeats { encoded, same_packet, shown_slot };
  Repeats repeats = Repeats::encoded;
  AVPacket* previous = nullptr;  // the packet written last, in the encoder's time base
  AVPacket* copy = nullptr;
  std::deque<std::pair<std::int64_t, std::int64_t>> waiting;
  Vp9Slots slots;        // the decoder's, after the packets written
  Vp9Slots alpha_slots;  // the alpha stream's
  bool alpha = false;    // packets carry an alpha stream
  // A repeat of a picture no slot holds (libvpx keeping none, or a packet
  // that does not read) is left out: the frame before lasts over it.
  // At a variable frame rate a packet waits until its frame's duration is
  // known, the start of the next frame sent (or the end).
  bool vfr = false;
  std::int64_t last_start = -1;                    // the frame sent last
  std::int64_t end = 0;                            // the frame after the last sent or repeated
  std::map<std::int64_t, std::int64_t> durations;  // by frame, while its packet waits
  std::deque<AVPacket*> held;                      // packets in the order they came

  ~State() {
    if (format != nullptr) {
      if (format->pb != nullptr) {
        avio_closep(&format->pb);
      }
      avformat_free_context(format);
    }
    avcodec_free_context(&codec);
    av_packet_free(&packet);
    av_packet_free(&previous);
    av_packet_free(&copy);
    av_frame_free(&last);
    for (AVPacket*& p : held) {
      av_packet_free(&p);
    }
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
      if (vfr) {
        AVPacket* p = av_packet_clone(packet);
        av_packet_unref(packet);
        if (p == nullptr) {
          throw EncoderError("encoding: out of memory");
        }
        held.push_back(p);
        write_held();
        continue;
      }
      if (repeats == Repeats::encoded) {
        write(packet);
        continue;
      }
      const std::int64_t pts = packet->pts;
      if (repeats == Repeats::shown_slot) {
        follow_slots(*packet);
      } else {
        av_packet_unref(previous);
        check(av_packet_ref(previous, packet), "encoding");
      }
      write(packet);
      while (!waiting.empty() && waiting.front().first <= pts) {
        const auto [frame, count] = waiting.front();
        waiting.pop_front();
        for (std::int64_t i = 1; frame == pts && i <= count; ++i) {
          write_repeat(frame + i);
        }
      }
    }
  }

  // Writes a packet of the encoder's time base; it is empty after.
  void write(AVPacket* p) {
    av_packet_rescale_ts(p, codec->time_base, stream->time_base);
    p->stream_index = stream->index;
    check(av_interleaved_write_frame(format, p), "writing");
  }

  // Writes the packets held whose frames' durations are known, in order.
  void write_held() {
    while (!held.empty()) {
      const auto duration = durations.find(held.front()->pts);
      if (duration == durations.end()) {
        return;
      }
      AVPacket* p = held.front();
      held.pop_front();
      p->duration = duration->second;
      durations.erase(duration);
      write(p);
      av_packet_free(&p);
    }
  }

  // The slots after the decoder takes a packet of the encoder's.
  void follow_slots(const AVPacket& p) {
    slots = after_vp9_packet(slots, {p.data, static_cast<std::size_t>(p.size)});
    std::size_t size = 0;
    const std::uint8_t* extra =
        av_packet_get_side_data(&p, AV_PKT_DATA_MATROSKA_BLOCKADDITIONAL, &size);
    // Eight bytes of the addition's number, 1 for alpha, then the frame.
    alpha = extra != nullptr && size > 8 && AV_RB64(extra) == 1;
    if (alpha) {
      alpha_slots = after_vp9_packet(alpha_slots, {extra + 8, size - 8});
    }
  }

  // Writes a repeat as `frame`: the packet written last again, or the
  // frames that show the slots holding its pictures.
  void write_repeat(std::int64_t frame) {
    if (repeats == Repeats::same_packet) {
      check(av_packet_ref(copy, previous), "encoding");
    } else {
      const std::optional<int> slot = vp9_slot_of_shown(slots);
      const std::optional<int> alpha_slot = vp9_slot_of_shown(alpha_slots);
      if (!slot || (alpha && !alpha_slot)) {
        return;
      }
      const std::vector<std::uint8_t> shown = vp9_show_existing(slots.profile, *slot);
      check(av_new_packet(copy, static_cast<int>(shown.size())), "encoding");
      std::copy(shown.begin(), shown.end(), copy->data);
      if (alpha) {
        const std::vector<std::uint8_t> a = vp9_show_existing(alpha_slots.profile, *alpha_slot);
        std::uint8_t* extra =
            av_packet_new_side_data(copy, AV_PKT_DATA_MATROSKA_BLOCKADDITIONAL, 8 + a.size());
        if (extra == nullptr) {
          throw EncoderError("encoding: out of memory");
        }
        AV_WB64(extra, 1);
        std::copy(a.begin(), a.end(), extra + 8);
      }
    }
    copy->pts = frame;
    copy->dts = frame;
    write(copy);
  }
};

void VideoEncoder::State::open_container(const std::string& file_name) {
  check(avformat_alloc_output_context2(&format, nullptr, nullptr, file_name.c_str()), "container");
}

void VideoEncoder::State::open_codec(const AVCodec* encoder, const VideoSettings& settings) {
  codec = avcodec_alloc_context3(encoder);
  packet = av_packet_alloc();
  previous = av_packet_alloc();
  copy = av_packet_alloc();
  last = av_frame_alloc();
  if (codec == nullptr || packet == nullptr || previous == nullptr || copy == nullptr ||
      last == nullptr) {
    throw EncoderError("encoder: out of memory");
  }
  AVCodecContext& c = *codec;
  c.width = size.width;
  c.height = size.height;
  c.pix_fmt = pixels;
  // One tick of the time base per frame, so that frame k lies at exactly
  // k x den / num seconds and the container is told the exact rate.
  const AVRational rate =
      av_make_q(static_cast<int>(settings.fps.num), static_cast<int>(settings.fps.den));
  c.time_base = av_inv_q(rate);
  c.framerate = rate;
  vfr = settings.vfr;
  if (!vfr) {
    repeats = standalone_frames(encoder)       ? Repeats::same_packet
              : encoder->id == AV_CODEC_ID_VP9 ? Repeats::shown_slot
                                               : Repeats::encoded;
  }
  // Every frame a key frame where frames stand alone (FFV1's intra setting).
  c.gop_size = gop_size(standalone_frames(encoder), settings.fps);
  c.thread_count = 0;  // as many as the encoder finds useful
  if (is_yuv(pixels)) {
    // What the conversion from RGB produces (see make_picture): BT.709, as
    // the HD flight videos that the overlay goes onto, in limited range.
    c.color_range = AVCOL_RANGE_MPEG;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_BT709;
  }
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (const KnownEncoder* known = known_encoder(encoder->name)) {
    if (known->quality_only) {
      c.bit_rate = 0;
    }
    for (const auto& [name, value] : tuning_options(known->tuning)) {
      av_opt_set(c.priv_data, name.c_str(), value.c_str(), 0);
    }
    if (needs_large_frame_option(*known, size, std::thread::hardware_concurrency())) {
      av_opt_set(c.priv_data, std::string(known->large_frames[0]).c_str(),
                 std::string(known->large_frames[1]).c_str(), 0);
    }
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
  stream->r_frame_rate = codec->framerate;
  check(avcodec_parameters_from_context(stream->codecpar, codec), "stream");
}

void VideoEncoder::State::open_file(const std::string& path) {
  check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "opening the file");
  check(avformat_write_header(format, nullptr), "writing the header");
}

VideoEncoder::VideoEncoder(const VideoSettings& settings) : state_(std::make_unique<State>()) {
  // The libraries' own lines (encoder statistics, their words on an error)
  // stay off the terminal unless asked for; their errors come back as
  // EncoderError.
  show_ffmpeg_messages(settings.verbose);
  State& s = *state_;
  const AVCodec* encoder = find_encoder(settings.choice.codec);
  s.pixels = pixel_format(encoder, settings.choice.alpha);
  s.size = av_size_for(s.pixels, settings.size);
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
  picture->scaler = make_scaler(s.size, s.pixels);
  if (is_yuv(s.pixels)) {
    // Some encoders (ProRes) write the tags of each frame rather than the
    // stream's.
    picture->frame->color_range = AVCOL_RANGE_MPEG;
    picture->frame->colorspace = AVCOL_SPC_BT709;
    picture->frame->color_primaries = AVCOL_PRI_BT709;
    picture->frame->color_trc = AVCOL_TRC_BT709;
  }
  return picture;
}

namespace {

void free_frame(AVFrame* frame) {
  av_frame_free(&frame);
}
using Frame = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

// The RGBA frame's pixels as FFmpeg's frame, lent without a copy.
Frame lent_frame(const RgbaFrame& frame) {
  Frame lent(av_frame_alloc(), free_frame);
  if (!lent) {
    throw EncoderError("frame: out of memory");
  }
  lent->format = AV_PIX_FMT_RGBA;
  lent->width = frame.size().width;
  lent->height = frame.size().height;
  lent->data[0] = const_cast<std::uint8_t*>(frame.data());
  lent->linesize[0] = static_cast<int>(frame.stride());
  lent->buf[0] = av_buffer_create(
      lent->data[0], frame.size_bytes(), [](void*, std::uint8_t*) {}, nullptr,
      AV_BUFFER_FLAG_READONLY);
  if (lent->buf[0] == nullptr) {
    throw EncoderError("frame: out of memory");
  }
  return lent;
}

// Some releases of libswscale (Debian 12's among them) write the rows of
// a slice asked of sws_receive_slice to the planes at the full height
// (luma, alpha) as if they too had half the rows, from half the slice's
// first row. Found once by converting a small frame.
bool receives_luma_at_half_rows() {
  static const bool halved = [] {
    constexpr int kSide = 16;
    RgbaFrame rows(FrameSize{kSide, kSide});
    for (int y = 0; y < kSide; ++y) {
      std::memset(rows.data() + static_cast<std::size_t>(y) * rows.stride(), y < 8 ? 0 : 255,
                  rows.stride());
    }
    SwsContext* scaler =
        sws_getContext(kSide, kSide, AV_PIX_FMT_RGBA, kSide, kSide, AV_PIX_FMT_YUV420P,
                       SWS_BILINEAR, nullptr, nullptr, nullptr);
    Frame target(av_frame_alloc(), free_frame);
    bool result = false;
    if (scaler != nullptr && target) {
      target->format = AV_PIX_FMT_YUV420P;
      target->width = kSide;
      target->height = kSide;
      if (av_frame_get_buffer(target.get(), 0) >= 0) {
        for (int y = 0; y < kSide; ++y) {
          std::memset(target->data[0] + static_cast<std::ptrdiff_t>(y) * target->linesize[0], 0,
                      kSide);
        }
        const Frame source = lent_frame(rows);
        if (sws_frame_start(scaler, target.get(), source.get()) >= 0) {
          if (sws_send_slice(scaler, 0, kSide) >= 0) {
            sws_receive_slice(scaler, 8, 8);
          }
          sws_frame_end(scaler);
        }
        // White rows 8 to 15 asked for: found at 4 to 11 when halved.
        result = target->data[0][4 * target->linesize[0]] > 128;
      }
    }
    sws_freeContext(scaler);
    return result;
  }();
  return halved;
}

}  // namespace

void VideoEncoder::convert(const RgbaFrame& frame, Picture& picture) const {
  // The encoder may still hold the buffer of an earlier frame: then this
  // picture gets a fresh one.
  check(av_frame_make_writable(picture.frame), "frame");
  const std::uint8_t* const source[1] = {frame.data()};
  const int stride[1] = {static_cast<int>(frame.stride())};
  sws_scale(picture.scaler, source, stride, 0, frame.size().height, picture.frame->data,
            picture.frame->linesize);
  picture.converted = true;
}

namespace {

// Rectangles that overlap or touch become the one that holds both.
std::vector<PixelBox> merged(std::vector<PixelBox> boxes) {
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = 0; i < boxes.size() && !again; ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        PixelBox& a = boxes[i];
        const PixelBox& b = boxes[j];
        if (a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom) {
          a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          again = true;
          break;
        }
      }
    }
  }
  return boxes;
}

// How far into a plane's rows column `x` of the frame lies, in bytes.
std::ptrdiff_t column_offset(const AVPixFmtDescriptor& d, int plane, int x) {
  for (int c = 0; c < d.nb_components; ++c) {
    if (d.comp[c].plane == plane) {
      const bool colour = (d.flags & AV_PIX_FMT_FLAG_RGB) == 0 && (c == 1 || c == 2);
      return static_cast<std::ptrdiff_t>(colour ? x >> d.log2_chroma_w : x) * d.comp[c].step;
    }
  }
  return 0;
}

}  // namespace

void VideoEncoder::convert(const RgbaFrame& frame, Picture& picture, const Redrawn& changed) const {
  const FrameSize size = frame.size();
  if (changed.whole || !picture.converted || size.height != picture.frame->height ||
      size.width != picture.frame->width) {
    convert(frame, picture);
    return;
  }
  // The pixels to convert: the changed rows and, round them, those whose
  // colour planes (at half the height) or filter taps reach into them (a
  // colour row of 4:2:0 is filtered from four rows, two either side of
  // the pair it is written with: twice that), in whole steps of the
  // converter's; the changed columns, which at the
  // frame's own width no filter reaches beyond, in blocks, so that a
  // plane's rows start as aligned as the whole frame's and the colour
  // planes' columns stay whole. Only conversions to YUV are known to take
  // the columns apart (RGB to RGB may copy whole rows).
  constexpr int kReach = 4;
  constexpr int kColumns = 64;
  const int step = static_cast<int>(std::max(1u, sws_receive_slice_alignment(picture.scaler)));
  const bool by_columns = is_yuv(static_cast<AVPixelFormat>(picture.frame->format));
  std::vector<PixelBox> areas;
  for (const PixelBox& box : changed.boxes) {
    const PixelBox area{std::max(0, box.left) / kColumns * kColumns,
                        std::max(0, box.top - kReach) / step * step,
                        std::min(size.width, (box.right + kColumns - 1) / kColumns * kColumns),
                        std::min(size.height, (box.bottom + kReach + step - 1) / step * step)};
    if (area.left < area.right && area.top < area.bottom) {
      areas.push_back(area);
    }
  }
  areas = merged(std::move(areas));
  // Each width needs a converter of its own: the areas are widened to one
  // of a few, blocks times 1, 2, 3, 4, 6, 8, 12 and so on.
  const auto widened = [](int blocks) {
    int k = 1;
    while (k < blocks) {
      k = (k & (k - 1)) == 0 && k > 1 ? k / 2 * 3 : (k == 1 ? 2 : k / 3 * 4);
    }
    return k * kColumns;
  };
  std::int64_t count = 0;
  for (PixelBox& area : areas) {
    const int width = widened((area.right - area.left + kColumns - 1) / kColumns);
    if (width >= size.width || !by_columns) {
      area.left = 0;
      area.right = size.width;
    } else if (area.left + width <= size.width) {
      area.right = area.left + width;
    } else {
      area.right = size.width;
      area.left = (size.width - width) / kColumns * kColumns;
    }
    count += static_cast<std::int64_t>(area.right - area.left) * (area.bottom - area.top);
  }
  if (count > static_cast<std::int64_t>(size.width) * size.height / 2) {
    convert(frame, picture);
    return;
  }
  if (areas.empty()) {
    return;
  }
  // The encoder may still hold the buffer (a copy keeps its pixels).
  check(av_frame_make_writable(picture.frame), "frame");
  const AVPixFmtDescriptor& d =
      *av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.frame->format));
  // Planes at the full height start a run's rows where this library puts
  // them (see receives_luma_at_half_rows).
  const bool shifted = receives_luma_at_half_rows();
  for (const PixelBox& area : areas) {
    const int width = area.right - area.left;
    SwsContext* scaler = picture.scaler;
    if (width != size.width) {
      SwsContext*& narrow = picture.narrow[width];
      if (narrow == nullptr) {
        narrow =
            make_scaler({width, size.height}, static_cast<AVPixelFormat>(picture.frame->format));
      }
      scaler = narrow;
    }
    // The frame's columns of the area, as frames of its width.
    const Frame source = lent_frame(frame);
    source->data[0] += static_cast<std::ptrdiff_t>(area.left) * 4;
    source->width = width;
    Frame target(av_frame_alloc(), free_frame);
    if (!target) {
      throw EncoderError("frame: out of memory");
    }
    check(av_frame_ref(target.get(), picture.frame), "frame");
    target->width = width;
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && target->data[plane] != nullptr; ++plane) {
      target->data[plane] += column_offset(d, plane, area.left);
    }
    if (shifted && d.log2_chroma_h > 0) {
      for (const int plane : {0, 3}) {
        if (target->data[plane] != nullptr) {
          target->data[plane] += static_cast<std::ptrdiff_t>(target->linesize[plane]) *
                                 (area.top - (area.top >> d.log2_chroma_h));
        }
      }
    }
    check(sws_frame_start(scaler, target.get(), source.get()), "conversion");
    const int sent = sws_send_slice(scaler, 0, static_cast<unsigned>(size.height));
    const int received = sent < 0
                             ? sent
                             : sws_receive_slice(scaler, static_cast<unsigned>(area.top),
                                                 static_cast<unsigned>(area.bottom - area.top));
    sws_frame_end(scaler);
    check(received, "conversion");
  }
}

void VideoEncoder::encode(Picture& picture, std::int64_t frame) {
  State& s = *state_;
  picture.frame->pts = frame;
  if (s.vfr) {
    if (s.last_start >= 0) {
      s.durations[s.last_start] = frame - s.last_start;
    }
    s.last_start = frame;
    s.end = frame + 1;
  }
  if (s.repeats != State::Repeats::encoded || s.vfr) {
    // No picture kept for repeats.
    if (s.repeats != State::Repeats::encoded) {
      s.waiting.emplace_back(frame, 0);
    }
    check(avcodec_send_frame(s.codec, picture.frame), "encoding");
    s.drain();
    s.write_held();
    return;
  }
  // A copy of its own for repeats: a reference to the picture would keep
  // its slot's buffer, which the next conversion into that slot would then
  // have to replace by a fresh one.
  if (s.last->buf[0] == nullptr) {
    s.last->format = picture.frame->format;
    s.last->width = picture.frame->width;
    s.last->height = picture.frame->height;
    check(av_frame_get_buffer(s.last, 0), "frame");
  } else {
    check(av_frame_make_writable(s.last), "frame");
  }
  check(av_frame_copy(s.last, picture.frame), "frame");
  check(av_frame_copy_props(s.last, picture.frame), "frame");
  check(avcodec_send_frame(s.codec, s.last), "encoding");
  s.drain();
}

void VideoEncoder::repeat(std::int64_t frame) {
  State& s = *state_;
  if (s.vfr) {
    if (s.last_start < 0) {
      throw EncoderError("encoding: no frame to repeat");
    }
    s.end = frame + 1;
    return;
  }
  if (s.repeats != State::Repeats::encoded) {
    const bool written = s.previous->buf != nullptr || s.slots.decoded > 0;
    if (s.waiting.empty() && !written) {
      throw EncoderError("encoding: no frame to repeat");
    }
    if (s.waiting.empty()) {
      s.write_repeat(frame);
    } else {
      ++s.waiting.back().second;
    }
    return;
  }
  if (s.last->buf[0] == nullptr) {
    throw EncoderError("encoding: no frame to repeat");
  }
  s.last->pts = frame;
  check(avcodec_send_frame(s.codec, s.last), "encoding");
  s.drain();
}

void VideoEncoder::finish() {
  State& s = *state_;
  if (s.vfr && s.last_start >= 0) {
    s.durations[s.last_start] = s.end - s.last_start;
  }
  check(avcodec_send_frame(s.codec, nullptr), "encoding");
  s.drain();
  s.write_held();
  check(av_write_trailer(s.format), "writing the index");
  check(avio_closep(&s.format->pb), "closing the file");
}

}  // namespace davrinex::exporter
