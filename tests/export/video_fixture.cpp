#include "video_fixture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "export/video/source.h"

namespace davrinex::exporter::testing {
namespace {

void ok(int code, const char* what) {
  ASSERT_GE(code, 0) << what << ": " << av_error_text(code);
}

// The pattern's 8-bit value of component c at (x, y) of frame n.
int pattern(int c, int x, int y, int n) {
  if (c == 0) {
    if (x < 64 && y < 4) {
      return (n >> (x / 4)) & 1 ? 180 : 50;
    }
    return 60 + (x + 2 * y + 5 * n) % 100;
  }
  return c == 1 ? 110 + (x / 8 + n) % 30 : 140 - (y / 8 + n) % 30;
}

void fill(AVFrame& frame, int n) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  for (int c = 0; c < 3; ++c) {
    const AVComponentDescriptor& comp = d->comp[c];
    const int sw = c > 0 ? d->log2_chroma_w : 0;
    const int sh = c > 0 ? d->log2_chroma_h : 0;
    const int w = -((-frame.width) >> sw);
    const int h = -((-frame.height) >> sh);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = frame.data[comp.plane] + y * frame.linesize[comp.plane] + comp.offset;
      for (int x = 0; x < w; ++x) {
        const int value = pattern(c, x << sw, y << sh, n) << (comp.depth - 8);
        if (comp.depth > 8) {
          const auto word = static_cast<std::uint16_t>(value << comp.shift);
          std::memcpy(row + x * comp.step, &word, 2);
        } else {
          row[x * comp.step] = static_cast<std::uint8_t>(value);
        }
      }
    }
  }
}

struct Encoding {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
};

void drain(AVFormatContext* format, Encoding& e, AVPacket* packet) {
  while (avcodec_receive_packet(e.codec, packet) == 0) {
    av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
    packet->stream_index = e.stream->index;
    ok(av_interleaved_write_frame(format, packet), "writing");
  }
}

}  // namespace

void make_source_video(const std::filesystem::path& file, const VideoRecipe& recipe) {
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  ok(avformat_alloc_output_context2(&format, nullptr, nullptr, file.c_str()), "container");
  if (!recipe.creation_time.empty()) {
    av_dict_set(&format->metadata, "creation_time", recipe.creation_time.c_str(), 0);
  }
  if (!recipe.quicktime_date.empty()) {
    av_dict_set(&format->metadata, "com.apple.quicktime.creationdate",
                recipe.quicktime_date.c_str(), 0);
  }

  Encoding video;
  if (recipe.video) {
    const AVCodec* vcodec = avcodec_find_encoder_by_name(recipe.encoder.c_str());
    ASSERT_NE(vcodec, nullptr) << recipe.encoder;
    video.codec = avcodec_alloc_context3(vcodec);
    AVCodecContext& v = *video.codec;
    v.width = recipe.width;
    v.height = recipe.height;
    v.pix_fmt = recipe.pixels;
    v.time_base = recipe.time_base;
    v.framerate = recipe.frame_rate;
    v.colorspace = recipe.colorspace;
    v.color_range = recipe.range;
    v.gop_size = 6;
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (recipe.encoder == "libx264") {
      av_opt_set(v.priv_data, "preset", "ultrafast", 0);
      av_opt_set_int(v.priv_data, "qp", recipe.lossless ? 0 : 20, 0);
    }
    ok(avcodec_open2(&v, vcodec, nullptr), "opening the video encoder");
    video.stream = avformat_new_stream(format, nullptr);
    video.stream->time_base = recipe.time_base;
    video.stream->avg_frame_rate = recipe.frame_rate;
    ok(avcodec_parameters_from_context(video.stream->codecpar, &v), "video stream");
    if (recipe.clockwise != 0) {
      auto* matrix = reinterpret_cast<std::int32_t*>(av_stream_new_side_data(
          video.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
      av_display_rotation_set(matrix, recipe.clockwise);  // clockwise here, counter on reading
    }
  }

  Encoding audio;
  if (recipe.audio) {
    const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    audio.codec = avcodec_alloc_context3(acodec);
    AVCodecContext& a = *audio.codec;
    a.sample_fmt = AV_SAMPLE_FMT_FLTP;
    a.sample_rate = 48000;
    av_channel_layout_default(&a.ch_layout, 1);
    a.time_base = {1, 48000};
    a.bit_rate = 64000;
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    ok(avcodec_open2(&a, acodec, nullptr), "opening the audio encoder");
    audio.stream = avformat_new_stream(format, nullptr);
    audio.stream->time_base = a.time_base;
    ok(avcodec_parameters_from_context(audio.stream->codecpar, &a), "audio stream");
    av_dict_set(&audio.stream->metadata, "language", "pol", 0);
  }

  ok(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), "opening the file");
  AVDictionary* options = nullptr;
  if (recipe.fast_start || !recipe.quicktime_date.empty()) {
    // QuickTime's keys are written only when asked for.
    av_dict_set(&options, "movflags",
                recipe.quicktime_date.empty() ? "faststart"
                : recipe.fast_start           ? "+faststart+use_metadata_tags"
                                              : "use_metadata_tags",
                0);
  }
  ok(avformat_write_header(format, &options), "header");
  av_dict_free(&options);

  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::int64_t pts = 0;
  for (int n = 0; n < recipe.frames; ++n) {
    if (!recipe.video) {
      pts += recipe.variable_rate ? 1 + n % 3 : 1;
      continue;
    }
    AVCodecContext& v = *video.codec;
    frame->format = v.pix_fmt;
    frame->width = v.width;
    frame->height = v.height;
    ok(av_frame_get_buffer(frame, 0), "frame");
    fill(*frame, n);
    frame->pts = pts;
    pts += recipe.variable_rate ? 1 + n % 3 : 1;
    ok(avcodec_send_frame(&v, frame), "encoding");
    av_frame_unref(frame);
    drain(format, video, packet);
  }
  if (recipe.video) {
    ok(avcodec_send_frame(video.codec, nullptr), "encoding");
    drain(format, video, packet);
  }

  if (recipe.audio) {
    AVCodecContext& a = *audio.codec;
    const double seconds = static_cast<double>(pts) * av_q2d(recipe.time_base);
    const auto samples = static_cast<std::int64_t>(seconds * a.sample_rate);
    for (std::int64_t at = 0; at < samples; at += a.frame_size) {
      frame->format = a.sample_fmt;
      frame->nb_samples = a.frame_size;
      av_channel_layout_copy(&frame->ch_layout, &a.ch_layout);
      frame->sample_rate = a.sample_rate;
      ok(av_frame_get_buffer(frame, 0), "audio frame");
      auto* out = reinterpret_cast<float*>(frame->data[0]);
      for (int i = 0; i < a.frame_size; ++i) {
        out[i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 *
                                                    static_cast<double>(at + i) / a.sample_rate));
      }
      frame->pts = at;
      ok(avcodec_send_frame(&a, frame), "audio encoding");
      av_frame_unref(frame);
      drain(format, audio, packet);
    }
    ok(avcodec_send_frame(&a, nullptr), "audio encoding");
    drain(format, audio, packet);
  }
  ok(av_write_trailer(format), "trailer");
  avio_closep(&format->pb);
  avformat_free_context(format);
  avcodec_free_context(&video.codec);
  avcodec_free_context(&audio.codec);
  av_packet_free(&packet);
  av_frame_free(&frame);
}

}  // namespace davrinex::exporter::testing

// libx265 keeps a few allocations of its own until the process ends; the
// leak checker of the sanitizer build is told so (elsewhere nothing calls
// this).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265\n";
}
