#include "export/sync/motion/camera_motion.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <memory>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <vector>

#include "export/core/errors.h"

namespace davrinex::exporter {
namespace {

// Frames measured by one task: the chunk's first frame is the previous
// chunk's last, so that every pair is measured once.
constexpr std::size_t kChunkFrames = 96;
// Corners looked for, and the count of followed points below which they
// are looked for again; the tracker's window, pyramid and steps. Each
// point's cost grows with the window's area: 11 x 11 costs half of
// 15 x 15, and the offsets found moved by about a millisecond; 5 steps
// a level found the same offsets as 10. Three levels above the picture
// let the window's reach (5 pixels at an eighth of the size) take in a
// point that moved up to some 40 pixels of 320 in a frame, as in a flip.
constexpr int kCorners = 120;
constexpr int kRefreshBelow = 60;
constexpr int kTrackWindow = 11;
constexpr int kPyramidLevels = 3;
constexpr int kTrackSteps = 5;

bool usable(const cv::Mat& grey) {
  cv::Scalar mean;
  cv::Scalar deviation;
  cv::meanStdDev(grey, mean, deviation);
  if (mean[0] < kDarkestMean || deviation[0] < kFlattestSpread) {
    return false;
  }
  cv::Mat detail;
  cv::Laplacian(grey, detail, CV_16S);
  cv::meanStdDev(detail, mean, deviation);
  return deviation[0] >= kBlurriestDetail;
}

// A frame's image pyramid, built once for the pairs on both its sides.
struct Pyramid {
  std::vector<cv::Mat> levels;
  int width = 0;
  int height = 0;
};

Pyramid pyramid_of(const cv::Mat& grey) {
  Pyramid pyramid;
  cv::buildOpticalFlowPyramid(grey, pyramid.levels, cv::Size(kTrackWindow, kTrackWindow),
                              kPyramidLevels);
  pyramid.width = grey.cols;
  pyramid.height = grey.rows;
  return pyramid;
}

std::vector<cv::Point2f> corners_of(const cv::Mat& grey) {
  std::vector<cv::Point2f> corners;
  cv::goodFeaturesToTrack(grey, corners, kCorners, 0.01, 8);
  return corners;
}

// How the picture moved from `before` to `after`, tracking `points` of
// `before`; `points` becomes the points that agreed, where they went.
FrameMotion track(const Pyramid& before, const Pyramid& after, std::vector<cv::Point2f>& points) {
  if (static_cast<int>(points.size()) < kLeastInliers) {
    points.clear();
    return {};
  }
  std::vector<cv::Point2f> tracked;
  std::vector<unsigned char> found;
  std::vector<float> errors;
  cv::calcOpticalFlowPyrLK(
      before.levels, after.levels, points, tracked, found, errors,
      cv::Size(kTrackWindow, kTrackWindow), kPyramidLevels,
      cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, kTrackSteps, 0.03));
  std::vector<cv::Point2f> from;
  std::vector<cv::Point2f> to;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (found[i] != 0) {
      from.push_back(points[i]);
      to.push_back(tracked[i]);
    }
  }
  points.clear();
  if (static_cast<int>(from.size()) < kLeastInliers) {
    return {};
  }
  std::vector<unsigned char> inliers;
  const cv::Mat model = cv::estimateAffinePartial2D(from, to, inliers, cv::RANSAC, 1.0);
  if (model.empty() ||
      std::count(inliers.begin(), inliers.end(), static_cast<unsigned char>(1)) < kLeastInliers) {
    return {};
  }
  const float margin = kTrackWindow / 2.0f;
  for (std::size_t i = 0; i < to.size(); ++i) {
    if (inliers[i] != 0 && to[i].x >= margin && to[i].y >= margin &&
        to[i].x < static_cast<float>(after.width) - margin &&
        to[i].y < static_cast<float>(after.height) - margin) {
      points.push_back(to[i]);
    }
  }
  const double a = model.at<double>(0, 0);
  const double b = model.at<double>(1, 0);
  const double cx = before.width / 2.0;
  const double cy = before.height / 2.0;
  // Where the picture's centre went.
  const double x = a * cx - b * cy + model.at<double>(0, 2);
  const double y = b * cx + a * cy + model.at<double>(1, 2);
  FrameMotion motion;
  motion.measured = true;
  motion.turn = -std::atan2(b, a);  // rows run downwards: clockwise in the matrix
  motion.across = (x - cx) / before.width;
  motion.up = -(y - cy) / before.width;
  return motion;
}

// The pairs of a chunk in turn: the points that agreed in one pair are
// followed into the next, and found afresh once too few are left.
std::vector<FrameMotion> measure_chunk(const std::vector<cv::Mat>& frames) {
  std::vector<FrameMotion> motion;
  std::vector<cv::Point2f> points;
  bool good_before = usable(frames[0]);
  Pyramid before = pyramid_of(frames[0]);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const bool good = usable(frames[i]);
    Pyramid after = pyramid_of(frames[i]);
    if (!good_before || !good) {
      motion.push_back({});
      points.clear();
    } else {
      if (static_cast<int>(points.size()) < kRefreshBelow) {
        points = corners_of(frames[i - 1]);
      }
      motion.push_back(track(before, after, points));
    }
    good_before = good;
    before = std::move(after);
  }
  return motion;
}

// A grey picture made `size`: halved while it stays at least twice as
// large (averaging 2 x 2 blocks, OpenCV's vectorised case), then brought
// to the size itself by interpolation, which at less than a halving loses
// nothing the tracking needs and costs a sixth of averaging. The result
// is a picture of its own.
cv::Mat shrunk(const cv::Mat& grey, cv::Size size) {
  cv::Mat halves[2];
  cv::Mat current = grey;
  for (int turn = 0; current.cols / 2 >= size.width && current.rows / 2 >= size.height; turn ^= 1) {
    const cv::Mat even = current(cv::Rect(0, 0, current.cols & ~1, current.rows & ~1));
    cv::resize(even, halves[turn], cv::Size(even.cols / 2, even.rows / 2), 0, 0, cv::INTER_AREA);
    current = halves[turn];
  }
  cv::Mat small;
  cv::resize(current, small, size, 0, 0, cv::INTER_LINEAR);
  return small;
}

// A decoded frame made small and grey: its luma plane scaled straight
// where it has one of 8 bits, through libswscale otherwise.
class Shrinker {
 public:
  ~Shrinker() { sws_freeContext(scaler_); }

  cv::Mat operator()(const AVFrame& frame) {
    const int width = kMotionWidth;
    const int height = std::max(
        2, static_cast<int>(std::lround(static_cast<double>(frame.height) * width / frame.width)));
    const AVPixFmtDescriptor* format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    cv::Mat small;
    if (format != nullptr && (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0 &&
        format->comp[0].plane == 0 && format->comp[0].depth == 8 && format->comp[0].step == 1 &&
        format->comp[0].offset == 0) {
      const cv::Mat luma(frame.height, frame.width, CV_8UC1, frame.data[0],
                         static_cast<std::size_t>(frame.linesize[0]));
      return shrunk(luma, cv::Size(width, height));
    }
    scaler_ = sws_getCachedContext(scaler_, frame.width, frame.height,
                                   static_cast<AVPixelFormat>(frame.format), width, height,
                                   AV_PIX_FMT_GRAY8, SWS_AREA, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) {
      throw VideoInputError("its frames cannot be made grey for measuring");
    }
    small.create(height, width, CV_8UC1);
    std::uint8_t* planes[4] = {small.data, nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(small.step), 0, 0, 0};
    sws_scale(scaler_, frame.data, frame.linesize, 0, frame.height, planes, strides);
    return small;
  }

 private:
  SwsContext* scaler_ = nullptr;
};

// Frames made small in a batch (each with the decoder's buffers referenced
// until then), in their order.
constexpr std::size_t kShrinkBatch = 8;
constexpr std::size_t kShrinkingBatches = 6;

std::vector<cv::Mat> shrink_batch(std::vector<FrameRef> frames) {
  Shrinker shrink;
  std::vector<cv::Mat> small;
  for (const FrameRef& frame : frames) {
    small.push_back(shrink(*frame));
  }
  return small;
}

}  // namespace

FrameMotion frame_motion(const unsigned char* before, const unsigned char* after, int width,
                         int height, int stride) {
  const cv::Mat first(height, width, CV_8UC1, const_cast<unsigned char*>(before),
                      static_cast<std::size_t>(stride));
  const cv::Mat second(height, width, CV_8UC1, const_cast<unsigned char*>(after),
                       static_cast<std::size_t>(stride));
  if (!usable(first) || !usable(second)) {
    return {};
  }
  std::vector<cv::Point2f> points = corners_of(first);
  return track(pyramid_of(first), pyramid_of(second), points);
}

MotionMeter::MotionMeter(AVRational frame_rate)
    // As many chunks at once as the decoder has cores: those this process
    // may run on, which a machine shared by pinning has fewer of than it
    // has.
    : tasks_(static_cast<std::size_t>(std::max(1, av_cpu_count()))) {
  // The pairs are spread over the cores by chunks; OpenCV's own threads
  // would only crowd them.
  cv::setNumThreads(1);
  motion_.frame_s =
      frame_rate.num > 0 && frame_rate.den > 0 ? av_q2d(av_inv_q(frame_rate)) : 1.0 / 30;
  motion_.frames.push_back({});  // the first frame has none before it
}

MotionMeter::~MotionMeter() = default;

void MotionMeter::add(const AVFrame& frame) {
  // The decoded frames are made small off this thread too, a few at a
  // time, so that it only feeds the decoder.
  batch_.emplace_back(av_frame_clone(&frame));  // a reference, not a copy
  if (batch_.back() == nullptr) {
    throw VideoInputError("out of memory");
  }
  if (batch_.size() == kShrinkBatch) {
    send_batch();
  }
}

CameraMotion MotionMeter::finish() {
  send_batch();
  while (!shrinking_.empty()) {
    take_shrunk();
  }
  submit();
  while (!measuring_.empty()) {
    collect();
  }
  return std::move(motion_);
}

void MotionMeter::collect() {
  const std::vector<FrameMotion> done = measuring_.front().get();
  measuring_.pop_front();
  motion_.frames.insert(motion_.frames.end(), done.begin(), done.end());
}

void MotionMeter::submit() {
  if (chunk_.size() >= 2) {
    if (measuring_.size() >= tasks_) {
      collect();
    }
    measuring_.push_back(std::async(std::launch::async, measure_chunk, chunk_));
  }
  cv::Mat last = chunk_.empty() ? cv::Mat() : chunk_.back();
  chunk_.clear();
  if (!last.empty()) {
    chunk_.push_back(last);
  }
}

void MotionMeter::take_shrunk() {
  for (cv::Mat& small : shrinking_.front().get()) {
    chunk_.push_back(std::move(small));
    if (chunk_.size() > kChunkFrames) {
      submit();
    }
  }
  shrinking_.pop_front();
}

void MotionMeter::send_batch() {
  if (batch_.empty()) {
    return;
  }
  if (shrinking_.size() >= kShrinkingBatches) {
    take_shrunk();
  }
  shrinking_.push_back(std::async(std::launch::async, shrink_batch, std::move(batch_)));
  batch_.clear();  // moved from: empty again
}

}  // namespace davrinex::exporter
