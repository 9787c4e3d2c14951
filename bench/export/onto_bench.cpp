// davrinex-export --onto against a plain re-encode of the same video by
// the ffmpeg program at the same encoder, preset and quality, and against
// the route through FFmpeg's overlay filter (our raw frames piped in, or
// our transparent WebM), all in turns in one run. The benchmark makes its
// own source: a 1920 x 1080, 60 fps H.264 video with AAC audio, with a
// moving pattern and sensor-like noise so that it costs what a DVR's
// recording costs to encode. Run by hand:
//   build/test/bench/export/onto_bench [SECONDS [PAIRS [PRESET [CRF [ROUTES]]]]]
// (default 180 s, 3 pairs, fast, 18, routes "of": o ours, f the overlay
// filter fed raw frames, w the overlay filter fed a WebM made first).
// PAIRS 0 only makes the source. Prints each run's wall time and peak memory, the medians and the
// ratios.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void check(int code, const char* what) {
  if (code < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    std::fprintf(stderr, "%s: %s\n", what, text);
    std::exit(1);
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
    check(av_interleaved_write_frame(format, packet), "writing");
  }
}

// The source: a drifting gradient, eight moving boxes and noise on luma;
// slowly changing chroma; a tone with a little noise in stereo.
void make_source(const fs::path& file, int seconds) {
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;
  constexpr int kFps = 60;
  AVFormatContext* format = nullptr;
  check(avformat_alloc_output_context2(&format, nullptr, nullptr, file.c_str()), "container");
  Encoding video;
  const AVCodec* vcodec = avcodec_find_encoder_by_name("libx264");
  video.codec = avcodec_alloc_context3(vcodec);
  AVCodecContext& v = *video.codec;
  v.width = kWidth;
  v.height = kHeight;
  v.pix_fmt = AV_PIX_FMT_YUV420P;
  v.time_base = {1, kFps};
  v.framerate = {kFps, 1};
  v.gop_size = kFps * 2;
  v.colorspace = AVCOL_SPC_BT709;
  v.color_range = AVCOL_RANGE_MPEG;
  v.thread_count = 0;
  v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(v.priv_data, "preset", "veryfast", 0);
  av_opt_set_int(v.priv_data, "crf", 20, 0);
  check(avcodec_open2(&v, vcodec, nullptr), "opening libx264");
  video.stream = avformat_new_stream(format, nullptr);
  video.stream->time_base = v.time_base;
  video.stream->avg_frame_rate = v.framerate;
  check(avcodec_parameters_from_context(video.stream->codecpar, &v), "video stream");

  Encoding audio;
  const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  audio.codec = avcodec_alloc_context3(acodec);
  AVCodecContext& a = *audio.codec;
  a.sample_fmt = AV_SAMPLE_FMT_FLTP;
  a.sample_rate = 48000;
  av_channel_layout_default(&a.ch_layout, 2);
  a.time_base = {1, 48000};
  a.bit_rate = 128000;
  a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(&a, acodec, nullptr), "opening aac");
  audio.stream = avformat_new_stream(format, nullptr);
  audio.stream->time_base = a.time_base;
  check(avcodec_parameters_from_context(audio.stream->codecpar, &a), "audio stream");
  av_dict_set(&format->metadata, "creation_time", "2026-05-01T10:00:00.000000Z", 0);

  check(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), "opening the source");
  check(avformat_write_header(format, nullptr), "header");
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::uint32_t noise = 12345;
  // Sensor-like grain, -2..2, read at a different place each row and frame.
  std::vector<std::int8_t> texture(0x10000 + kWidth);
  for (std::int8_t& g : texture) {
    noise = noise * 1664525u + 1013904223u;
    g = static_cast<std::int8_t>(static_cast<int>(noise >> 29) % 5 - 2);
  }
  std::int64_t audio_at = 0;
  const int frames = seconds * kFps;
  for (int n = 0; n < frames; ++n) {
    frame->format = v.pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    check(av_frame_get_buffer(frame, 0), "frame");
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = frame->data[0] + y * frame->linesize[0];
      const std::int8_t* grain = texture.data() + ((y * 1931 + n * 7777) & 0xffff);
      for (int x = 0; x < kWidth; ++x) {
        row[x] = static_cast<std::uint8_t>(40 + ((x + 3 * n) / 8 + (y + n) / 6) % 150 + grain[x]);
      }
      for (int b = 0; b < 8; ++b) {
        const int bx = (200 * b + 7 * n * (b + 1)) % (kWidth - 160);
        const int by = (120 * b + 3 * n * (b + 2)) % (kHeight - 120);
        if (y >= by && y < by + 120) {
          for (int x = bx; x < bx + 160; ++x) {
            row[x] = static_cast<std::uint8_t>(30 + 25 * b + grain[x]);
          }
        }
      }
    }
    for (int p = 1; p < 3; ++p) {
      for (int y = 0; y < kHeight / 2; ++y) {
        std::uint8_t* row = frame->data[p] + y * frame->linesize[p];
        for (int x = 0; x < kWidth / 2; ++x) {
          row[x] = static_cast<std::uint8_t>(p == 1 ? 110 + (x / 40 + n / 10) % 36
                                                    : 146 - (y / 30 + n / 12) % 36);
        }
      }
    }
    frame->pts = n;
    check(avcodec_send_frame(&v, frame), "encoding");
    av_frame_unref(frame);
    drain(format, video, packet);
    // Audio up to this frame's end.
    const std::int64_t audio_until = static_cast<std::int64_t>(n + 1) * a.sample_rate / kFps;
    while (audio_at + a.frame_size <= audio_until) {
      frame->format = a.sample_fmt;
      frame->nb_samples = a.frame_size;
      av_channel_layout_copy(&frame->ch_layout, &a.ch_layout);
      frame->sample_rate = a.sample_rate;
      check(av_frame_get_buffer(frame, 0), "audio frame");
      for (int ch = 0; ch < 2; ++ch) {
        auto* out = reinterpret_cast<float*>(frame->data[ch]);
        for (int i = 0; i < a.frame_size; ++i) {
          noise = noise * 1664525u + 1013904223u;
          out[i] = 0.2f * static_cast<float>(std::sin(2 * std::numbers::pi * (220 + 110 * ch) *
                                                      static_cast<double>(audio_at + i) /
                                                      a.sample_rate)) +
                   0.02f * (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f);
        }
      }
      frame->pts = audio_at;
      audio_at += a.frame_size;
      check(avcodec_send_frame(&a, frame), "audio encoding");
      av_frame_unref(frame);
      drain(format, audio, packet);
    }
  }
  check(avcodec_send_frame(&v, nullptr), "encoding");
  drain(format, video, packet);
  check(avcodec_send_frame(&a, nullptr), "audio encoding");
  drain(format, audio, packet);
  check(av_write_trailer(format), "trailer");
  avio_closep(&format->pb);
  avformat_free_context(format);
  avcodec_free_context(&video.codec);
  avcodec_free_context(&audio.codec);
  av_packet_free(&packet);
  av_frame_free(&frame);
}

struct Run {
  double seconds = 0;
  long peak_kib = 0;  // the largest process of the run
};

// Runs a shell command; its wall time and the peak resident memory of its
// largest process.
Run run(const std::string& command) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Run result;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.peak_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
    std::exit(1);
  }
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  av_log_set_level(AV_LOG_ERROR);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
  const int pairs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string preset = argc > 3 ? argv[3] : "fast";
  const std::string crf = argc > 4 ? argv[4] : "18";
  const std::string routes = argc > 5 ? argv[5] : "of";
  const fs::path work = fs::temp_directory_path() / "davrinex-onto-bench";
  fs::create_directories(work / "config");
  const fs::path source = work / ("dvr-" + std::to_string(seconds) + "s.mp4");
  if (!fs::exists(source)) {
    std::printf("making %s (1920x1080, 60 fps, H.264 + AAC, %d s)...\n", source.c_str(), seconds);
    const auto start = Clock::now();
    make_source(source.string() + ".tmp.mp4", seconds);
    fs::rename(source.string() + ".tmp.mp4", source);
    std::printf("  made in %.1f s\n", std::chrono::duration<double>(Clock::now() - start).count());
  }
  if (pairs <= 0) {
    return 0;  // only the source was asked for
  }
  const std::string log = DAVRINEX_EXAMPLES_DIR "/flight.csv";
  const std::string exe = std::string("XDG_CONFIG_HOME=") + quoted(work / "config") + " '" +
                          DAVRINEX_EXPORT_EXE + "' '" + log +
                          "' --roll Roll --nick Nick --yaw Yaw --gas Gas --quiet";
  const std::string encoder = " -c:v libx264 -preset " + preset + " -crf " + crf + " -c:a copy ";
  const std::string to = " --to " + std::to_string(seconds);

  std::map<std::string, std::string> commands;
  commands["ffmpeg re-encode"] = "ffmpeg -nostdin -loglevel error -y -i " + quoted(source) +
                                 encoder + quoted(work / "plain.mp4");
  commands["davrinex --onto"] =
      exe + " --onto " + quoted(source) + " -o " + quoted(work / "ours.mp4") +
      " --offset 0 --style window --margin 0 --force --preset " + preset + " --crf " + crf;
  if (routes.find('f') != std::string::npos) {
    commands["overlay filter, raw pipe"] =
        exe + to +
        " -o - --fps 60 --background transparent | ffmpeg -nostdin -loglevel error -y -i " +
        quoted(source) +
        " -f rawvideo -pix_fmt rgba -s 637x210 -r 60 -i - -filter_complex "
        "'[0:v][1:v]overlay=x=(W-w)/2:y=H-h:eof_action=pass[v]' -map '[v]' -map 0:a" +
        encoder + quoted(work / "piped.mp4");
  }
  if (routes.find('w') != std::string::npos) {
    commands["overlay filter, WebM"] =
        exe + to + " --fps 60 --background transparent --force -o " +
        quoted(work / "overlay.webm") + " && ffmpeg -nostdin -loglevel error -y -i " +
        quoted(source) + " -c:v libvpx-vp9 -i " + quoted(work / "overlay.webm") +
        " -filter_complex '[0:v][1:v]overlay=x=(W-w)/2:y=H-h:eof_action=pass[v]' -map '[v]' "
        "-map 0:a" +
        encoder + quoted(work / "webm.mp4");
  }
  std::printf("source %s, %d pairs in turns, libx264 -preset %s -crf %s, %u cores\n",
              source.c_str(), pairs, preset.c_str(), crf.c_str(),
              std::max(1u, std::thread::hardware_concurrency()));
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, long> peaks;
  std::vector<double> pair_ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    // The plain re-encode and ours next to each other, the order changing
    // each pair; the overlay-filter routes after them.
    std::vector<std::string> order = {"ffmpeg re-encode", "davrinex --onto"};
    if (pair % 2 == 1) {
      std::swap(order[0], order[1]);
    }
    for (const auto& [name, command] : commands) {
      if (name != "ffmpeg re-encode" && name != "davrinex --onto") {
        order.push_back(name);
      }
    }
    for (const std::string& name : order) {
      const Run r = run(commands[name]);
      times[name].push_back(r.seconds);
      peaks[name] = std::max(peaks[name], r.peak_kib);
      std::printf("  pair %d  %-26s %8.2f s  peak %7.1f MiB\n", pair + 1, name.c_str(), r.seconds,
                  static_cast<double>(r.peak_kib) / 1024);
    }
    pair_ratios.push_back(times["davrinex --onto"].back() / times["ffmpeg re-encode"].back());
  }
  const double base = median(times["ffmpeg re-encode"]);
  std::printf("\nmedians (%d runs each):\n", pairs);
  for (const auto& [name, list] : times) {
    std::printf("  %-26s %8.2f s  = %.3fx the plain re-encode  (peak %.1f MiB)\n", name.c_str(),
                median(list), median(list) / base, static_cast<double>(peaks[name]) / 1024);
  }
  std::printf("  median of the pairs' ratios, ours / plain: %.3fx\n", median(pair_ratios));
  return 0;
}
