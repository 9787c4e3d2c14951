// The camera's motion in a flight video, frame by frame: every frame, as
// the caller decodes it, made grey and small (kMotionWidth wide), and each pair of
// frames compared by OpenCV's feature tracking (corners, pyramidal
// Lucas-Kanade flow, a rotation-shift-scale model fitted with RANSAC).
// Pairs are measured on all cores while the decoder runs. What the motion
// says about the sticks is motion_fit's.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "export/sync/motion/motion_fit.h"

namespace davrinex::exporter {

inline constexpr int kMotionWidth = 320;

// Frames too dark, too uniform, too blurred, or with too few points
// tracked to trust, are left unmeasured: these are the limits, on the
// small grey frame.
inline constexpr double kDarkestMean = 16;     // mean grey level, 0..255
inline constexpr double kFlattestSpread = 4;   // grey levels' standard deviation
inline constexpr double kBlurriestDetail = 4;  // the Laplacian's standard deviation
inline constexpr int kLeastInliers = 12;       // points agreeing with the motion found

// Two grey frames of one size (8 bits, `stride` bytes a row) compared:
// how the second moved from the first.
FrameMotion frame_motion(const unsigned char* before, const unsigned char* after, int width,
                         int height, int stride);

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FrameRef = std::unique_ptr<AVFrame, FrameFree>;

// The motion of a video fed to it frame by frame, in display order, as
// they are decoded: each frame made small and grey off the caller's
// thread, a few at a time, and the pairs measured in chunks on all cores
// while more frames come.
class MotionMeter {
 public:
  // Frames `frame_rate` a second ({0, 1} when unknown: 30).
  explicit MotionMeter(AVRational frame_rate);
  ~MotionMeter();
  MotionMeter(const MotionMeter&) = delete;
  MotionMeter& operator=(const MotionMeter&) = delete;

  // The next frame, referenced (not copied) until it is made small.
  // Raises VideoInputError for a frame that cannot be made grey.
  void add(const AVFrame& frame);
  // The motion of every frame added, once all are measured.
  CameraMotion finish();

 private:
  void collect();
  void submit();
  void take_shrunk();
  void send_batch();

  std::size_t tasks_;
  CameraMotion motion_;
  std::deque<std::future<std::vector<FrameMotion>>> measuring_;
  std::vector<cv::Mat> chunk_;
  std::deque<std::future<std::vector<cv::Mat>>> shrinking_;
  std::vector<FrameRef> batch_;
};

}  // namespace davrinex::exporter
