/*
 * Works out where an overlay goes on a picture and reshapes its pixels to fit. place_overlay turns
 * a requested width into a scale to draw at and a size to show, then gets the corner from
 * place_corner. shrink brings the drawn frame to the shown size in two passes, with weights from
 * tent_taps. stored_rect and turn_to_stored apply the same turn, one to the rectangle and one to
 * the pixels, so a change to either must be matched in the other.
 */
#include "export/look/placement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace davrinex::exporter {
namespace {

// With space 1920, size 400 and margin 30 the results are 30, 760 and 1490. The middle ignores the
// margin. Nothing is clamped: a size of 2000 in the middle gives -40, so an overlay larger than
// the picture starts outside it.
int along(int space, int size, int margin, int where) {
  // where: 0 start, 1 middle, 2 end
  switch (where) {
    case 0:
      return margin;
    case 1:
      return (space - size) / 2;
    default:
      return space - size - margin;
  }
}

// The source pixels an output pixel takes and their weights, summing to 1.
struct Taps {
  int first = 0;
  std::vector<float> weights;
};

// Going from 6 pixels to 3, ratio and radius are 2. Output pixel 1 has its centre at 3 and takes
// source pixels 1 to 5 with weights 0.25, 0.75, 0.75, 0.25 and 0, which become 1/8, 3/8, 3/8, 1/8
// and 0 once divided by their sum of 2.
std::vector<Taps> tent_taps(int from, int to) {
  std::vector<Taps> result(static_cast<std::size_t>(to));
  const double ratio = static_cast<double>(from) / to;  // source pixels per output pixel
  // At a ratio of 1 the tent reaches exactly to the neighbours' centres, where its weight is 0, so
  // a side that keeps its length passes through unchanged.
  const double radius = std::max(ratio, 1.0);
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * ratio;
    const int first = std::max(0, static_cast<int>(std::floor(centre - radius)));
    const int last = std::min(from - 1, static_cast<int>(std::ceil(centre + radius)));
    Taps& taps = result[static_cast<std::size_t>(i)];
    taps.first = first;
    double sum = 0;
    for (int s = first; s <= last; ++s) {
      const double w = std::max(0.0, 1 - std::abs(s + 0.5 - centre) / radius);
      taps.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    // At the borders part of the tent falls outside the source. Dividing by the weight that is
    // left keeps an even area from darkening or turning clearer towards the edge.
    for (float& w : taps.weights) {
      w = static_cast<float>(w / sum);
    }
  }
  return result;
}

}  // namespace

RgbaFrame shrink(const RgbaFrame& frame, FrameSize size) {
  const FrameSize in = frame.size();
  // A side is never enlarged and never falls below one pixel. The frame itself must be at least
  // one pixel each way, since clamp needs its lower bound not to exceed its upper.
  size.width = std::clamp(size.width, 1, in.width);
  size.height = std::clamp(size.height, 1, in.height);
  if (size == in) {
    return frame;
  }
  const std::vector<Taps> across = tent_taps(in.width, size.width);
  const std::vector<Taps> down = tent_taps(in.height, size.height);
  // Across first, into floats, then down.
  std::vector<float> rows(static_cast<std::size_t>(in.height) * size.width * 4);
  for (int y = 0; y < in.height; ++y) {
    const std::uint8_t* src = frame.data() + static_cast<std::size_t>(y) * frame.stride();
    float* out = rows.data() + static_cast<std::size_t>(y) * size.width * 4;
    for (int x = 0; x < size.width; ++x, out += 4) {
      const Taps& taps = across[static_cast<std::size_t>(x)];
      const std::uint8_t* p = src + static_cast<std::size_t>(taps.first) * 4;
      float acc[4] = {0, 0, 0, 0};
      for (const float w : taps.weights) {
        for (int c = 0; c < 4; ++c) {
          acc[c] += w * p[c];
        }
        p += 4;
      }
      std::memcpy(out, acc, sizeof acc);
    }
  }
  RgbaFrame result(size);
  const std::size_t row_floats = static_cast<std::size_t>(size.width) * 4;
  for (int y = 0; y < size.height; ++y) {
    const Taps& taps = down[static_cast<std::size_t>(y)];
    std::uint8_t* out = result.data() + static_cast<std::size_t>(y) * result.stride();
    for (std::size_t i = 0; i < row_floats; i += 4) {
      float acc[4] = {0, 0, 0, 0};
      const float* p = rows.data() + static_cast<std::size_t>(taps.first) * row_floats + i;
      for (const float w : taps.weights) {
        for (int c = 0; c < 4; ++c) {
          acc[c] += w * p[c];
        }
        p += row_floats;
      }
      // Alpha is rounded before the colours because its rounded value is their upper limit.
      const float alpha = std::clamp(std::nearbyint(acc[3]), 0.0f, 255.0f);
      out[i + 3] = static_cast<std::uint8_t>(alpha);
      for (int c = 0; c < 3; ++c) {
        // Premultiplied: no colour above its alpha.
        out[i + c] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(acc[c]), 0.0f, alpha));
      }
    }
  }
  return result;
}

Point place_corner(FrameSize picture, FrameSize overlay, const OverlayPosition& position,
                   int margin) {
  // A point is taken as given: margin and both sizes play no part, and it may lie outside the
  // picture.
  if (!position.anchor) {
    return position.corner;
  }
  int across = 1;
  int down = 1;
  switch (*position.anchor) {
    case Anchor::top_left:
      across = 0, down = 0;
      break;
    case Anchor::top_center:
      across = 1, down = 0;
      break;
    case Anchor::top_right:
      across = 2, down = 0;
      break;
    case Anchor::bottom_left:
      across = 0, down = 2;
      break;
    case Anchor::bottom_center:
      across = 1, down = 2;
      break;
    case Anchor::bottom_right:
      across = 2, down = 2;
      break;
    case Anchor::center:
      across = 1, down = 1;
      break;
  }
  return {along(picture.width, overlay.width, margin, across),
          along(picture.height, overlay.height, margin, down)};
}

int margin_pixels(std::optional<int> margin, FrameSize picture) {
  if (margin) {
    return *margin;
  }
  return static_cast<int>(std::lround(picture.height * kOntoMarginPercent / 100));
}

OverlayPlacement place_overlay(FrameSize picture, std::optional<OverlayWidth> width,
                               int default_scale, const OverlayPosition& position, int margin) {
  OverlayPlacement result;
  if (!width) {
    result.scale = default_scale;
    result.drawn = view_size(default_scale);
    result.shown = result.drawn;
  } else {
    const double pixels = width->percent ? width->value * picture.width / 100.0 : width->value;
    const int shown_width = static_cast<int>(std::lround(pixels));
    if (shown_width < 1) {
      throw std::invalid_argument("--size gives an overlay under one pixel wide");
    }
    // Tested before the scale is derived, so that rounding up below cannot pass kMaxScale.
    if (shown_width > kViewSize.width * kMaxScale) {
      throw std::invalid_argument("--size gives an overlay of " + std::to_string(shown_width) +
                                  " pixels; at most " +
                                  std::to_string(kViewSize.width * kMaxScale));
    }
    // Division rounded up, so the drawn view is never narrower than the shown one. If the view
    // were 300 wide, 750 would give 1049 / 300 = 3, drawn at 900 and shrunk, while 600 would give
    // exactly 2.
    result.scale = (shown_width + kViewSize.width - 1) / kViewSize.width;
    result.drawn = view_size(result.scale);
    if (shown_width == result.drawn.width) {
      result.shown = result.drawn;
    } else {
      // Keeps the view's proportions; a very narrow overlay still gets one row.
      const int shown_height =
          std::max(1, static_cast<int>(std::lround(static_cast<double>(kViewSize.height) *
                                                   shown_width / kViewSize.width)));
      result.shown = {shown_width, shown_height};
    }
  }
  result.corner = place_corner(picture, result.shown, position, margin);
  return result;
}

FrameSize shown_size(FrameSize stored, int clockwise) {
  return clockwise % 180 == 0 ? stored : FrameSize{stored.height, stored.width};
}

PixelRect stored_rect(const PixelRect& shown, FrameSize stored, int clockwise) {
  const int W = stored.width;
  const int H = stored.height;
  switch (clockwise) {
    case 90:  // stored (x, y) is shown at (H - 1 - y, x)
      // For a stored frame of 1920 x 1080, shown as 1080 x 1920, an overlay of 200 x 100 at (100,
      // 1700) lands at x = 1700, y = 1080 - 100 - 200 = 780, with a size of 100 x 200. The stored
      // top left is the shown rectangle's top right corner.
      return {shown.y, H - shown.x - shown.width, shown.height, shown.width};
    case 180:
      return {W - shown.x - shown.width, H - shown.y - shown.height, shown.width, shown.height};
    case 270:  // stored (x, y) is shown at (y, W - 1 - x)
      return {W - shown.y - shown.height, shown.x, shown.height, shown.width};
    default:
      return shown;
  }
}

RgbaFrame turn_to_stored(const RgbaFrame& shown, int clockwise) {
  const FrameSize in = shown.size();
  if (clockwise % 360 == 0) {
    return shown;
  }
  const FrameSize out_size = clockwise == 180 ? in : FrameSize{in.height, in.width};
  RgbaFrame out(out_size);
  // Walks the output, so each of its pixels is written once. For a shown image 3 wide and 2 high
  // at 90 degrees, the output is 2 by 3 and its pixel (0, 0) comes from (2, 0), the top right, in
  // line with stored_rect.
  for (int v = 0; v < out_size.height; ++v) {
    for (int u = 0; u < out_size.width; ++u) {
      // The shown pixel that stored pixel (u, v) of the overlay becomes.
      int x = u;
      int y = v;
      if (clockwise == 90) {
        x = in.width - 1 - v, y = u;
      } else if (clockwise == 180) {
        x = in.width - 1 - u, y = in.height - 1 - v;
      } else {
        x = v, y = in.height - 1 - u;
      }
      std::memcpy(
          out.data() + static_cast<std::size_t>(v) * out.stride() + static_cast<std::size_t>(u) * 4,
          shown.data() + static_cast<std::size_t>(y) * shown.stride() +
              static_cast<std::size_t>(x) * 4,
          4);
    }
  }
  return out;
}

}  // namespace davrinex::exporter
