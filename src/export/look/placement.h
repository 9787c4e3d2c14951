// Where the overlay goes on a video and how large it is drawn: the picture
// as it is shown (after the video's rotation), an anchor or a point, a
// margin from the edges (by default a share of the picture's height), a
// width in pixels or as a share of the picture's.
// Whole multiples of the stick view's width can be drawn by the rasteriser
// at that scale; the placement also names the next whole scale above any
// other width, which the rasteriser's frame can be shrunk from. Pure
// functions over plain values; the command line reads the position and the
// width (cli/option_values.h).
#pragma once

#include <optional>

#include "export/core/frame.h"
#include "export/core/options.h"
#include "presentation/stick_view.h"

namespace davrinex::exporter {

// How the overlay is made and where it lands.
struct OverlayPlacement {
  int scale = 1;    // the rasteriser's scale
  FrameSize drawn;  // the view at that scale
  FrameSize shown;  // on the video: drawn, or smaller (shrunk)
  Point corner;     // the top left of `shown` in the picture as shown
  friend bool operator==(const OverlayPlacement&, const OverlayPlacement&) = default;
};

// The top left of an overlay of `overlay` size at `position`, `margin`
// pixels from the edges of `picture`.
Point place_corner(FrameSize picture, FrameSize overlay, const OverlayPosition& position,
                   int margin);

// The margin in pixels: the one given, else kOntoMarginPercent of the
// height of `picture` (the video as shown), to the nearest pixel.
int margin_pixels(std::optional<int> margin, FrameSize picture);

// `picture` is the video as shown; without a width, the view at
// `default_scale`. Raises std::invalid_argument for a width under one pixel
// or over the largest scale's.
OverlayPlacement place_overlay(FrameSize picture, std::optional<OverlayWidth> width,
                               int default_scale, const OverlayPosition& position, int margin);

// Premultiplied RGBA made smaller (each side at most the frame's): every
// output pixel is the average of the pixels under it, weighted by a tent as
// wide as two output pixels, so edges stay smooth and nothing aliases.
RgbaFrame shrink(const RgbaFrame& frame, FrameSize size);

// A rectangle of pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Turning between the picture as shown and as stored: a video whose
// stored frames are turned `clockwise` degrees (0, 90, 180 or 270) to be
// shown. `stored` is the stored frame's size.
PixelRect stored_rect(const PixelRect& shown, FrameSize stored, int clockwise);
// The overlay turned back so that, placed at stored_rect, it shows upright.
RgbaFrame turn_to_stored(const RgbaFrame& shown, int clockwise);
// The size of the picture as shown.
FrameSize shown_size(FrameSize stored, int clockwise);

}  // namespace davrinex::exporter
