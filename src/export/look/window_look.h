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

#include "export/core/frame.h"
#include "export/core/options.h"
#include "presentation/bitmap.h"
#include "presentation/stick_view.h"

namespace davrinex::exporter {

class OverlayRenderer;
class LookRenderer;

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

}  // namespace davrinex::exporter
