// Draws docs/export-onto.png: a three-second 1280 x 720 "flight" (sky,
// clouds and a ground that banks and pitches) is made with FFmpeg's
// libraries, the radio example is composited onto it by the real
// davrinex-export --onto, and the frame at 1.5 s is decoded to a PNG.
// Options after the file name go to davrinex-export as well (another look
// or moment: docs/export-onto-sticks.png is drawn with --style sticks).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib_draw/png.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFps = 30;

void check(int code, const char* what) {
  if (code < 0) {
    throw std::runtime_error(what);
  }
}

// The view from the aircraft at time t: sky above a banked horizon,
// ground below with fields, a few clouds.
void paint(std::vector<std::uint8_t>& rgb, double t) {
  const double bank = 0.25 * std::sin(t * 1.3);
  const double pitch = 60 * std::sin(t * 0.9);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - kWidth / 2.0;
      const double dy = y - kHeight / 2.0 - pitch;
      const double up = -dx * std::sin(bank) - dy * std::cos(bank);  // above the horizon
      const double along = dx * std::cos(bank) - dy * std::sin(bank);
      std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
      if (up > 0) {
        const double h = std::min(up / 400, 1.0);
        double r = 150 - 90 * h;
        double g = 190 - 70 * h;
        double b = 235 - 20 * h;
        const double cloud = std::sin((along + t * 80) / 90) * std::sin(up / 35) - 0.55;
        if (cloud > 0) {
          const double c = std::min(cloud * 3, 1.0);
          r += (245 - r) * c;
          g += (245 - g) * c;
          b += (250 - b) * c;
        }
        p[0] = static_cast<std::uint8_t>(r);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(b);
      } else {
        const double depth = 4000 / (-up + 8);
        const double u = along * depth / 300 + t * 40;
        const double v = depth + t * 120;
        const bool field =
            (static_cast<int>(std::floor(u / 40)) + static_cast<int>(std::floor(v / 40))) % 2 == 0;
        const double fade = std::min(-up / 300, 1.0);
        p[0] = static_cast<std::uint8_t>((field ? 90 : 120) * fade + 150 * (1 - fade));
        p[1] = static_cast<std::uint8_t>((field ? 130 : 110) * fade + 170 * (1 - fade));
        p[2] = static_cast<std::uint8_t>((field ? 60 : 70) * fade + 180 * (1 - fade));
      }
    }
  }
}

void make_flight(const fs::path& file) {
  AVFormatContext* format = nullptr;
  check(avformat_alloc_output_context2(&format, nullptr, nullptr, file.c_str()), "container");
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = kWidth;
  c->height = kHeight;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = {1, kFps};
  c->framerate = {kFps, 1};
  c->colorspace = AVCOL_SPC_BT709;
  c->color_range = AVCOL_RANGE_MPEG;
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set_int(c->priv_data, "crf", 14, 0);
  check(avcodec_open2(c, codec, nullptr), "opening libx264");
  AVStream* stream = avformat_new_stream(format, nullptr);
  stream->time_base = c->time_base;
  check(avcodec_parameters_from_context(stream->codecpar, c), "stream");
  check(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), "opening the file");
  check(avformat_write_header(format, nullptr), "header");
  SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGB24, kWidth, kHeight,
                                   AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  sws_setColorspaceDetails(sws, sws_getCoefficients(SWS_CS_ITU709), 0,
                           sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  const auto drain = [&] {
    while (avcodec_receive_packet(c, packet) == 0) {
      av_packet_rescale_ts(packet, c->time_base, stream->time_base);
      check(av_interleaved_write_frame(format, packet), "writing");
    }
  };
  for (int n = 0; n < 3 * kFps; ++n) {
    paint(rgb, static_cast<double>(n) / kFps);
    frame->format = c->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    check(av_frame_get_buffer(frame, 0), "frame");
    const std::uint8_t* in[1] = {rgb.data()};
    const int stride[1] = {kWidth * 3};
    sws_scale(sws, in, stride, 0, kHeight, frame->data, frame->linesize);
    frame->pts = n;
    check(avcodec_send_frame(c, frame), "encoding");
    av_frame_unref(frame);
    drain();
  }
  check(avcodec_send_frame(c, nullptr), "encoding");
  drain();
  check(av_write_trailer(format), "trailer");
  avio_closep(&format->pb);
  avformat_free_context(format);
  avcodec_free_context(&c);
  av_frame_free(&frame);
  av_packet_free(&packet);
  sws_freeContext(sws);
}

// The frame at `seconds` as RGB.
std::vector<std::uint8_t> frame_at(const fs::path& file, double seconds) {
  AVFormatContext* format = nullptr;
  check(avformat_open_input(&format, file.c_str(), nullptr, nullptr), "opening the result");
  check(avformat_find_stream_info(format, nullptr), "reading the result");
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(c, stream->codecpar);
  check(avcodec_open2(c, codec, nullptr), "opening the decoder");
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::uint8_t> rgb;
  while (rgb.empty() && av_read_frame(format, packet) == 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(c, packet);
      while (rgb.empty() && avcodec_receive_frame(c, frame) == 0) {
        if (static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base) + 1e-6 <
            seconds) {
          continue;
        }
        rgb.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
        SwsContext* sws = sws_getContext(kWidth, kHeight, static_cast<AVPixelFormat>(frame->format),
                                         kWidth, kHeight, AV_PIX_FMT_RGB24,
                                         SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND,
                                         nullptr, nullptr, nullptr);
        sws_setColorspaceDetails(sws, sws_getCoefficients(SWS_CS_ITU709), 0,
                                 sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16);
        std::uint8_t* out[1] = {rgb.data()};
        const int stride[1] = {kWidth * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, kHeight, out, stride);
        sws_freeContext(sws);
      }
    }
    av_packet_unref(packet);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&c);
  avformat_close_input(&format);
  if (rgb.empty()) {
    throw std::runtime_error("no frame at that time");
  }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_onto OUTPUT.png [DAVRINEX-EXPORT OPTION ...]\n");
    return 1;
  }
  av_log_set_level(AV_LOG_ERROR);
  try {
    const fs::path work = fs::temp_directory_path() / "davrinex-render-onto";
    fs::create_directories(work / "config");
    make_flight(work / "dvr.mp4");
    // The radio example 61 s in (or at the --offset given), 60% of the width, over the
    // flight, with the radio's default channels (the settings here hold no mapping).
    // The window's look unless another is asked for: --onto's own default
    // is the sticks style.
    std::string look;
    bool offset = false;
    bool style = false;
    for (int i = 2; i < argc; ++i) {
      look += " '" + std::string(argv[i]) + "'";
      offset = offset || std::string(argv[i]) == "--offset";
      style = style || std::string(argv[i]) == "--style";
    }
    if (!style) {
      look += " --style window";
    }
    const std::string command =
        "XDG_CONFIG_HOME='" + (work / "config").string() + "' '" + DAVRINEX_EXPORT_EXE +
        "' '" DAVRINEX_EXAMPLES_DIR
        "/flight-radio.csv' --period auto --timing log --quiet --onto '" +
        (work / "dvr.mp4").string() + "' -o '" + (work / "dvr-sticks.mp4").string() +
        "' --force --size 60% --margin 16" + (offset ? "" : " --offset 61") + look;
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("davrinex-export failed: " + command);
    }
    const std::vector<std::uint8_t> rgb = frame_at(work / "dvr-sticks.mp4", 1.5);
    davrinex::draw::write_file(argv[1], davrinex::draw::encode_png(kWidth, kHeight, 3, rgb));
    fs::remove_all(work);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "render_onto: %s\n", error.what());
    return 1;
  }
  return 0;
}
