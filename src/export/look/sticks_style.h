// Frames of either look at any size, drawn with cairo: every shape
// anti-aliased, its edge pixels partly covered. The frame is the window's
// view (637 x 210, the gimbals at the knob homes) scaled by any factor, so
// that the frames of every size line up with the picture. `window` draws
// the window's three-circle knobs, `sticks` a gimbal frame per stick with
// its travel limits, centre cross, the stick's dot, its fading trail and,
// when asked, its numbers under it. The whole-scale frames of the window
// look, which keep the stick view's own pixels, are window_look.h's.
#pragma once

#include <array>
#include <span>
#include <string>

#include "export/core/options.h"
#include "export/look/look.h"
#include "export/look/trail.h"
#include "export/look/window_look.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

// The frame of a look `width` pixels wide: the view's height at that
// width, rounded, with the band for the numbers below it when the sticks
// style shows them.
FrameSize look_size(const Look& look, int width);

// The factor from view pixels to frame pixels at that width.
double look_scale(int width);

// Pixels of a frame's colour: straight (RGBA as PNG and the encoders take
// it) or premultiplied by alpha (for laying the frame over a video).
enum class Alpha { straight, premultiplied };

class LookRenderer {
 public:
  // Frames `width` pixels wide (at least 1), of `size` (look_size when
  // not given: a video may ask for one column more). `picture` is the
  // stick view's background (640 x 222), or the same drawing at a larger
  // size (a sharper one), which is fitted to the frame.
  LookRenderer(const Bitmap& picture, const Look& look, int width,
               std::optional<FrameSize> size = std::nullopt);

  FrameSize size() const { return size_; }

  // Draws the frame of `values` with its trail (trail_points: oldest
  // first, the last at the frame's moment) into `frame`, resized to size()
  // when it differs.
  void render(const StickSample& values, std::span<const TrailPoint> trail, RgbaFrame& frame,
              Alpha alpha = Alpha::straight) const;
  // The same pixels with straight alpha. A frame this renderer drew last
  // is drawn again only inside the boxes of what moves, its last ones and
  // its new ones: the background is put back there, and what moves drawn
  // and converted there alone. Says what it changed.
  Redrawn render(const StickSample& values, std::span<const TrailPoint> trail,
                 OverlayFrame& frame) const;

 private:
  void paint_background(const Bitmap& picture);

  Look look_;
  double scale_;
  FrameSize size_;
  // The background, with the sticks style's gimbals on it: premultiplied,
  // in cairo's byte order.
  std::vector<std::uint8_t> background_;
};

// One frame of either look at any width, without a renderer kept between
// frames: for callers that draw few frames (compositing over a video).
RgbaFrame render_look(const Bitmap& picture, const Look& look, int width, const StickSample& values,
                      std::span<const TrailPoint> trail, Alpha alpha = Alpha::straight);

// The numbers the sticks style writes under the left and the right gimbal
// with ValueText `kind` (none counts as mapped): "yaw +12   gas -40" and
// "roll -30   nick +5". Each number has the sign of the way its dot moved
// from the centre, right and up positive, on both gimbals.
std::array<std::string, 2> value_texts(const StickSample& values, Layout layout, ValueText kind);

// Where the dots of the left and the right gimbal stand from their centres
// in view pixels, right and up positive.
struct DotOffset {
  double right = 0;
  double up = 0;
};
std::array<DotOffset, 2> dot_offsets(const StickSample& values, Layout layout);

}  // namespace davrinex::exporter
