// The frames the exporter draws and hands between its parts: 8-bit RGBA,
// top row first, with the boxes a drawing changed and the runs of pixels
// an overlay covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "presentation/bitmap.h"
#include "presentation/stick_view.h"

namespace davrinex::exporter {

struct FrameSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// The part of the picture that the window's stick view shows.
inline constexpr FrameSize kViewSize{637, 210};

class RgbaFrame {
 public:
  RgbaFrame() = default;
  explicit RgbaFrame(FrameSize size)
      : size_(size), pixels_(static_cast<std::size_t>(size.width) * size.height * 4) {}

  FrameSize size() const { return size_; }
  std::size_t stride() const { return static_cast<std::size_t>(size_.width) * 4; }
  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* data() { return pixels_.data(); }
  std::size_t size_bytes() const { return pixels_.size(); }

 private:
  FrameSize size_;
  std::vector<std::uint8_t> pixels_;  // R, G, B, A per pixel
};

// A rectangle of a frame's pixels: columns left to right - 1, rows top to
// bottom - 1.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// What a drawing into a frame changed: all of it, or only the pixels in
// these boxes (the rest is as it was).
struct Redrawn {
  bool whole = true;
  std::vector<PixelBox> boxes;
};

// Where an overlay has anything to draw: per row, runs [begin, end) of
// pixels with alpha above 0. Drawing goes over these only, so the empty
// parts of a transparent overlay cost nothing.
struct CoverRuns {
  std::vector<std::size_t> first;  // row y's runs: first[y] up to first[y + 1]
  std::vector<std::pair<int, int>> runs;
};
CoverRuns cover_runs(const RgbaFrame& overlay);

// What to draw on one frame: an image in the frame's stored orientation,
// its top left in stored pixels and its opacity.
struct PlacedOverlay {
  const RgbaFrame* image = nullptr;
  Point corner;
  double opacity = 1;
  const CoverRuns* cover = nullptr;  // the image's, when known; else found per frame
};

// The default frame of a scale: the window's view, scaled.
FrameSize view_size(int scale);

}  // namespace davrinex::exporter
