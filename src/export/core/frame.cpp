/*
 * The view's size at a scale is computed here, and an overlay is scanned once into per-row runs of
 * visible pixels.
 */
#include "export/core/frame.h"

namespace davrinex::exporter {

FrameSize view_size(int scale) {
  return {kViewSize.width * scale, kViewSize.height * scale};
}

CoverRuns cover_runs(const RgbaFrame& overlay) {
  CoverRuns cover;
  const FrameSize size = overlay.size();
  // One entry more than there are rows, so the last row also finds its end at first[y + 1].
  cover.first.reserve(static_cast<std::size_t>(size.height) + 1);
  for (int y = 0; y < size.height; ++y) {
    cover.first.push_back(cover.runs.size());
    const std::uint8_t* alpha = overlay.data() + static_cast<std::size_t>(y) * overlay.stride() + 3;
    int x = 0;
    while (x < size.width) {
      while (x < size.width && alpha[static_cast<std::size_t>(x) * 4] == 0) {
        ++x;
      }
      const int begin = x;
      while (x < size.width && alpha[static_cast<std::size_t>(x) * 4] != 0) {
        ++x;
      }
      // Alphas 0, 5, 5, 0, 9 give [1, 3) and [4, 5); trailing clear pixels give no run.
      if (begin < x) {
        cover.runs.emplace_back(begin, x);
      }
    }
  }
  cover.first.push_back(cover.runs.size());
  return cover;
}

}  // namespace davrinex::exporter
