// Compositing through FFmpeg's own program, as the Windows exporter does:
// one ffmpeg reads the video's description (`ffmpeg -i`), a second decodes
// it to raw RGBA frames on its standard output, turned upright, one per
// frame of the video; the overlay is drawn into each by blend(); a third
// encodes them with the source's audio copied. Plain values only: the
// processes are the platform's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/core/frame.h"
#include "export/core/options.h"
#include "export/ffmpeg_exe/ffmpeg_command.h"

namespace davrinex::exporter {

// A video as `ffmpeg -i` describes its first video stream.
struct ProbedVideo {
  FrameSize size;         // as shown: ffmpeg's decoder turns the frames upright
  FrameRate rate{0, 1};   // {0, 1} when unknown
  double duration_s = 0;  // 0 when unknown
  bool audio = false;     // it has an audio stream
};

// What `ffmpeg -i VIDEO` wrote on its standard error: the first video
// stream's size, frame rate and turn, the file's duration; nothing when it
// names no video stream.
std::optional<ProbedVideo> read_probe(const std::string& text);

// The reason ffmpeg gives for a file it cannot open: the text after the
// file's name on the line that names it, else its last line.
std::string probe_failure(const std::string& text, const std::string& video);

// The frames the video will give, as far as its description tells: for
// progress only.
std::int64_t probed_frames(const ProbedVideo& video);

// ffmpeg's arguments, the program's name not included: the video's
// description only (ffmpeg then says that no output was given).
std::vector<std::string> probe_arguments(const std::string& video);

// Every frame of the first video stream, once each, as raw RGBA on
// standard output: the BT.709 limited-range matrix of the encoder's way
// back, bilinear with accurate rounding.
std::vector<std::string> decode_arguments(const std::string& video);

// The composited frames (raw RGBA on standard input, `out.size` at the
// video's rate) encoded as ffmpeg_arguments encodes, with `preset` for the
// encoder's own when given and the audio of `video` copied when it has
// any.
std::vector<std::string> composite_arguments(const PipeVideo& out, const std::string& video,
                                             const std::optional<std::string>& preset, bool audio);

// Blends the overlay (premultiplied RGBA, its alpha times its opacity) over
// an opaque RGBA frame at the overlay's corner; what lies outside the frame
// is cut off.
void blend(RgbaFrame& frame, const PlacedOverlay& overlay);

}  // namespace davrinex::exporter
