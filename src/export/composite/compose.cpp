/*
 * Blends a premultiplied RGBA overlay into a video frame in place, without converting the frame.
 * compose checks the format, gets from affine_of the linear map from RGB to code values, and runs
 * blend_component once for each of the three colour components, with a byte or a 16-bit word as
 * the sample type. The cover runs limit the work to samples under covered pixels. video_colour
 * supplies the matrix and range that the map needs, and code_values applies the same map to a
 * single colour.
 */
#include "export/composite/compose.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace davrinex::exporter {
namespace {

// A component of the frame as the loops see it: where its samples lie and
// how the overlay's RGB becomes its code value.
struct Component {
  std::uint8_t* plane = nullptr;
  // Bytes from one row to the next; FFmpeg allows it to be negative, for frames stored bottom up.
  int linesize = 0;
  int step = 0;    // bytes from one sample to the next
  int offset = 0;  // bytes before the first
  int shift = 0;   // bits below the value in its word
  int depth = 8;
  int log2_w = 0;  // chroma subsampling
  int log2_h = 0;
  // value = offset_value x alpha + weights . premultiplied RGB
  double base = 0;
  std::array<double, 3> weights{};
};

struct Luma {
  double kr;
  double kb;
};

// Gives the red and blue shares of luma; green is the rest up to 1. The default serves BT.709,
// since affine_of deals with RGB before it asks.
Luma luma_of(ColourMatrix matrix) {
  switch (matrix) {
    case ColourMatrix::bt601:
      return {0.299, 0.114};
    case ColourMatrix::bt2020:
      return {0.2627, 0.0593};
    default:
      return {0.2126, 0.0722};
  }
}

// The affine map from 8-bit RGB to the three components' code values:
// value_c = base_c + weights_c . (r, g, b).
struct Affine {
  std::array<double, 3> base{};
  std::array<std::array<double, 3>, 3> weights{};
};

// Limited range scales with depth: white has luma 16 + 219 = 235 at 8 bits and 64 + 876 = 940 at
// 10. Each chroma row's weights add up to zero, so greys land on the chroma base, 128 or 512. RGB
// is only stretched to the largest code value, with no base.
Affine affine_of(VideoColour video, int depth) {
  Affine a;
  const double top = std::ldexp(1.0, depth) - 1;  // the largest code value
  if (video.matrix == ColourMatrix::rgb) {
    for (int c = 0; c < 3; ++c) {
      a.weights[c][c] = top / 255;
    }
    return a;
  }
  const Luma k = luma_of(video.matrix);
  const double kg = 1 - k.kr - k.kb;
  // Y' and the colour differences of R'G'B' in 0..1.
  const std::array<double, 3> y{k.kr, kg, k.kb};
  const std::array<double, 3> pb{-k.kr / (2 * (1 - k.kb)), -kg / (2 * (1 - k.kb)), 0.5};
  const std::array<double, 3> pr{0.5, -kg / (2 * (1 - k.kr)), -k.kb / (2 * (1 - k.kr))};
  const double unit = std::ldexp(1.0, depth - 8);  // 8-bit steps at this depth
  const double y_scale = video.full_range ? top : 219 * unit;
  const double c_scale = video.full_range ? top : 224 * unit;
  a.base = {video.full_range ? 0 : 16 * unit, 128 * unit, 128 * unit};
  for (int i = 0; i < 3; ++i) {
    a.weights[0][i] = y[i] * y_scale / 255;
    a.weights[1][i] = pb[i] * c_scale / 255;
    a.weights[2][i] = pr[i] * c_scale / 255;
  }
  return a;
}

// Works per sample rather than per pixel, because one chroma sample may stand for several pixels.
// For each sample row it gathers the spans under covered pixels, then averages the overlay over
// each sample's pixels and mixes that with the value already there. Word must be wide enough for
// depth + shift bits.
template <typename Word>
void blend_component(const Component& c, int frame_w, int frame_h, const RgbaFrame& overlay,
                     const CoverRuns& cover, Point corner, double opacity) {
  // The overlay's rectangle cut to the frame, ends exclusive. Later indexes into the overlay
  // subtract corner again, so a negative corner skips its first rows or columns.
  const int x0 = std::max(corner.x, 0);
  const int y0 = std::max(corner.y, 0);
  const int x1 = std::min(corner.x + overlay.size().width, frame_w);
  const int y1 = std::min(corner.y + overlay.size().height, frame_h);
  if (x0 >= x1 || y0 >= y1) {
    return;
  }
  const Word mask = static_cast<Word>((1u << c.depth) - 1);
  const double top = static_cast<double>(mask);
  const double alpha_unit = opacity / 255;
  const std::uint8_t* pixels = overlay.data();
  const std::size_t stride = overlay.stride();
  std::vector<std::pair<int, int>> spans;  // samples across [first, last] to blend in a row
  // Sample rows touched by the rectangle, the last inclusive: pixel rows 3 to 5 at log2_h 1 give
  // sample rows 1 and 2.
  for (int cy = y0 >> c.log2_h; cy <= (y1 - 1) >> c.log2_h; ++cy) {
    std::uint8_t* row = c.plane + static_cast<std::ptrdiff_t>(cy) * c.linesize + c.offset;
    const int py_begin = std::max(cy << c.log2_h, y0);
    const int py_end = std::min((cy + 1) << c.log2_h, y1);
    // Counts the pixel rows this sample row has inside the frame, including those outside the
    // overlay. In a frame 5 rows high at log2_h 1, the last sample row has just one.
    const int rows_in_frame = std::min((cy + 1) << c.log2_h, frame_h) - (cy << c.log2_h);
    // The samples that the covered pixels of these rows fall on.
    spans.clear();
    for (int py = py_begin; py < py_end; ++py) {
      const auto oy = static_cast<std::size_t>(py - corner.y);
      for (std::size_t r = cover.first[oy]; r < cover.first[oy + 1]; ++r) {
        const int begin = std::max(cover.runs[r].first + corner.x, x0);
        const int end = std::min(cover.runs[r].second + corner.x, x1);
        if (begin < end) {
          // Runs end exclusively and spans inclusively, hence end - 1 before the shift.
          spans.emplace_back(begin >> c.log2_w, (end - 1) >> c.log2_w);
        }
      }
    }
    if (spans.empty()) {
      continue;
    }
    // Several pixel rows can give overlapping spans for one sample row. Sorting them and starting
    // after done blends each sample once; a second pass would lay the overlay over its own result.
    std::sort(spans.begin(), spans.end());
    int done = -1;  // the last sample blended in this row
    for (const auto& [first, last] : spans) {
      for (int cx = std::max(first, done + 1); cx <= last; ++cx) {
        const int px_begin = std::max(cx << c.log2_w, x0);
        const int px_end = std::min((cx + 1) << c.log2_w, x1);
        unsigned alpha_sum = 0;
        double value_sum = 0;
        for (int py = py_begin; py < py_end; ++py) {
          const std::uint8_t* p = pixels + static_cast<std::size_t>(py - corner.y) * stride +
                                  static_cast<std::size_t>(px_begin - corner.x) * 4;
          for (int px = px_begin; px < px_end; ++px, p += 4) {
            if (p[3] != 0) {
              alpha_sum += p[3];
              value_sum +=
                  c.base * p[3] + c.weights[0] * p[0] + c.weights[1] * p[1] + c.weights[2] * p[2];
            }
          }
        }
        // Nothing visible falls on this sample, so its bytes stay as they were.
        if (alpha_sum == 0) {
          continue;
        }
        const int samples =
            rows_in_frame * (std::min((cx + 1) << c.log2_w, frame_w) - (cx << c.log2_w));
        // Dividing by all the sample's pixels in the frame gives the overlay just its share: one
        // opaque pixel of four at opacity 1 gives 255 / 255 / 4 = 0.25, and three quarters of the
        // old value remain.
        const double alpha = alpha_sum * alpha_unit / samples;  // 0..1
        // No division by 255 here: base already carries it, and the premultiplied RGB needs none.
        const double value = value_sum * opacity / samples;     // premultiplied
        Word* word = reinterpret_cast<Word*>(row + static_cast<std::ptrdiff_t>(cx) * c.step);
        Word raw = 0;
        std::memcpy(&raw, word, sizeof raw);
        const double under = static_cast<double>((raw >> c.shift) & mask);
        const double out = std::clamp(std::nearbyint(value + under * (1 - alpha)), 0.0, top);
        // Replaces the value's own bits and keeps the others in the word, which in packed formats
        // can belong to another component.
        raw = static_cast<Word>((raw & ~static_cast<Word>(mask << c.shift)) |
                                static_cast<Word>(static_cast<Word>(out) << c.shift));
        std::memcpy(word, &raw, sizeof raw);
      }
      done = std::max(done, last);
    }
  }
}

}  // namespace

// RGB is decided by the pixel format alone and counts as full range whatever the frame's tags say.
VideoColour video_colour(const AVFrame& frame) {
  VideoColour colour;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  if (d != nullptr && (d->flags & AV_PIX_FMT_FLAG_RGB) != 0) {
    return {ColourMatrix::rgb, true};
  }
  switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_SMPTE240M:
      colour.matrix = ColourMatrix::bt709;
      break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_FCC:
      colour.matrix = ColourMatrix::bt601;
      break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      colour.matrix = ColourMatrix::bt2020;
      break;
    default:
      // Either side is enough: an untagged 1280 x 536 frame counts as BT.709.
      colour.matrix =
          frame.width >= 1280 || frame.height >= 720 ? ColourMatrix::bt709 : ColourMatrix::bt601;
      break;
  }
  switch (frame.color_range) {
    case AVCOL_RANGE_JPEG:
      colour.full_range = true;
      break;
    case AVCOL_RANGE_MPEG:
      colour.full_range = false;
      break;
    default: {
      const auto f = static_cast<AVPixelFormat>(frame.format);
      colour.full_range = f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P ||
                          f == AV_PIX_FMT_YUVJ444P || f == AV_PIX_FMT_YUVJ440P ||
                          f == AV_PIX_FMT_YUVJ411P;
      break;
    }
  }
  return colour;
}

bool can_compose(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (d == nullptr || d->nb_components < 3) {
    return false;
  }
  // These layouts do not hold plain samples that blend_component can address: palette indexes,
  // bit-packed data, hardware surfaces, floats, big-endian words and sensor mosaics.
  constexpr std::uint64_t kNot = AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                                 AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT |
                                 AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_BAYER;
  if ((d->flags & kNot) != 0) {
    return false;
  }
  for (int c = 0; c < 3; ++c) {
    const AVComponentDescriptor& comp = d->comp[c];
    // Each sample in a byte or a 16-bit word of its own.
    const int bytes = comp.depth + comp.shift <= 8 ? 1 : 2;
    if (comp.depth > 16 || comp.depth + comp.shift > 8 * bytes || comp.step < bytes) {
      return false;
    }
  }
  return true;
}

std::array<double, 3> code_values(Rgb colour, VideoColour video, int depth) {
  const Affine a = affine_of(video, depth);
  std::array<double, 3> out{};
  const std::array<double, 3> rgb{static_cast<double>(colour.r), static_cast<double>(colour.g),
                                  static_cast<double>(colour.b)};
  for (int c = 0; c < 3; ++c) {
    out[c] =
        a.base[c] + a.weights[c][0] * rgb[0] + a.weights[c][1] * rgb[1] + a.weights[c][2] * rgb[2];
  }
  return out;
}

void compose(AVFrame& frame, const RgbaFrame& overlay, Point corner, double opacity,
             VideoColour colour) {
  compose(frame, overlay, cover_runs(overlay), corner, opacity, colour);
}

// `cover` must come from this same overlay, as its rows are indexed by the overlay's. The format
// is checked before the opacity, so an unsupported one throws even when nothing would be drawn. A
// fourth component, such as the frame's own alpha, is left alone.
void compose(AVFrame& frame, const RgbaFrame& overlay, const CoverRuns& cover, Point corner,
             double opacity, VideoColour colour) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  if (!can_compose(format)) {
    throw std::invalid_argument(std::string("no drawing into ") +
                                (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "?"));
  }
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (opacity == 0) {
    return;
  }
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  const bool rgb = (d->flags & AV_PIX_FMT_FLAG_RGB) != 0;
  const Affine affine = affine_of(colour, d->comp[0].depth);
  for (int i = 0; i < 3; ++i) {
    const AVComponentDescriptor& comp = d->comp[i];
    Component c;
    c.plane = frame.data[comp.plane];
    c.linesize = frame.linesize[comp.plane];
    c.step = comp.step;
    c.offset = comp.offset;
    c.shift = comp.shift;
    c.depth = comp.depth;
    // Only Cb and Cr are subsampled; luma and RGB have a sample for each pixel.
    const bool chroma = !rgb && i > 0;
    c.log2_w = chroma ? d->log2_chroma_w : 0;
    c.log2_h = chroma ? d->log2_chroma_h : 0;
    // The base is weighted by alpha like the colour, so a half transparent pixel adds half of it
    // and the frame's value brings the rest.
    c.base = affine.base[i] / 255;  // per unit of 8-bit alpha
    c.weights = {affine.weights[i][0], affine.weights[i][1], affine.weights[i][2]};
    // The same test as in can_compose, so the word size checked there is the one used here.
    if (comp.depth + comp.shift <= 8) {
      blend_component<std::uint8_t>(c, frame.width, frame.height, overlay, cover, corner, opacity);
    } else {
      blend_component<std::uint16_t>(c, frame.width, frame.height, overlay, cover, corner, opacity);
    }
  }
}

}  // namespace davrinex::exporter
