// Draws the overlay into a decoded video frame, in the frame's own pixel
// format: planar, semi-planar (NV12, P010) and packed Y'CbCr of any chroma
// subsampling and 8 to 16 bits, and RGB. Only the samples under the
// overlay's rectangle change (a chroma sample shared by pixels inside and
// outside it takes the inside's share); every other byte stays the
// decoder's. Colours go through the video's own matrix and range, so a
// pixel the overlay covers fully gets exactly the code values its RGB has
// in that video.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "export/core/frame.h"
#include "presentation/bitmap.h"
#include "presentation/stick_view.h"

namespace davrinex::exporter {

enum class ColourMatrix { rgb, bt601, bt709, bt2020 };

struct VideoColour {
  ColourMatrix matrix = ColourMatrix::bt709;
  bool full_range = false;
  friend bool operator==(const VideoColour&, const VideoColour&) = default;
};

// The colour a frame is tagged with. Untagged Y'CbCr is BT.709 from 1280 x
// 720 up and BT.601 below (as players take it); an untagged range is
// limited except for the JPEG (yuvj) formats.
VideoColour video_colour(const AVFrame& frame);

// Whether compose() draws into this format directly; the others are
// converted to one that it does first.
bool can_compose(AVPixelFormat format);

// The code values of an 8-bit RGB colour in a video's colour, at `depth`
// bits per sample: Y, Cb, Cr, or R, G, B for RGB; not rounded.
std::array<double, 3> code_values(Rgb colour, VideoColour video, int depth);

// Blends `overlay` (8-bit RGBA, alpha premultiplied) over the frame with its
// top left at `corner`, its alpha times `opacity` (0..1); what lies outside
// the frame is cut off. The frame must be writable and can_compose().
void compose(AVFrame& frame, const RgbaFrame& overlay, Point corner, double opacity,
             VideoColour colour);
// The same with the overlay's runs found before (cover_runs of `overlay`).
void compose(AVFrame& frame, const RgbaFrame& overlay, const CoverRuns& cover, Point corner,
             double opacity, VideoColour colour);

}  // namespace davrinex::exporter
