// Videos written through FFmpeg's libraries and read back through them.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/memory_registry.h"
#include "assets.h"
#include "export/export_run.h"
#include "export/output_plan.h"
#include "export/overlay.h"
#include "export/sampling.h"
#include "export/timeline.h"
#include "presentation/bmp.h"
#include "stick_log/load_log.h"
#include "support/memory_source.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

const Bitmap& picture() {
  static const Bitmap bitmap = read_bmp(assets::transmitter_bmp());
  return bitmap;
}

constexpr std::string_view kLog =
    "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n1;2000;1000;1500;900\r\n"
    "2;1000;2000;1800;1200\r\n3;1500;1500;1500;440\r\n";

struct Decoded {
  std::string pixel_format;
  FrameSize size;
  std::vector<RgbaFrame> frames;  // as RGBA
};

// Every frame of the file's first video stream, through the named decoder
// or FFmpeg's own for the stream.
Decoded decode_video(const fs::path& file, const char* decoder = nullptr) {
  Decoded result;
  AVFormatContext* format = nullptr;
  EXPECT_EQ(avformat_open_input(&format, file.c_str(), nullptr, nullptr), 0);
  if (format == nullptr) {
    return result;
  }
  avformat_find_stream_info(format, nullptr);
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  const AVCodec* codec = decoder != nullptr ? avcodec_find_decoder_by_name(decoder)
                                            : avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, parameters);
  EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  const auto receive = [&] {
    while (avcodec_receive_frame(context, frame) == 0) {
      result.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
      result.size = {frame->width, frame->height};
      scaler = sws_getCachedContext(
          scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
          frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
      RgbaFrame rgba(result.size);
      std::uint8_t* planes[1] = {rgba.data()};
      const int strides[1] = {static_cast<int>(rgba.stride())};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      result.frames.push_back(std::move(rgba));
    }
  };
  while (av_read_frame(format, packet) == 0) {
    if (packet->stream_index == stream) {
      avcodec_send_packet(context, packet);
      receive();
    }
    av_packet_unref(packet);
  }
  avcodec_send_packet(context, nullptr);
  receive();
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return result;
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("davrinex-video-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "log.csv", std::ios::binary) << kLog;
  }
  void TearDown() override { fs::remove_all(dir_); }

  int render(Options options) {
    options.inputs = {(dir_ / "log.csv").string()};
    options.quiet = true;
    std::ostringstream out;
    std::ostringstream err;
    const std::atomic<bool> stop{false};
    RunEnvironment environment{registry_, picture(), stdout, out, err, ProgressMode::quiet, stop};
    const int status = run_export(options, plan_outputs(options), environment);
    EXPECT_EQ(err.str(), "");
    return status;
  }

  // The frames the renderer makes for the log with the default mapping.
  std::vector<RgbaFrame> expected(const Options& options, FrameSize size) {
    LineStore store;
    MemorySource source(kLog);
    const std::size_t records = static_cast<std::size_t>(Load_log(source, store)) - 1;
    ChannelMapping mapping;
    mapping.selector_index = {0, 0, 0, 0};  // no saved mapping: the first column
    const auto decoded = decode_records(store, records, mapping);
    const Timeline timeline = Timeline::uniform(records, options.period_ms);
    const FrameClock clock{0, timeline.end_ms(), options.fps};
    const OverlayRenderer renderer(picture(), options.background, options.scale, size);
    std::vector<RgbaFrame> frames;
    for (std::int64_t k = 0; k < clock.frame_count(); ++k) {
      RgbaFrame frame;
      renderer.render(
          sample_at(decoded, timeline.position_at(clock.frame_ms(k)), options.interpolation),
          frame);
      frames.push_back(std::move(frame));
    }
    return frames;
  }

  fs::path dir_;
  testing::MemoryRegistry registry_;
};

TEST_F(VideoTest, FfV1InMatroskaIsLosslessFrameByFrame) {
  struct Case {
    Background background;
    Interpolation interpolation;
    std::string pixel_format;
  };
  const Case cases[] = {
      {{BackgroundKind::picture, {}}, Interpolation::linear, "bgr0"},
      {{BackgroundKind::transparent, {}}, Interpolation::none, "bgra"},
  };
  for (const Case& c : cases) {
    Options options;
    options.output = (dir_ / "out.mkv").string();
    options.force = true;
    options.fps = 20;
    options.interpolation = c.interpolation;
    options.background = c.background;
    options.jobs = 3;
    ASSERT_EQ(render(options), 0);
    const Decoded decoded = decode_video(options.output);
    EXPECT_EQ(decoded.pixel_format, c.pixel_format);
    const std::vector<RgbaFrame> frames = expected(options, kViewSize);
    ASSERT_EQ(decoded.frames.size(), frames.size());
    ASSERT_EQ(frames.size(), 8u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
      ASSERT_EQ(decoded.frames[k].size(), kViewSize);
      const std::uint8_t* a = decoded.frames[k].data();
      const std::uint8_t* b = frames[k].data();
      for (std::size_t i = 0; i < frames[k].size_bytes(); i += 4) {
        // bgr0 keeps no alpha; what it decodes to says nothing.
        const bool same = a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2] &&
                          (c.pixel_format == "bgr0" || a[i + 3] == b[i + 3]);
        ASSERT_TRUE(same) << c.pixel_format << ", frame " << k << ", byte " << i;
      }
    }
  }
}

TEST_F(VideoTest, EachTypeGetsItsEncoderAndKeepsAlphaWhereAsked) {
  struct Case {
    std::string file;
    Background background;
    std::optional<std::string> codec;
    std::string pixel_format;
    FrameSize size;
    const char* decoder = nullptr;
  };
  const Case cases[] = {
      {"a.mp4", {}, {}, "yuv420p", {638, 210}},  // made even for the halved colour planes
      // ProRes 4444 with alpha, as the ProRes decoder gives it back.
      {"a.mov", {BackgroundKind::transparent, {}}, {}, "yuva444p12le", {637, 210}},
      {"b.mov", {}, std::string("png"), "rgb24", {637, 210}},
      {"c.mov", {BackgroundKind::transparent, {}}, std::string("png"), "rgba", {637, 210}},
      {"a.webm", {BackgroundKind::colour, {0, 255, 0}}, {}, "yuv420p", {638, 210}},
      // VP9's alpha travels beside the picture; libvpx's decoder joins them.
      {"b.webm", {BackgroundKind::transparent, {}}, {}, "yuva420p", {638, 210}, "libvpx-vp9"},
  };
  for (const Case& c : cases) {
    Options options;
    options.output = (dir_ / c.file).string();
    options.fps = 5;
    options.background = c.background;
    options.codec = c.codec;
    options.jobs = 2;
    ASSERT_EQ(render(options), 0) << c.file;
    const Decoded decoded = decode_video(options.output, c.decoder);
    EXPECT_EQ(decoded.pixel_format, c.pixel_format) << c.file;
    EXPECT_EQ(decoded.size, c.size) << c.file;
    EXPECT_EQ(decoded.frames.size(), 2u) << c.file;
    EXPECT_FALSE(fs::exists(dir_ / ("." + c.file + ".part"))) << c.file;
  }
}

}  // namespace
}  // namespace davrinex::exporter
