// The camera's motion in a flight video, frame by frame: every frame
// decoded, made grey and small (kMotionWidth wide), and each pair of
// frames compared by OpenCV's feature tracking (corners, pyramidal
// Lucas-Kanade flow, a rotation-shift-scale model fitted with RANSAC).
// Pairs are measured on all cores while the decoder runs. What the motion
// says about the sticks is motion_fit's.
#pragma once

#include <string>

#include "export/motion_fit.h"
#include "export/video_source.h"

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

// The whole video's motion. Raises VideoInputError for a file that cannot
// be read.
CameraMotion measure_camera_motion(const std::string& path);

}  // namespace davrinex::exporter
