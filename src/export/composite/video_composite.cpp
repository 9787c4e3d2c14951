/*
 * Decodes a video, draws an overlay into its frames and re-encodes it beside copies of the other
 * streams. composite_video drives the loop: a frame goes through Writer::prepare, compose and
 * Writer::encode, a packet of another stream through Writer::copy. The first call of prepare opens
 * the encoder, adds the streams and writes the header, and copied packets queue until then. At the
 * end of the source, finish() flushes the encoder and writes the trailer; a stopped run skips
 * this.
 */
#include "export/composite/video_composite.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "export/composite/compose.h"

namespace davrinex::exporter {
namespace {

// FFmpeg reports errors as negative codes; zero and positive results pass.
void check(int code, const std::string& what) {
  if (code < 0) {
    throw CompositeOutputError(what + ": " + av_error_text(code));
  }
}

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

FramePtr new_frame() {
  FramePtr frame(av_frame_alloc());
  if (!frame) {
    throw CompositeOutputError("frame: out of memory");
  }
  return frame;
}
PacketPtr new_packet() {
  PacketPtr packet(av_packet_alloc());
  if (!packet) {
    throw CompositeOutputError("packet: out of memory");
  }
  return packet;
}

// True for 4:2:0 and 4:2:2 alike, false for 4:4:4 and for a format FFmpeg does not describe.
bool subsampled(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d != nullptr && (d->log2_chroma_w != 0 || d->log2_chroma_h != 0);
}

// The encoder's pixel format for frames of `source`: the same where the
// encoder takes it and compose() draws into it, else the nearest that it
// takes at this size (4:2:0 needs even sizes).
AVPixelFormat encoder_format(const AVCodec& encoder, AVPixelFormat source, FrameSize size) {
  // One odd side is enough to rule out every subsampled format, so a picture 1921 pixels wide
  // needs a format with full chroma.
  const bool odd = size.width % 2 != 0 || size.height % 2 != 0;
  std::vector<AVPixelFormat> usable;
  for (const AVPixelFormat* f = encoder.pix_fmts; f != nullptr && *f != AV_PIX_FMT_NONE; ++f) {
    if (can_compose(*f) && !(odd && subsampled(*f))) {
      usable.push_back(*f);
    }
  }
  for (const AVPixelFormat f : usable) {
    if (f == source) {
      return f;
    }
  }
  if (usable.empty()) {
    throw CompositeOutputError(std::string(encoder.name) + " takes no pixel format to draw into");
  }
  // The search below reads the list up to this end mark. It comes after the empty check, which it
  // would otherwise defeat.
  usable.push_back(AV_PIX_FMT_NONE);
  int loss = 0;
  return avcodec_find_best_pix_fmt_of_list(usable.data(), source, 0, &loss);
}

// Matrices other than BT.709 and BT.2020 fall back to BT.601. RGB would too, so make_converter
// passes the output's matrix in its place.
int sws_coefficients(ColourMatrix matrix) {
  switch (matrix) {
    case ColourMatrix::bt709:
      return SWS_CS_ITU709;
    case ColourMatrix::bt2020:
      return SWS_CS_BT2020;
    default:
      return SWS_CS_ITU601;
  }
}

// The tag of the video stream in the container `format` (a muxer's name):
// HEVC in an MP4 or QuickTime file as hvc1, the parameter sets in the
// stream's header, as cameras write it; FFmpeg's own choice, hev1, is
// refused by Apple's players. 0 leaves the tag to the muxer.
unsigned video_tag(AVCodecID codec, const std::string& format) {
  const bool apple_readable = format == "mp4" || format == "mov" || format == "ipod";
  return codec == AV_CODEC_ID_HEVC && apple_readable ? MKTAG('h', 'v', 'c', '1') : 0;
}

// The output file: the encoder of the video and the container with the
// source's other streams. Opened at the first frame, when the decoder has
// told everything about the frames; packets copied before then wait.
class Writer {
 public:
  Writer(const VideoSource& source, const CompositeTarget& target)
      : source_(source), target_(target) {
    // This only picks the muxer from the final name; no file is opened before write_header, which
    // uses the temporary path.
    check(avformat_alloc_output_context2(&format_, nullptr, nullptr, target.file_name.c_str()),
          "container");
    const AVFormatContext& in = source.container();
    av_dict_copy(&format_->metadata, in.metadata, 0);
    // Setting a null value deletes the entry: the copied one names the software that wrote the
    // source.
    av_dict_set(&format_->metadata, "encoder", nullptr, 0);
    // An entry goes through two stages: here -1 means dropped and 0 merely kept, and add_streams
    // later replaces the 0 with the real output index. The main video stays at -1, since its
    // packets come from the encoder.
    map_.assign(in.nb_streams, -1);
    for (unsigned i = 0; i < in.nb_streams; ++i) {
      const AVStream& stream = *in.streams[i];
      const AVMediaType type = stream.codecpar->codec_type;
      if (static_cast<int>(i) == source.video().index) {
        continue;
      }
      if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE &&
          type != AVMEDIA_TYPE_DATA && type != AVMEDIA_TYPE_VIDEO &&
          type != AVMEDIA_TYPE_ATTACHMENT) {
        continue;
      }
      // Only a plain 0, meaning the container cannot hold the codec, drops the stream. A negative
      // answer means the muxer does not know, and the stream is kept.
      if (stream.codecpar->codec_id == AV_CODEC_ID_NONE ||
          avformat_query_codec(format_->oformat, stream.codecpar->codec_id, FF_COMPLIANCE_NORMAL) ==
              0) {
        notes_.push_back("stream " + std::to_string(i) + " (" +
                         avcodec_get_name(stream.codecpar->codec_id) +
                         ") not kept: " + format_->oformat->name + " cannot hold it");
        continue;
      }
      map_[i] = 0;  // numbered once the video's place is known
    }
  }

  // avformat_free_context does not close the file, so that comes first. After finish() the pointer
  // is already null and nothing is closed twice; after a stop or an exception the file is closed
  // here without a trailer.
  ~Writer() {
    if (format_ != nullptr) {
      if (format_->pb != nullptr) {
        avio_closep(&format_->pb);
      }
      avformat_free_context(format_);
    }
    avcodec_free_context(&encoder_);
    sws_freeContext(scaler_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  const std::vector<std::string>& notes() const { return notes_; }

  // The frame to draw into and encode: the decoded one (a private copy of
  // its pictures if the decoder still holds them and `drawing`), or its
  // conversion to the encoder's pixel format.
  AVFrame& prepare(AVFrame& decoded, bool drawing) {
    if (encoder_ == nullptr) {
      open(decoded);
    }
    // No scaler means the encoder takes the decoded format as it is.
    if (scaler_ == nullptr) {
      // The decoder may still predict later frames from this picture, so drawing into shared
      // buffers would spread the overlay into them. Frames without an overlay are only read and
      // need no copy.
      if (drawing) {
        check(av_frame_make_writable(&decoded), "frame");
      }
      return decoded;
    }
    // The encoder may still hold a reference to the picture converted last time; this gives new
    // buffers in that case instead of overwriting a queued frame.
    check(av_frame_make_writable(converted_.get()), "frame");
    sws_scale(scaler_, decoded.data, decoded.linesize, 0, decoded.height, converted_->data,
              converted_->linesize);
    // Copying the properties brings over the time stamp, but also the source's matrix and range,
    // which are wrong after a conversion from RGB. The converted frame's own values are kept and
    // put back.
    const int format = converted_->format;
    const AVColorSpace space = converted_->colorspace;
    const AVColorRange range = converted_->color_range;
    check(av_frame_copy_props(converted_.get(), &decoded), "frame");
    converted_->format = format;
    converted_->colorspace = space;
    converted_->color_range = range;
    return *converted_;
  }

  void encode(AVFrame& frame) {
    // The encoder chooses its own frame types, as a plain re-encode does.
    frame.pict_type = AV_PICTURE_TYPE_NONE;
    // The encoder may take several frames before it gives a packet, so drain() collects whatever
    // is ready, possibly nothing.
    check(avcodec_send_frame(encoder_, &frame), "encoding");
    drain();
  }

  void copy(AVPacket& packet) {
    const int to = map_[static_cast<std::size_t>(packet.stream_index)];
    if (to < 0) {
      return;
    }
    if (!header_written_) {
      // The caller unreferences its packet right after this call, so a waiting packet needs a
      // reference of its own.
      PacketPtr held(av_packet_clone(&packet));
      if (!held) {
        throw CompositeOutputError("packet: out of memory");
      }
      waiting_.push_back(std::move(held));
      return;
    }
    write_copied(packet);
  }

  void finish() {
    // The encoder is opened by the first frame, so none here means that no frame was decoded.
    if (encoder_ == nullptr) {
      throw VideoInputError("holds no frame of video");
    }
    // A null frame tells the encoder that the input is over; drain() then fetches the packets it
    // held back, which must be written before the trailer.
    check(avcodec_send_frame(encoder_, nullptr), "encoding");
    drain();
    check(av_write_trailer(format_), "writing the index");
    // Closing writes out what is still buffered, so a full disk may show only here and the result
    // is checked.
    check(avio_closep(&format_->pb), "closing the file");
  }

 private:
  // The encoder and the output, at the first decoded frame: only then are
  // the frame's pixel format and colour known.
  void open(const AVFrame& first) {
    // The order matters: the converter may correct the colour in the encoder's context, and that
    // and the options must be set before avcodec_open2. The streams come after it, because the
    // codec parameters they copy are complete only once the encoder is open.
    const Reencoder choice = reencoder_for(source_.video().codec);
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder.c_str());
    if (codec == nullptr) {
      throw CompositeOutputError("no encoder " + choice.encoder + " in this FFmpeg");
    }
    const auto source_format = static_cast<AVPixelFormat>(first.format);
    const AVPixelFormat pixels =
        encoder_format(*codec, source_format, FrameSize{first.width, first.height});
    make_encoder(*codec, first, pixels);
    if (pixels != source_format) {
      make_converter(first, source_format, pixels);
    }
    set_quality(choice);
    check(avcodec_open2(encoder_, codec, nullptr), "opening " + choice.encoder);
    add_streams();
    write_header();
  }

  // The encoder's context: the source's size, time base, rate and colour.
  void make_encoder(const AVCodec& codec, const AVFrame& first, AVPixelFormat pixels) {
    encoder_ = avcodec_alloc_context3(&codec);
    if (encoder_ == nullptr) {
      throw CompositeOutputError("encoder: out of memory");
    }
    const VideoStreamInfo& video = source_.video();
    AVCodecContext& c = *encoder_;
    c.width = first.width;
    c.height = first.height;
    c.pix_fmt = pixels;
    c.sample_aspect_ratio = first.sample_aspect_ratio;
    // With the source stream's time base, the decoded time stamps can go to the encoder unchanged,
    // uneven frame spacing included.
    c.time_base = video.time_base;
    c.framerate = video.frame_rate;
    c.color_primaries = first.color_primaries;
    c.color_trc = first.color_trc;
    c.colorspace = first.colorspace;
    c.color_range = first.color_range;
    c.chroma_sample_location = source_.decoder().chroma_sample_location;
    // Zero lets the encoder choose its number of threads.
    c.thread_count = 0;
  }

  // Frames of a format the encoder does not take are converted by
  // libswscale, in the source's own matrix and range (RGB sources become
  // limited-range Y'CbCr of their size's matrix); the encoder is told the
  // colour they come out in.
  void make_converter(const AVFrame& first, AVPixelFormat source_format, AVPixelFormat pixels) {
    AVCodecContext& c = *encoder_;
    const VideoColour in = video_colour(first);
    VideoColour out = in;
    // A frame without pictures, filled in only to ask video_colour what it makes of such a
    // description.
    AVFrame probe{};
    probe.format = pixels;
    probe.width = first.width;
    probe.height = first.height;
    probe.colorspace = first.colorspace;
    probe.color_range = first.color_range;
    if (in.matrix == ColourMatrix::rgb) {
      // With the matrix unspecified, video_colour has to choose one for a picture of this size and
      // format, and the encoder is given the matching tag.
      probe.colorspace = AVCOL_SPC_UNSPECIFIED;
      probe.color_range = AVCOL_RANGE_MPEG;
      out = video_colour(probe);
      c.colorspace = out.matrix == ColourMatrix::bt709 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
      c.color_range = AVCOL_RANGE_MPEG;
    } else if (c.color_range == AVCOL_RANGE_UNSPECIFIED) {
      // The source did not state its range, so the one that video_colour assumed is written down
      // for the encoder.
      c.color_range = in.full_range ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    }
    scaler_ = sws_getContext(first.width, first.height, source_format, first.width, first.height,
                             pixels, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                             nullptr, nullptr);
    if (scaler_ == nullptr) {
      throw CompositeOutputError(std::string("no conversion from ") +
                                 av_get_pix_fmt_name(source_format) + " to " +
                                 av_get_pix_fmt_name(pixels));
    }
    // RGB input has no Y'CbCr matrix of its own, so the output's is used on both sides.
    const int* in_coefficients = sws_getCoefficients(
        sws_coefficients(in.matrix == ColourMatrix::rgb ? out.matrix : in.matrix));
    const int* out_coefficients = sws_getCoefficients(sws_coefficients(out.matrix));
    // The last three values are brightness, contrast and saturation. The latter two are 16.16
    // fixed point, so 1 << 16 is 1.0 and leaves the picture as it is.
    sws_setColorspaceDetails(scaler_, in_coefficients, in.full_range ? 1 : 0, out_coefficients,
                             out.full_range ? 1 : 0, 0, 1 << 16, 1 << 16);
    // One frame is reused for all conversions; prepare() makes it writable before each.
    converted_ = new_frame();
    converted_->format = pixels;
    converted_->width = first.width;
    converted_->height = first.height;
    converted_->colorspace = c.colorspace;
    converted_->color_range = c.color_range;
    check(av_frame_get_buffer(converted_.get(), 0), "frame");
  }

  // The container's header flag, the preset and the quality.
  void set_quality(const Reencoder& choice) {
    AVCodecContext& c = *encoder_;
    // Containers such as MP4 keep the codec's parameter sets in their header, and the encoder must
    // know this before it is opened.
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // An unknown preset is refused here, by name, before the output file is opened.
    const std::string preset = target_.preset.value_or(choice.preset);
    if (av_opt_set(c.priv_data, "preset", preset.c_str(), 0) < 0) {
      throw CompositeOutputError(choice.encoder + " has no preset \"" + preset + "\"");
    }
    if (av_opt_set_double(c.priv_data, "crf", target_.crf, 0) < 0) {
      throw CompositeOutputError(choice.encoder + " takes no --crf");
    }
    if (choice.encoder == "libx265") {
      av_opt_set(c.priv_data, "x265-params", "log-level=error", 0);
    }
  }

  // The streams in the source's order, the video where it was: the video
  // from the encoder, every other kept stream copied with its metadata and
  // side data.
  void add_streams() {
    const VideoStreamInfo& video = source_.video();
    const AVFormatContext& in = source_.container();
    // Dropped streams leave no gap in the numbering: with video, an unsupported stream and audio
    // as sources 0, 1 and 2, the outputs are 0 for the video and 1 for the audio, and map_ ends as
    // -1, -1, 1.
    int next = 0;
    for (unsigned i = 0; i < in.nb_streams; ++i) {
      const AVStream& from = *in.streams[i];
      const bool is_video = static_cast<int>(i) == video.index;
      if (!is_video && map_[i] < 0) {
        continue;
      }
      AVStream* to = avformat_new_stream(format_, nullptr);
      if (to == nullptr) {
        throw CompositeOutputError("container: out of memory");
      }
      if (is_video) {
        check(avcodec_parameters_from_context(to->codecpar, encoder_), "stream");
        to->codecpar->codec_tag = video_tag(encoder_->codec_id, format_->oformat->name);
        // Only a proposal: the muxer may choose another time base when it writes the header, which
        // is why packets are rescaled before writing.
        to->time_base = encoder_->time_base;
        to->avg_frame_rate = from.avg_frame_rate;
        to->r_frame_rate = from.r_frame_rate;
        to->sample_aspect_ratio = encoder_->sample_aspect_ratio;
        video_out_ = next;
      } else {
        check(avcodec_parameters_copy(to->codecpar, from.codecpar), "stream");
        // The source container's tag may not be valid in this one; 0 lets the muxer choose.
        to->codecpar->codec_tag = 0;
        to->time_base = from.time_base;
        to->avg_frame_rate = from.avg_frame_rate;
        to->r_frame_rate = from.r_frame_rate;
        map_[i] = next;
      }
      to->disposition = from.disposition;
      av_dict_copy(&to->metadata, from.metadata, 0);
      if (is_video) {
        // These entries describe the source's encoder and handler, not the stream written here.
        av_dict_set(&to->metadata, "encoder", nullptr, 0);
        av_dict_set(&to->metadata, "handler_name", nullptr, 0);
      }
      copy_side_data(from, *to, is_video);
      ++next;
    }
  }

  // The stream's side data (its display matrix among them), but the video
  // encoder's own.
  static void copy_side_data(const AVStream& from, AVStream& to, bool is_video) {
    for (int s = 0; s < from.nb_side_data; ++s) {
      const AVPacketSideData& side = from.side_data[s];
      if (is_video && side.type == AV_PKT_DATA_CPB_PROPERTIES) {
        continue;  // the encoder's own
      }
      // The new block belongs to the output stream, so the bytes are copied and do not depend on
      // the source staying open.
      std::uint8_t* data = av_stream_new_side_data(&to, side.type, side.size);
      if (data == nullptr) {
        throw CompositeOutputError("stream: out of memory");
      }
      std::memcpy(data, side.data, side.size);
    }
  }

  // The file and its header, then the packets that came before it.
  void write_header() {
    check(avio_open(&format_->pb, target_.path.c_str(), AVIO_FLAG_WRITE), "opening the file");
    check(avformat_write_header(format_, nullptr), "writing the header");
    header_written_ = true;
    packet_ = new_packet();
    // The output time bases are final only after the header, so the waiting packets are rescaled
    // now, in the order they arrived.
    for (PacketPtr& held : waiting_) {
      write_copied(*held);
    }
    waiting_.clear();
  }

  // Expects a packet of a kept stream, which copy() has checked, and changes it in place. As an
  // example of the rescaling, a time stamp of 48000 in units of 1/48000 becomes 1000 in units of
  // 1/1000.
  void write_copied(AVPacket& packet) {
    const int from = packet.stream_index;
    const int to = map_[static_cast<std::size_t>(from)];
    av_packet_rescale_ts(&packet, source_.container().streams[from]->time_base,
                         format_->streams[to]->time_base);
    packet.stream_index = to;
    // The byte position in the source file means nothing in the output.
    packet.pos = -1;
    check(av_interleaved_write_frame(format_, &packet), "writing");
  }

  void drain() {
    for (;;) {
      const int status = avcodec_receive_packet(encoder_, packet_.get());
      // EAGAIN means that the encoder wants more input, EOF that it has been flushed; both end the
      // loop without an error.
      if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) {
        return;
      }
      check(status, "encoding");
      av_packet_rescale_ts(packet_.get(), encoder_->time_base,
                           format_->streams[video_out_]->time_base);
      packet_->stream_index = video_out_;
      check(av_interleaved_write_frame(format_, packet_.get()), "writing");
    }
  }

  // Both are references, so the source and the target must outlive the Writer.
  const VideoSource& source_;
  const CompositeTarget& target_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  SwsContext* scaler_ = nullptr;
  FramePtr converted_;
  PacketPtr packet_;
  std::vector<int> map_;  // source stream -> output stream, -1 for none
  int video_out_ = 0;
  bool header_written_ = false;
  std::deque<PacketPtr> waiting_;
  std::vector<std::string> notes_;
};

}  // namespace

// Only HEVC with libx265 present stays in its family; H.264 and all other codecs go to libx264.
Reencoder reencoder_for(AVCodecID source, bool have_libx265) {
  if (source == AV_CODEC_ID_HEVC && have_libx265) {
    return {"libx265", "fast"};
  }
  return {"libx264", "fast"};
}

Reencoder reencoder_for(AVCodecID source) {
  return reencoder_for(source, avcodec_find_encoder_by_name("libx265") != nullptr);
}

// The container's own count wins; otherwise duration times rate, so 10.01 s at 30000/1001 gives
// 300. Zero means unknown.
std::int64_t expected_frames(const VideoStreamInfo& video) {
  if (video.frames > 0) {
    return video.frames;
  }
  if (video.duration_s > 0 && video.frame_rate.num > 0) {
    return static_cast<std::int64_t>(std::llround(video.duration_s * av_q2d(video.frame_rate)));
  }
  return 0;
}

CompositeResult composite_video(VideoSource& source, const CompositeTarget& target,
                                const OverlayAt& overlay_at, const std::atomic<bool>& stop,
                                const std::function<void(std::int64_t)>& done) {
  // This level holds for the whole process, not just for this run.
  av_log_set_level(AV_LOG_ERROR);
  CompositeResult result;
  Writer writer(source, target);
  const FramePtr frame = new_frame();
  const PacketPtr packet = new_packet();
  const VideoStreamInfo& video = source.video();
  std::optional<std::int64_t> first_pts;
  for (;;) {
    // Checked before each item, copied packets included. Returning here leaves out finish(), so
    // the caller must not use the file.
    if (stop.load()) {
      result.end = PipelineEnd::stopped;
      result.notes = writer.notes();
      return result;
    }
    const VideoSource::Item item = source.next(*frame, *packet);
    if (item == VideoSource::Item::end) {
      break;
    }
    if (item == VideoSource::Item::packet) {
      writer.copy(*packet);
      av_packet_unref(packet.get());
      continue;
    }
    // Time stamps need not start at zero. In units of 1/30000, a first one of 1001 and a later one
    // of 3003 put the later frame at 2002/30000, about 0.067 s.
    if (!first_pts) {
      first_pts = frame->pts;
    }
    const double seconds = static_cast<double>(frame->pts - *first_pts) * av_q2d(video.time_base);
    const std::optional<PlacedOverlay> overlay = overlay_at(seconds);
    // A missing image or zero opacity counts as no overlay: the frame is still re-encoded, but
    // nothing is drawn.
    const bool drawing = overlay && overlay->image != nullptr && overlay->opacity > 0;
    // The frame returned may be the converted one, so drawing, its colour description and the
    // encoding all use out, not the decoded frame.
    AVFrame& out = writer.prepare(*frame, drawing);
    if (drawing) {
      if (overlay->cover != nullptr) {
        compose(out, *overlay->image, *overlay->cover, overlay->corner, overlay->opacity,
                video_colour(out));
      } else {
        compose(out, *overlay->image, overlay->corner, overlay->opacity, video_colour(out));
      }
    }
    writer.encode(out);
    av_frame_unref(frame.get());
    // Counts frames handed to the encoder, which may still hold some of them.
    ++result.frames;
    done(result.frames);
  }
  writer.finish();
  result.notes = writer.notes();
  return result;
}

}  // namespace davrinex::exporter
