// Source videos made with FFmpeg's libraries for the compositing tests. A
// source shows a moving pattern with its frame number in the top left
// corner (16 blocks of 4 x 4 pixels, one bit each, which
// DecodedFrame::number of support/decoded_video.h reads back) and may carry
// a sine tone, a display rotation and metadata.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <string>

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

}  // namespace davrinex::exporter::testing
