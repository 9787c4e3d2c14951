/*
 * Picks single frames out of a video and turns them into small upright pictures with the overlay
 * on them. overlaid_stills reads the video once from the start, and a frame that reaches the next
 * wanted moment goes through rgba_of, blend and shown_still in that order. Blending comes before
 * shrinking and turning because the overlay's corner is given in pixels of the stored picture.
 */
#include "export/composite/report_stills.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>
#include <optional>

#include "export/core/time_map.h"
#include "export/look/onto_overlay.h"
#include "export/video/source.h"

namespace davrinex::exporter {
namespace {

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The decoded frame as 8-bit RGBA at its stored size.
RgbaFrame rgba_of(const AVFrame& frame) {
  RgbaFrame rgba({frame.width, frame.height});
  // Both sizes are the same, so only the pixel format changes.
  SwsContext* scaler = sws_getContext(
      frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
      frame.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler == nullptr) {
    throw VideoInputError("a frame cannot be turned into RGB for the report");
  }
  // swscale expects arrays of planes; packed RGBA fills just the first.
  std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
  int strides[4] = {static_cast<int>(rgba.stride()), 0, 0, 0};
  sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
  sws_freeContext(scaler);
  return rgba;
}

// The overlay (premultiplied, its alpha times its opacity) over the frame
// with its top left at the corner; what lies outside is cut off.
void blend(RgbaFrame& frame, const PlacedOverlay& overlay) {
  // The image is dereferenced unchecked: the caller has to rule out a null one.
  const RgbaFrame& image = *overlay.image;
  const FrameSize to = frame.size();
  const FrameSize from = image.size();
  for (int y = 0; y < from.height; ++y) {
    const int ty = overlay.corner.y + y;
    if (ty < 0 || ty >= to.height) {
      continue;
    }
    for (int x = 0; x < from.width; ++x) {
      const int tx = overlay.corner.x + x;
      if (tx < 0 || tx >= to.width) {
        continue;
      }
      const std::uint8_t* o = image.data() + static_cast<std::size_t>(y) * image.stride() +
                              static_cast<std::size_t>(x) * 4;
      std::uint8_t* p = frame.data() + static_cast<std::size_t>(ty) * frame.stride() +
                        static_cast<std::size_t>(tx) * 4;
      // The overlay's colours already carry their alpha, so they are scaled by the opacity alone.
      // With alpha 128 and opacity 0.5, keep is about 0.749; an overlay value of 100 over 200
      // gives 50 + 149.8, stored as 200 after rounding.
      const double keep = 1 - o[3] / 255.0 * overlay.opacity;
      for (int c = 0; c < 3; ++c) {
        p[c] = static_cast<std::uint8_t>(
            std::clamp(o[c] * overlay.opacity + p[c] * keep + 0.5, 0.0, 255.0));
      }
    }
  }
}

// The frame shrunk by a whole factor (the mean of each block) to at most
// kStillWidth across, then turned `clockwise` degrees as it is shown.
RgbaFrame shown_still(const RgbaFrame& frame, int clockwise) {
  const FrameSize size = frame.size();
  const bool across = clockwise == 90 || clockwise == 270;
  const int shown_width = across ? size.height : size.width;
  // Rounded up, so the still never exceeds kStillWidth: 1920 gives factor 3 and 640 across, 2704
  // gives factor 5 and 540. For a quarter turn the stored height is what counts, as it becomes the
  // width.
  const int factor = std::max(1, (shown_width + kStillWidth - 1) / kStillWidth);
  // Columns and rows left over by the division are dropped: 2704 at factor 5 uses 2700 columns and
  // ignores the last 4.
  const FrameSize small{std::max(1, size.width / factor), std::max(1, size.height / factor)};
  RgbaFrame shrunk(small);
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      int sums[4] = {};
      for (int dy = 0; dy < factor; ++dy) {
        const std::uint8_t* p = frame.data() +
                                static_cast<std::size_t>(y * factor + dy) * frame.stride() +
                                static_cast<std::size_t>(x * factor) * 4;
        for (int dx = 0; dx < factor; ++dx, p += 4) {
          for (int c = 0; c < 4; ++c) {
            sums[c] += p[c];
          }
        }
      }
      std::uint8_t* out = shrunk.data() + static_cast<std::size_t>(y) * shrunk.stride() +
                          static_cast<std::size_t>(x) * 4;
      for (int c = 0; c < 4; ++c) {
        out[c] = static_cast<std::uint8_t>(sums[c] / (factor * factor));
      }
      // blend leaves the frame's alpha byte alone, so the still is made opaque here.
      out[3] = 255;
    }
  }
  // An angle other than these three, 0 included, leaves the picture unturned.
  if (clockwise != 90 && clockwise != 180 && clockwise != 270) {
    return shrunk;
  }
  const int w = small.width;
  const int h = small.height;
  RgbaFrame turned(across ? FrameSize{h, w} : small);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each source pixel is sent to its new place. For w = 4 and h = 3, the top left pixel lands
      // at (2, 0) for 90 degrees, the top right of the 3 by 4 result, and at (0, 3) for 270, its
      // bottom left.
      const int tx = clockwise == 90 ? h - 1 - y : clockwise == 180 ? w - 1 - x : y;
      const int ty = clockwise == 90 ? x : clockwise == 180 ? h - 1 - y : w - 1 - x;
      std::copy_n(shrunk.data() + static_cast<std::size_t>(y) * shrunk.stride() +
                      static_cast<std::size_t>(x) * 4,
                  4,
                  turned.data() + static_cast<std::size_t>(ty) * turned.stride() +
                      static_cast<std::size_t>(tx) * 4);
    }
  }
  return turned;
}

}  // namespace

std::vector<EvidenceStill> overlaid_stills(const OntoSettings& onto, const LogTrack& log, int scale,
                                           const Look& look, const Bitmap& picture,
                                           const std::vector<double>& moments_s) {
  std::vector<EvidenceStill> stills;
  // Without moments the video is not even opened.
  if (moments_s.empty()) {
    return stills;
  }
  VideoSource source(onto.video);
  const VideoStreamInfo& video = source.video();
  const OntoLayout layout = plan_onto({video.stored, video.clockwise}, onto, scale, look);
  OntoOverlay overlay(picture, look, layout);
  const FrameMoments moments{onto.time_map, log.timeline.end_ms()};
  const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!frame || !packet) {
    throw VideoInputError("out of memory");
  }
  // Times count from the first decoded frame, as in composite_video, so both ask the time map
  // about the same instant.
  std::optional<std::int64_t> first_pts;
  std::size_t next = 0;
  // Only as far as the last moment: the rest of the video is not decoded.
  while (next < moments_s.size()) {
    const VideoSource::Item item = source.next(*frame, *packet);
    if (item == VideoSource::Item::end) {
      break;
    }
    if (item == VideoSource::Item::packet) {
      av_packet_unref(packet.get());
      continue;
    }
    if (!first_pts) {
      first_pts = frame->pts;
    }
    const double seconds = static_cast<double>(frame->pts - *first_pts) * av_q2d(video.time_base);
    // The small tolerance keeps rounding in the time stamp from pushing a moment on to the
    // following frame.
    if (seconds + 1e-6 >= moments_s[next]) {
      RgbaFrame rgba = rgba_of(*frame);
      const std::optional<double> ms = moments.at(seconds);
      // A frame outside the log still becomes a still, just without an overlay.
      if (ms) {
        const PlacedOverlay placed = overlay.draw_at(log, *ms);
        if (placed.image != nullptr && placed.opacity > 0) {
          blend(rgba, placed);
        }
      }
      stills.push_back({seconds, onto.time_map.offset_s + onto.time_map.rate * seconds,
                        shown_still(rgba, video.clockwise)});
      // One frame can answer several moments: at 30 frames a second, the frame at 1.033 s serves
      // both 1.01 and 1.02. The result may therefore be shorter than the list of moments, as it
      // also is when the video ends early.
      while (next < moments_s.size() && moments_s[next] <= seconds + 1e-6) {
        ++next;
      }
    }
    av_frame_unref(frame.get());
  }
  return stills;
}

}  // namespace davrinex::exporter
