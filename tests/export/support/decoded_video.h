// Videos read back through FFmpeg's libraries for the tests, by one loop of
// their own rather than the exporter's reader: every frame of the file's
// video stream decoded in display order with its time stamp, through the
// decoder named or FFmpeg's own for the stream, and every packet of every
// stream as it is stored. What the loop finds wrong is counted, not raised:
// whether a file must read cleanly is for each test to say (the readings
// below that keep frames fail the calling test on a file that does not).
// On top of it: the frames in their own pixel format with the audio copied
// (DecodedVideo), and the frames converted to RGBA (RgbaVideo).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/core/frame.h"

namespace davrinex::exporter::testing {

// How much the decoder checks: `lenient` as a player decodes; `strict`
// checks every CRC and rule of the bitstream, refuses a packet at the least
// damage, and counts every frame it marks damaged as an error.
enum class Checking { lenient, strict };

struct VideoReading {
  std::string decoder = "";  // by name; empty for FFmpeg's own for the stream
  Checking checking = Checking::lenient;
};

// What the container says of the file and its video stream, and how the
// reading went.
struct VideoFile {
  int errors = 0;           // what failed: opening, reading, decoding
  std::string first_error;  // the first of them, in words
  int stream = -1;          // the video stream's index
  std::string codec;        // the video's codec, as FFmpeg names it
  AVRational time_base{1, 1};
  AVRational average_rate{0, 1};           // the stream's average frame rate, {0, 1} when unknown
  AVRational real_rate{0, 1};              // the lowest rate that times every frame (r_frame_rate)
  int clockwise = 0;                       // the display matrix's turn, to the nearest quarter
  std::int64_t duration = AV_NOPTS_VALUE;  // the container's, in AV_TIME_BASE units
  std::string creation_time;               // the container's tag, empty for none
  std::string audio_language;              // an audio stream's tag, empty for none
};

// A decoded frame and its time stamp in the stream's time base: the
// decoder's best effort, or one after the frame before where it has none.
using FrameTaker = std::function<void(const AVFrame& frame, std::int64_t pts)>;
// A packet as the file stores it, with its stream, which is the video
// stream read or another.
enum class PacketOf { the_video, another_stream };
using PacketTaker =
    std::function<void(const AVPacket& packet, const AVStream& stream, PacketOf of)>;

// Reads `file` once: every packet to `packets` (when given), then the video
// stream's packets into the decoder and every frame to `frames` (when given;
// without it nothing is decoded).
VideoFile read_video_file(const std::filesystem::path& file, const VideoReading& reading,
                          const FrameTaker& frames, const PacketTaker& packets = {});

// A frame in its own pixel format, every plane copied.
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
  // The number a source of tests/export/video_fixture.h carries in its
  // top left corner.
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
  AVRational frame_rate{0, 1};  // the average, or r_frame_rate where that is unknown
  int clockwise = 0;
  std::string codec;
  std::string creation_time;
  std::string audio_language;
  std::vector<DecodedFrame> frames;
  std::vector<CopiedPacket> audio;      // every audio packet, in order
  std::vector<double> seconds() const;  // each frame's time stamp
};

// Every frame and audio packet of `file`; fails the calling test unless
// the file reads cleanly.
DecodedVideo read_video(const std::filesystem::path& file);

// How a frame becomes RGBA, each pixel from its own sample (no filtering):
// with swscale's defaults for the matrix and range, or as the frame's tags
// say (BT.709 or BT.601, limited or full range) with accurate rounding.
enum class RgbaConversion { swscale_defaults, as_tagged };

struct RgbaVideo {
  VideoFile file;
  std::string pixel_format;  // as decoded, of the last frame
  FrameSize size;            // of the last frame
  // The colour tags of the last frame.
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  std::vector<std::int64_t> pts;  // of each frame, in the stream's time base
  std::vector<RgbaFrame> frames;
};

// Every frame of `file` as RGBA, through the decoder named (empty for
// FFmpeg's own); fails the calling test unless the file reads cleanly.
RgbaVideo decode_rgba(const std::filesystem::path& file, RgbaConversion conversion,
                      const std::string& decoder = "");

}  // namespace davrinex::exporter::testing
