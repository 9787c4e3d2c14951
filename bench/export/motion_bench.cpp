// The motion analysis of --sync motion against decoding the same video
// alone, in turns in one run, and its accuracy against the known truth.
// The benchmark makes its own source, once: a synthetic flight (the tests'
// textured ground seen by a camera flying made-up sticks in rate mode,
// 30 ms late), 1920 x 1080 at 60 fps, H.264 at 12 Mbit/s with sensor
// noise, 7.35 s into the log and 0.4 % fast. Run by hand:
//   build/test/bench/export/motion_bench [SECONDS [PAIRS [FOLDER]]]
// (default 180 s, 2 pairs, the system's temporary folder; the source is
// kept there and used again). Prints each run's wall and CPU time, and the
// ratios analysis / decode and analysis / video length.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/run/motion_run.h"
#include "export/sync/motion/camera_motion.h"
#include "export/sync/motion/motion_fit.h"
#include "export/video/source.h"
#include "motion_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace davrinex::exporter;
using Clock = std::chrono::steady_clock;

constexpr double kOffset = 7.35;
constexpr double kRate = 1.004;

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timed {
  double wall = 0;
  double cpu = 0;
};

template <class Work>
Timed timed(Work work) {
  const double cpu = cpu_seconds();
  const auto start = Clock::now();
  work();
  return {std::chrono::duration<double>(Clock::now() - start).count(), cpu_seconds() - cpu};
}

// Every frame decoded as the analysis decodes it, and nothing else done.
std::size_t decode_only(const std::string& path) {
  VideoSource source(path);
  const auto frame_deleter = [](AVFrame* f) { av_frame_free(&f); };
  const auto packet_deleter = [](AVPacket* p) { av_packet_free(&p); };
  const std::unique_ptr<AVFrame, decltype(frame_deleter)> frame(av_frame_alloc(), frame_deleter);
  const std::unique_ptr<AVPacket, decltype(packet_deleter)> packet(av_packet_alloc(),
                                                                   packet_deleter);
  std::size_t frames = 0;
  for (;;) {
    const VideoSource::Item item = source.next(*frame, *packet);
    if (item == VideoSource::Item::end) {
      return frames;
    }
    if (item == VideoSource::Item::frame) {
      ++frames;
      av_frame_unref(frame.get());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 180;
  const int pairs = argc > 2 ? std::atoi(argv[2]) : 2;
  const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
  const StickTrack sticks = testing::random_sticks(seconds * kRate + 30, 1);
  const fs::path video =
      folder / ("davrinex-motion-bench-" + std::to_string(static_cast<int>(seconds)) + ".mp4");
  if (!fs::exists(video)) {
    testing::FlightRecipe recipe;
    recipe.sticks = sticks;
    recipe.seconds = seconds;
    recipe.width = 1920;
    recipe.height = 1080;
    recipe.bit_rate = 12'000'000;
    recipe.offset_s = kOffset;
    recipe.rate = kRate;
    std::printf("making %s ...\n", video.c_str());
    std::fflush(stdout);
    testing::render_flight(video, recipe);
  }
  std::vector<double> decode_walls;
  std::vector<double> motion_walls;
  CameraMotion motion;
  for (int pair = 0; pair < pairs; ++pair) {
    std::size_t frames = 0;
    const Timed decode = timed([&] { frames = decode_only(video.string()); });
    const Timed analysis = timed([&] { motion = measure_camera_motion(video.string()); });
    std::printf(
        "pair %d: decode alone %.2f s wall (%.1f s CPU, %zu frames); analysis %.2f s "
        "wall (%.1f s CPU): %.2fx decode, %.3fx the video's length\n",
        pair + 1, decode.wall, decode.cpu, frames, analysis.wall, analysis.cpu,
        analysis.wall / decode.wall, analysis.wall / seconds);
    std::fflush(stdout);
    decode_walls.push_back(decode.wall);
    motion_walls.push_back(analysis.wall);
  }
  std::sort(decode_walls.begin(), decode_walls.end());
  std::sort(motion_walls.begin(), motion_walls.end());
  const double decode = decode_walls[decode_walls.size() / 2];
  const double analysis = motion_walls[motion_walls.size() / 2];
  std::printf(
      "median: decode alone %.2f s, analysis %.2f s: %.2fx decode, %.3fx the video's "
      "length (%.0f s)\n",
      decode, analysis, analysis / decode, analysis / seconds, seconds);
  MotionSync sync;
  const Timed fit = timed([&] {
    const double video_s = static_cast<double>(motion.frames.size()) * motion.frame_s;
    sync = fit_motion(motion, sticks, {-video_s / 2, sticks.duration_s() - video_s / 2});
  });
  std::printf(
      "fit over the whole log: %.2f s; offset %.4f s (truth %.2f, error %+.1f ms), "
      "drift %+.0f ppm (truth %+.0f, error %+.0f ppm), %s mode, confidence %.2f, %zu of "
      "%zu frames measured%s\n",
      fit.wall, sync.offset_s, kOffset, (sync.offset_s - kOffset) * 1000, sync.drift_ppm(),
      (kRate - 1) * 1e6, sync.drift_ppm() - (kRate - 1) * 1e6, mode_name(sync.mode).c_str(),
      sync.confidence, sync.measured_frames, sync.frames,
      sync.confident() ? "" : (" - refused: " + sync.refusal).c_str());
  return 0;
}
