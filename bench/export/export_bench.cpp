// davrinex-export as the user gets it (a fresh process, the real command
// line) against what its work costs at the least, in one run:
// 1. raw frames to a null sink, on one core and on all, against one
//    drawstick (the window's frame) per frame;
// 2. a PNG sequence of the log at 60 fps against libspng encoding one
//    pre-rendered frame as many times, on one core and on all;
// 3. H.264 of the same against FFmpeg's encoder alone, fed the same frames
//    already converted and held in memory;
// 4. the sticks style 1920 pixels wide with its trails, every frame
//    different (--interpolate linear): raw frames on one core against the
//    log's own length (real time), a PNG sequence against libspng alone
//    and H.264 against the encoder alone, fed one second of its frames
//    over and over.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "assets.h"
#include "export/log/sampling.h"
#include "export/log/timeline.h"
#include "export/look/frame_drawer.h"
#include "export/look/window_look.h"
#include "export/output/png_image.h"
#include "export/video/encoder.h"
#include "platform/input_file.h"
#include "presentation/bmp.h"
#include "stick_log/load_log.h"

namespace {

using namespace davrinex;
using namespace davrinex::exporter;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The environment of every run: a settings store of its own.
std::string g_environment;

// The log's first four columns, one to each axis, as the baselines take
// them (an empty store would give every axis the first).
constexpr const char* kMapping = " --roll 0 --nick 1 --yaw 2 --gas 3 ";

// Runs the program (shell words) and gives its wall time.
double run_program(const std::string& args) {
  const std::string command = g_environment + "'" + DAVRINEX_EXPORT_EXE + "'" + kMapping + args;
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double seconds = seconds_since(start);
  if (status != 0) {
    std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
    std::exit(1);
  }
  return seconds;
}

// Runs `work(i)` for i in 0..count-1 on `jobs` threads.
template <typename Work>
double on_threads(std::int64_t count, int jobs, Work work) {
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) {
    threads.emplace_back([&, t] {
      for (std::int64_t i = t; i < count; i += jobs) {
        work(i);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  // Lines show as they come, without stdbuf, whose preload the programs
  // run here would inherit.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string log = argc > 1 ? argv[1] : DAVRINEX_EXAMPLES_DIR "/flight.csv";
  // Which parts to run, e.g. "13"; all by default.
  const std::string parts = argc > 2 ? argv[2] : "1234";
  const auto part = [&parts](char which) { return parts.find(which) != std::string::npos; };
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const fs::path work = fs::temp_directory_path() / ("export-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  g_environment = "XDG_CONFIG_HOME='" + (work / "config").string() + "' ";

  LineStore store;
  const std::int32_t lines = Load_log(*platform::open_for_reading(log), store);
  const std::size_t records = static_cast<std::size_t>(lines) - 1;
  ChannelMapping mapping;
  mapping.selector_index = {0, 1, 2, 3};
  const auto decoded = decode_records(store, records, mapping);
  const Bitmap picture = read_bmp(assets::transmitter_bmp());
  const Timeline timeline = Timeline::uniform(records, 100);
  const FrameClock clock{0, timeline.end_ms(), 60};
  const std::int64_t frames = clock.frame_count();
  std::printf("log %s: %zu records, %lld frames at 60 fps, %d cores\n\n", log.c_str(), records,
              static_cast<long long>(frames), cores);

  // 1. Raw frames to a null sink.
  if (part('1')) {
    const auto start = Clock::now();
    std::uint64_t checksum = 0;
    for (std::int64_t k = 0; k < frames; ++k) {
      const auto values = decoded[timeline.position_at(clock.frame_ms(k)).record];
      const Bitmap frame = drawstick(picture, values);
      checksum += frame.data()[static_cast<std::size_t>(k) % frame.size_bytes()];
    }
    const double baseline = seconds_since(start);
    const double base_fps = static_cast<double>(frames) / baseline;
    std::printf("1. raw RGBA frames to /dev/null, scale 1 (checksum %llu)\n",
                static_cast<unsigned long long>(checksum));
    std::printf("   baseline: drawstick per frame, one core      %9.0f fps\n", base_fps);
    // Ten times the frames, so that the start of the process (measured on
    // its own below) weighs little.
    const std::int64_t raw_frames = frames * 10;
    for (const int jobs : {1, cores}) {
      for (const char* interpolation : {"none", "linear"}) {
        const double s =
            run_program("'" + log + "' -o - -q --fps 600 --jobs " + std::to_string(jobs) +
                        " --interpolate " + interpolation + " > /dev/null");
        const double fps = static_cast<double>(raw_frames) / s;
        std::printf(
            "   davrinex-export --jobs %-2d --interpolate %-6s %9.0f fps  = %.2fx baseline\n", jobs,
            interpolation, fps, fps / base_fps);
      }
    }
    const double startup = run_program("'" + log + "' -o - -q --to 0,001 > /dev/null");
    std::printf("   (%lld frames a run; the start of a process with one frame takes %.3f s)\n",
                static_cast<long long>(raw_frames), startup);
  }

  // 2. PNG sequences.
  for (const Background background :
       {Background{BackgroundKind::picture, {}}, Background{BackgroundKind::transparent, {}}}) {
    if (!part('2')) {
      break;
    }
    const bool transparent = background.kind == BackgroundKind::transparent;
    const OverlayRenderer renderer(picture, background, 1, kViewSize);
    RgbaFrame frame;
    renderer.render(sample_at(decoded, {records / 2, 0}, Interpolation::none), frame);
    const PngChannels channels = transparent ? PngChannels::rgba : PngChannels::rgb;
    std::printf("\n2. PNG sequence, %s background, %lld frames\n",
                transparent ? "transparent" : "picture", static_cast<long long>(frames));
    for (const int jobs : {1, cores}) {
      const double baseline = on_threads(frames, jobs, [&](std::int64_t) {
        const auto png = encode_png(frame, channels);
        if (png.empty()) {
          std::abort();
        }
      });
      fs::remove_all(work / "png");
      const double s = run_program("'" + log + "' -o '" + (work / "png").string() +
                                   "/f_%05d.png' -q --fps 60 --jobs " + std::to_string(jobs) +
                                   (transparent ? " --background transparent" : ""));
      std::printf(
          "   --jobs %-2d  baseline: libspng, same frame  %7.2f s;  davrinex-export %7.2f s"
          "  = %.2fx\n",
          jobs, baseline, s, s / baseline);
    }
    fs::remove_all(work / "png");
  }

  // 3. H.264.
  if (part('3')) {
    std::printf("\n3. H.264 (libx264, preset fast, crf 23), %lld frames\n",
                static_cast<long long>(frames));
    VideoSettings settings;
    settings.file_name = (work / "baseline.mp4").string();
    settings.path = settings.file_name;
    settings.choice = choose_video(settings.file_name, std::nullopt, false);
    settings.fps = 60;
    settings.size = video_frame_size(settings.choice, kViewSize);
    VideoEncoder encoder(settings);
    const OverlayRenderer renderer(picture, Background{}, 1, encoder.frame_size());
    // The distinct frames, converted once: with no interpolation a frame
    // shows its record, six frames a record at 60 fps and 100 ms.
    std::vector<std::unique_ptr<VideoEncoder::Picture, void (*)(VideoEncoder::Picture*)>> pictures;
    RgbaFrame frame;
    for (std::size_t r = 0; r < records; ++r) {
      renderer.render(sample_at(decoded, {r, 0}, Interpolation::none), frame);
      pictures.push_back(encoder.make_picture());
      encoder.convert(frame, *pictures.back());
    }
    const auto start = Clock::now();
    for (std::int64_t k = 0; k < frames; ++k) {
      encoder.encode(*pictures[timeline.position_at(clock.frame_ms(k)).record], k);
    }
    encoder.finish();
    const double baseline = seconds_since(start);
    const double s =
        run_program("'" + log + "' -o '" + (work / "run.mp4").string() + "' -q --fps 60");
    std::printf("   baseline: the encoder alone, frames in memory  %7.2f s\n", baseline);
    std::printf("   davrinex-export (all cores)                    %7.2f s  = %.3fx baseline\n", s,
                s / baseline);
    const double linear = run_program("'" + log + "' -o '" + (work / "linear.mp4").string() +
                                      "' -q --fps 60 --interpolate linear");
    std::printf(
        "   davrinex-export --interpolate linear           %7.2f s  (every frame differs)\n",
        linear);
  }
  // 4. The sticks style, 1920 wide, with trails.
  if (part('4')) {
    const std::string look =
        " --style sticks --width 1920 --trail 0.3 --interpolate linear --fps 60 -q";
    const double length = static_cast<double>(timeline.end_ms()) / 1000;
    std::printf("\n4. --style sticks --width 1920 --trail 0.3 --interpolate linear, %lld frames\n",
                static_cast<long long>(frames));
    for (const char* background : {"transparent", "picture"}) {
      const double s = run_program("'" + log + "' -o - --jobs 1 --background " + background + look +
                                   " > /dev/null");
      std::printf(
          "   raw, --jobs 1, %-11s  baseline: real time %7.2f s;  davrinex-export %7.2f s"
          "  = %.2fx (%.0f fps)\n",
          background, length, s, s / length, static_cast<double>(frames) / s);
    }

    Options options;
    options.style = Style::sticks;
    options.width = 1920;
    options.background = Background{BackgroundKind::transparent, {}};
    options.interpolation = Interpolation::linear;
    const Job job{LogTrack{decoded, timeline, Interpolation::linear}, clock};
    const FrameDrawer drawer(options, picture);
    OverlayFrame frame;
    drawer.draw(job, frames / 2, frame);
    const double baseline = on_threads(frames, cores, [&](std::int64_t) {
      if (encode_png(frame.pixels, PngChannels::rgba).empty()) {
        std::abort();
      }
    });
    fs::remove_all(work / "png");
    const double png = run_program("'" + log + "' -o '" + (work / "png").string() +
                                   "/f_%05d.png' --background transparent" + look);
    fs::remove_all(work / "png");
    std::printf(
        "   PNG, all cores    baseline: libspng, same frame %7.2f s;  davrinex-export %7.2f s"
        "  = %.2fx\n",
        baseline, png, png / baseline);
    // The same on one core, over the log's first 30 s: less at the mercy of
    // what else the machine runs.
    const std::int64_t some = std::min<std::int64_t>(frames, 30 * 60);
    const double one_baseline = on_threads(some, 1, [&](std::int64_t) {
      if (encode_png(frame.pixels, PngChannels::rgba).empty()) {
        std::abort();
      }
    });
    const double one_png =
        run_program("'" + log + "' -o '" + (work / "png").string() +
                    "/f_%05d.png' --background transparent --to 30 --jobs 1" + look);
    fs::remove_all(work / "png");
    std::printf(
        "   PNG, --jobs 1, %lld frames  baseline: libspng %7.2f s;  davrinex-export %7.2f s"
        "  = %.2fx\n",
        static_cast<long long>(some), one_baseline, one_png, one_png / one_baseline);

    VideoSettings settings;
    settings.file_name = (work / "sticks-baseline.mp4").string();
    settings.path = settings.file_name;
    settings.choice = choose_video(settings.file_name, std::nullopt, false);
    settings.fps = 60;
    options.background = Background{BackgroundKind::colour, Rgb{32, 32, 32}};
    settings.size = video_frame_size(settings.choice, frame_size(options));
    VideoEncoder encoder(settings);
    const FrameDrawer opaque(options, picture, encoder.frame_size());
    // One second of frames from the middle of the log, converted once.
    std::vector<std::unique_ptr<VideoEncoder::Picture, void (*)(VideoEncoder::Picture*)>> second;
    for (std::int64_t k = 0; k < 60; ++k) {
      opaque.draw(job, frames / 2 + k, frame);
      second.push_back(encoder.make_picture());
      encoder.convert(frame.pixels, *second.back());
    }
    const auto start = Clock::now();
    for (std::int64_t k = 0; k < frames; ++k) {
      encoder.encode(*second[static_cast<std::size_t>(k % 60)], k);
    }
    encoder.finish();
    const double encoder_alone = seconds_since(start);
    const double video = run_program("'" + log + "' -o '" + (work / "sticks.mp4").string() +
                                     "' --background '#202020'" + look);
    std::printf(
        "   H.264, all cores  baseline: the encoder alone   %7.2f s;  davrinex-export %7.2f s"
        "  = %.2fx\n",
        encoder_alone, video, video / encoder_alone);
  }
  fs::remove_all(work);
  return 0;
}
