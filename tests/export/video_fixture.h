// Source videos made with FFmpeg's libraries for the compositing tests, and
// videos read back sample by sample. A source shows a moving pattern with
// its frame number in the top left corner (16 blocks of 4 x 4 pixels, one
// bit each) and may carry a sine tone, a display rotation and metadata.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace davrinex::exporter::testing {

struct VideoRecipe {
  std::string encoder = "libx264";  // "ffv1" for sizes H.264 cannot take
  int width = 640;
  int height = 360;
  AVPixelFormat pixels = AV_PIX_FMT_YUV420P;
  AVRational time_base{1, 30};
  AVRational frame_rate{30, 1};
  int frames = 12;
  bool variable_rate = false;  // steps of 1, 2 and 3 time-base units in turn
  int clockwise = 0;           // a display matrix turning it this far
  AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  bool video = true;
  bool audio = true;        // a 440 Hz sine, AAC, as long as the video
  bool fast_start = false;  // the index before the frames
  int lossless = 1;         // 1: the encoder's lossless mode
  // The movie header's creation time (and the tracks'), empty for none;
  // QuickTime's creation-date key, empty for none.
  std::string creation_time = "2026-05-01T10:00:00.000000Z";
  std::string quicktime_date;
};

// Writes the video; fails the calling test on an error.
void make_source_video(const std::filesystem::path& file, const VideoRecipe& recipe);

struct DecodedFrame {
  AVPixelFormat format = AV_PIX_FMT_NONE;
  int width = 0;
  int height = 0;
  AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  std::int64_t pts = 0;
  std::vector<std::vector<std::uint8_t>> planes;
  std::vector<int> linesizes;

  // Component c (0 Y or R, 1 Cb, 2 Cr) at pixel (x, y); for subsampled
  // chroma, the sample that pixel shares.
  int sample(int c, int x, int y) const;
  // The number the source pattern carries in the corner.
  int number() const;
};

struct CopiedPacket {
  int stream = 0;
  std::int64_t pts = 0;
  std::int64_t dts = 0;
  std::vector<std::uint8_t> data;
  friend bool operator==(const CopiedPacket&, const CopiedPacket&) = default;
};

struct DecodedVideo {
  AVRational time_base{1, 1};
  AVRational frame_rate{0, 1};
  int clockwise = 0;
  std::string codec;
  std::string creation_time;
  std::string audio_language;
  std::vector<DecodedFrame> frames;
  std::vector<CopiedPacket> audio;      // every audio packet, in order
  std::vector<double> seconds() const;  // each frame's time stamp
};

DecodedVideo read_video(const std::filesystem::path& file);

}  // namespace davrinex::exporter::testing
