// Checks of what a drawing into a reused frame says it changed.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "export/look/window_look.h"

namespace davrinex::exporter {

// The first pixel outside the boxes of `changed` where `after` differs
// from `before` (the frame as the drawing found it), as "x, y"; nothing
// when every change lies inside them, or the drawing says it changed all.
inline std::optional<std::string> changed_outside(const RgbaFrame& before, const RgbaFrame& after,
                                                  const Redrawn& changed) {
  if (changed.whole) {
    return std::nullopt;
  }
  if (before.size() != after.size()) {
    return "a frame of another size";
  }
  for (int y = 0; y < after.size().height; ++y) {
    for (int x = 0; x < after.size().width; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * after.stride() + static_cast<std::size_t>(x) * 4;
      const bool inside =
          std::any_of(changed.boxes.begin(), changed.boxes.end(), [&](const PixelBox& b) {
            return b.left <= x && x < b.right && b.top <= y && y < b.bottom;
          });
      if (!inside && std::memcmp(before.data() + at, after.data() + at, 4) != 0) {
        return std::to_string(x) + ", " + std::to_string(y);
      }
    }
  }
  return std::nullopt;
}

}  // namespace davrinex::exporter
