// The stick view's background: the face of a radio-control transmitter in
// light metallic grey, seen face-on, with its two stick gimbals centred at
// units (121, 105) and (522, 105). Everything is computed from its
// geometry, lit by one light from the upper left; the same bytes come out
// on every run. At scale 1 it is the program's picture
// (assets/transmitter.bmp, written by tools/make_transmitter); at any
// other scale the same shapes and lettering are drawn at that resolution.
#pragma once

#include "artwork/canvas.h"
#include "presentation/bitmap.h"

namespace davrinex::draw {

inline constexpr int kTransmitterWidth = 640;
inline constexpr int kTransmitterHeight = 222;

// The drawing at `scale` pixels per unit: 640 x 222 units, the pixels
// ceil(640 x scale) x ceil(222 x scale).
Canvas draw_transmitter(double scale = 1);

// The drawing as a bitmap, dithered to 8 bits as the program's picture is.
Bitmap transmitter_picture(double scale = 1);

// Any canvas as a bitmap, dithered to 8 bits.
Bitmap to_bitmap(const Canvas& canvas);

}  // namespace davrinex::draw
