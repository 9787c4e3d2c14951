// Draws overlay frames: the window's stick view at any whole scale, over
// the transmitter picture, a plain colour or nothing (transparent). The
// knobs are the stick view's own (stick_view.h: circles, paints and
// centres at any scale), painted here into RGBA, so every size is crisp
// and scale 1 gives the window's pixels. Frames are 8-bit RGBA, top row
// first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "export/values.h"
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

class OverlayRenderer;
class LookRenderer;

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

// A frame that is drawn over and over, as a worker's slot is: it remembers
// who drew its knobs and where, so that the next drawing puts back only the
// background under those knobs instead of copying the whole frame.
struct OverlayFrame {
  RgbaFrame pixels;
  const OverlayRenderer* drawn_by = nullptr;  // nullptr: nothing drawn yet
  KnobCentres knobs;
  // The same for the smooth looks (sticks_style.h): who drew the frame,
  // and boxes that hold everything it drew over the background.
  const LookRenderer* look_drawn_by = nullptr;
  std::vector<PixelBox> look_boxes;
};

class OverlayRenderer {
 public:
  // `picture` is the stick view's background (640 x 222), enlarged pixel
  // by pixel, or the same drawn at `scale` (at least 637 x scale wide),
  // taken as it is; `size` is the frame to make, at most the picture at
  // `scale` (1..8). Larger frames are cut to it.
  OverlayRenderer(const Bitmap& picture, Background background, int scale, FrameSize size);

  FrameSize size() const { return background_.size(); }
  int scale() const { return scale_; }

  // Draws one frame into `frame` (resized to size() when it differs).
  void render(const StickSample& values, RgbaFrame& frame) const;
  // The same pixels, drawing only what changed since this renderer last
  // drew into `frame`: the boxes of the knobs where they were and where
  // they are. Says what it changed.
  Redrawn render(const StickSample& values, OverlayFrame& frame) const;

 private:
  void paint(RgbaFrame& frame, const KnobCircle& circle, Point centre) const;
  void paint_knobs(RgbaFrame& frame, const KnobCentres& centres) const;
  void restore(RgbaFrame& frame, Point centre) const;
  PixelBox knob_box(Point centre) const;

  int scale_;
  RgbaFrame background_;
  std::array<KnobCircle, kKnobCircleCount> circles_;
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
