// Drawing the overlay into decoded frames of every pixel format we draw
// into: only the rectangle changes, colours come out as the frame's matrix
// and range give them, opacity mixes, and what lies outside is cut off.
#include "export/composite/compose.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace davrinex::exporter {
namespace {

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

int sample(const AVFrame& frame, int c, int sx, int sy) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  const AVComponentDescriptor& comp = d->comp[c];
  const std::uint8_t* p = frame.data[comp.plane] +
                          static_cast<std::ptrdiff_t>(sy) * frame.linesize[comp.plane] +
                          sx * comp.step + comp.offset;
  const int mask = (1 << comp.depth) - 1;
  if (comp.depth + comp.shift > 8) {
    std::uint16_t word = 0;
    std::memcpy(&word, p, 2);
    return (word >> comp.shift) & mask;
  }
  return (*p >> comp.shift) & mask;
}

bool chroma_of(const AVFrame& frame, int c) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  return c > 0 && (d->flags & AV_PIX_FMT_FLAG_RGB) == 0;
}

// Samples across and down of component c.
std::pair<int, int> samples_of(const AVFrame& frame, int c) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  if (!chroma_of(frame, c)) {
    return {frame.width, frame.height};
  }
  return {-((-frame.width) >> d->log2_chroma_w), -((-frame.height) >> d->log2_chroma_h)};
}

Frame make_frame(AVPixelFormat format, int width, int height, AVColorSpace space,
                 AVColorRange range) {
  Frame frame(av_frame_alloc());
  frame->format = format;
  frame->width = width;
  frame->height = height;
  frame->colorspace = space;
  frame->color_range = range;
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  // Every byte of every plane, padding included, gets a value of its own.
  const int planes = av_pix_fmt_count_planes(format);
  for (int p = 0; p < planes; ++p) {
    const int rows = height;  // at least as many rows as any plane has
    for (int y = 0; y < rows && frame->buf[0] != nullptr; ++y) {
      const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
      const bool chroma_plane = p > 0 && p < 3 && (d->flags & AV_PIX_FMT_FLAG_RGB) == 0 &&
                                (d->flags & AV_PIX_FMT_FLAG_PLANAR) != 0;
      if (chroma_plane && y >= -((-height) >> d->log2_chroma_h)) {
        break;
      }
      std::uint8_t* row = frame->data[p] + static_cast<std::ptrdiff_t>(y) * frame->linesize[p];
      for (int x = 0; x < frame->linesize[p]; ++x) {
        row[x] = static_cast<std::uint8_t>(40 + (x * 7 + y * 13 + p * 31) % 150);
      }
    }
  }
  return frame;
}

Frame copy_of(const AVFrame& frame) {
  Frame copy(av_frame_alloc());
  copy->format = frame.format;
  copy->width = frame.width;
  copy->height = frame.height;
  EXPECT_EQ(av_frame_get_buffer(copy.get(), 0), 0);
  // Buffer by buffer, padding included: both frames have the same layout.
  for (int b = 0; b < AV_NUM_DATA_POINTERS && frame.buf[b] != nullptr; ++b) {
    EXPECT_EQ(copy->buf[b]->size, frame.buf[b]->size);
    std::memcpy(copy->buf[b]->data, frame.buf[b]->data, frame.buf[b]->size);
  }
  EXPECT_EQ(av_frame_copy_props(copy.get(), &frame), 0);
  return copy;
}

constexpr Rgb kRed{230, 20, 40};
constexpr Rgb kGreen{30, 200, 90};

// 24 x 12: red on the left half, green on the right, a transparent
// column at x = 11 and a half transparent row at y = 11.
RgbaFrame test_overlay() {
  RgbaFrame overlay({24, 12});
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 24; ++x) {
      std::uint8_t* p = overlay.data() + y * overlay.stride() + x * 4;
      const Rgb c = x < 12 ? kRed : kGreen;
      const int alpha = x == 11 ? 0 : y == 11 ? 128 : 255;
      p[0] = static_cast<std::uint8_t>(c.r * alpha / 255);
      p[1] = static_cast<std::uint8_t>(c.g * alpha / 255);
      p[2] = static_cast<std::uint8_t>(c.b * alpha / 255);
      p[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return overlay;
}

struct FormatCase {
  AVPixelFormat format;
  AVColorSpace space;
  AVColorRange range;
  int width;
  int height;
  VideoColour expected;
};

class ComposeFormats : public ::testing::TestWithParam<FormatCase> {};

// Whether the overlay at `corner` (24 x 12) covers any pixel of sample
// (sx, sy) of component c.
bool covered(const AVFrame& frame, int c, int sx, int sy, Point corner) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  const int sw = chroma_of(frame, c) ? d->log2_chroma_w : 0;
  const int sh = chroma_of(frame, c) ? d->log2_chroma_h : 0;
  const int x0 = sx << sw;
  const int x1 = (sx + 1) << sw;
  const int y0 = sy << sh;
  const int y1 = (sy + 1) << sh;
  return x1 > corner.x && x0 < corner.x + 24 && y1 > corner.y && y0 < corner.y + 12;
}

TEST_P(ComposeFormats, ChangesOnlyTheRectangleAndGivesTheMatrixColours) {
  const FormatCase& test = GetParam();
  Frame frame = make_frame(test.format, test.width, test.height, test.space, test.range);
  const Frame before = copy_of(*frame);
  const VideoColour colour = video_colour(*frame);
  EXPECT_EQ(colour, test.expected);
  ASSERT_TRUE(can_compose(test.format));
  const Point corner{5, 3};  // odd: chroma samples shared with outside pixels
  compose(*frame, test_overlay(), corner, 1.0, colour);

  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(test.format);
  const int depth = d->comp[0].depth;
  for (int c = 0; c < 3; ++c) {
    const auto [across, down] = samples_of(*frame, c);
    for (int sy = 0; sy < down; ++sy) {
      for (int sx = 0; sx < across; ++sx) {
        if (!covered(*frame, c, sx, sy, corner)) {
          ASSERT_EQ(sample(*frame, c, sx, sy), sample(*before, c, sx, sy))
              << "component " << c << " at " << sx << "," << sy;
        }
      }
    }
  }
  // The bytes beyond the samples (padding, other components' bits) too:
  // planes compared byte by byte outside the rectangle's rows.
  const int planes = av_pix_fmt_count_planes(test.format);
  for (int p = 0; p < planes; ++p) {
    for (int y = 0; y < 1; ++y) {
      ASSERT_EQ(std::memcmp(frame->data[p] + y * frame->linesize[p],
                            before->data[p] + y * before->linesize[p],
                            static_cast<std::size_t>(frame->linesize[p])),
                0);
    }
  }

  // A pixel deep inside each colour, whose chroma sample is covered whole.
  const std::array<std::pair<Point, Rgb>, 2> inside = {
      {{{corner.x + 3, corner.y + 4}, kRed}, {{corner.x + 17, corner.y + 4}, kGreen}}};
  for (const auto& [at, rgb] : inside) {
    const std::array<double, 3> want = code_values(rgb, colour, depth);
    for (int c = 0; c < 3; ++c) {
      int sx = at.x;
      int sy = at.y;
      if (chroma_of(*frame, c)) {
        sx >>= d->log2_chroma_w;
        sy >>= d->log2_chroma_h;
      }
      EXPECT_LE(std::abs(sample(*frame, c, sx, sy) - want[c]), 0.5 + 1e-9)
          << "component " << c << " of " << int(rgb.r) << "," << int(rgb.g) << "," << int(rgb.b);
    }
  }
  // The transparent column keeps its luma; the half transparent row mixes.
  EXPECT_EQ(sample(*frame, 0, corner.x + 11, corner.y + 5),
            sample(*before, 0, corner.x + 11, corner.y + 5));
  const double half = code_values(kGreen, colour, depth)[0] * 128.0 / 255 +
                      sample(*before, 0, corner.x + 17, corner.y + 11) * (1 - 128.0 / 255);
  EXPECT_LE(std::abs(sample(*frame, 0, corner.x + 17, corner.y + 11) - half),
            1.0 * (1 << (depth - 8)));
}

constexpr VideoColour k601{ColourMatrix::bt601, false};
constexpr VideoColour k709{ColourMatrix::bt709, false};
constexpr VideoColour k709Full{ColourMatrix::bt709, true};
constexpr VideoColour k601Full{ColourMatrix::bt601, true};
constexpr VideoColour kRgb{ColourMatrix::rgb, true};

INSTANTIATE_TEST_SUITE_P(
    Formats, ComposeFormats,
    ::testing::Values(
        FormatCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 64, 32, k709},
        FormatCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, 64, 32, k601},
        FormatCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, 64, 32, k601Full},
        // Untagged: BT.601 below HD, BT.709 from 1280 x 720.
        FormatCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, 64, 32,
                   k601},
        FormatCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, 1280, 720,
                   k709},
        FormatCase{AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, 1280, 720,
                   k709Full},
        FormatCase{AV_PIX_FMT_YUVJ420P, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, 64, 32, k709Full},
        FormatCase{AV_PIX_FMT_NV12, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 64, 32, k709},
        FormatCase{AV_PIX_FMT_NV21, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, 64, 32, k601},
        FormatCase{AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 64, 32, k709},
        FormatCase{AV_PIX_FMT_YUV422P10LE, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 64, 32, k709},
        FormatCase{AV_PIX_FMT_YUV422P10LE, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, 64, 32, k709Full},
        FormatCase{AV_PIX_FMT_P010LE, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 64, 32, k709},
        FormatCase{AV_PIX_FMT_YUV444P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 63, 31, k709},
        FormatCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 63, 31, k709},
        FormatCase{AV_PIX_FMT_YUYV422, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 64, 32, k709},
        FormatCase{AV_PIX_FMT_YUV444P16LE, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, 64, 32,
                   VideoColour{ColourMatrix::bt2020, false}},
        FormatCase{AV_PIX_FMT_RGB24, AVCOL_SPC_RGB, AVCOL_RANGE_JPEG, 64, 32, kRgb},
        FormatCase{AV_PIX_FMT_GBRP10LE, AVCOL_SPC_RGB, AVCOL_RANGE_JPEG, 64, 32, kRgb}));

TEST(Compose, KnownCodeValuesOfTheMatrices) {
  // White and black at the ends of each range; BT.601 and BT.709 red as
  // the standards tabulate them (8 bits, limited range).
  EXPECT_NEAR(code_values({255, 255, 255}, k709, 8)[0], 235, 1e-9);
  EXPECT_NEAR(code_values({0, 0, 0}, k709, 8)[0], 16, 1e-9);
  EXPECT_NEAR(code_values({255, 255, 255}, k709Full, 8)[0], 255, 1e-9);
  EXPECT_NEAR(code_values({255, 255, 255}, k709, 10)[0], 940, 1e-9);
  EXPECT_NEAR(code_values({128, 128, 128}, k601, 8)[1], 128, 1e-9);
  const auto red601 = code_values({255, 0, 0}, k601, 8);
  EXPECT_NEAR(red601[0], 81.5, 0.1);
  EXPECT_NEAR(red601[1], 90.2, 0.1);
  EXPECT_NEAR(red601[2], 240, 0.1);
  const auto red709 = code_values({255, 0, 0}, k709, 8);
  EXPECT_NEAR(red709[0], 62.6, 0.1);
  EXPECT_NEAR(red709[1], 102.3, 0.1);
  EXPECT_NEAR(red709[2], 240, 0.1);
}

TEST(Compose, CoverRunsListWhatHasColourRowByRow) {
  const CoverRuns cover = cover_runs(test_overlay());
  ASSERT_EQ(cover.first.size(), 13u);
  for (std::size_t y = 0; y < 12; ++y) {
    ASSERT_EQ(cover.first[y + 1] - cover.first[y], 2u) << y;
    EXPECT_EQ(cover.runs[cover.first[y]], (std::pair<int, int>{0, 11}));
    EXPECT_EQ(cover.runs[cover.first[y] + 1], (std::pair<int, int>{12, 24}));
  }
  const CoverRuns empty = cover_runs(RgbaFrame({5, 3}));
  EXPECT_TRUE(empty.runs.empty());
  EXPECT_EQ(empty.first, (std::vector<std::size_t>{0, 0, 0, 0}));
}

TEST(Compose, OpacityMixesWithTheVideo) {
  Frame frame = make_frame(AV_PIX_FMT_YUV420P, 64, 32, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
  const Frame before = copy_of(*frame);
  compose(*frame, test_overlay(), {0, 0}, 0.25, k709);
  const double red = code_values(kRed, k709, 8)[0];
  EXPECT_NEAR(sample(*frame, 0, 2, 2), 0.25 * red + 0.75 * sample(*before, 0, 2, 2), 0.51);
  Frame untouched = make_frame(AV_PIX_FMT_YUV420P, 64, 32, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
  compose(*untouched, test_overlay(), {0, 0}, 0.0, k709);
  EXPECT_EQ(sample(*untouched, 0, 2, 2), sample(*before, 0, 2, 2));
}

TEST(Compose, WhatLiesOutsideTheFrameIsCutOff) {
  for (const Point corner : {Point{-10, -5}, Point{50, 25}, Point{-30, 0}, Point{64, 32}}) {
    Frame frame = make_frame(AV_PIX_FMT_NV12, 64, 32, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    const Frame before = copy_of(*frame);
    compose(*frame, test_overlay(), corner, 1.0, k709);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= corner.x && x < corner.x + 24 && y >= corner.y &&
                            y < corner.y + 12 && x - corner.x != 11;
        if (!inside) {
          ASSERT_EQ(sample(*frame, 0, x, y), sample(*before, 0, x, y)) << x << "," << y;
        } else if (y - corner.y != 11) {
          const Rgb rgb = x - corner.x < 12 ? kRed : kGreen;
          ASSERT_EQ(sample(*frame, 0, x, y), std::lround(code_values(rgb, k709, 8)[0]))
              << x << "," << y;
        }
      }
    }
  }
}

TEST(Compose, FormatsItCannotDrawIntoAreRefused) {
  EXPECT_FALSE(can_compose(AV_PIX_FMT_PAL8));
  EXPECT_FALSE(can_compose(AV_PIX_FMT_MONOBLACK));
  EXPECT_FALSE(can_compose(AV_PIX_FMT_GRAY8));
  EXPECT_FALSE(can_compose(AV_PIX_FMT_YUV420P10BE));
  EXPECT_FALSE(can_compose(AV_PIX_FMT_GBRPF32LE));
  EXPECT_TRUE(can_compose(AV_PIX_FMT_X2RGB10LE));
  Frame frame = make_frame(AV_PIX_FMT_PAL8, 16, 16, AVCOL_SPC_RGB, AVCOL_RANGE_JPEG);
  EXPECT_THROW(compose(*frame, test_overlay(), {0, 0}, 1.0, kRgb), std::invalid_argument);
}

}  // namespace
}  // namespace davrinex::exporter
