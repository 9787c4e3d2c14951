// The video kinds the exporter writes, as plain values: each known
// encoder's file types, pixel formats (by FFmpeg's names), tuning, quality
// range and the containers that hold its video, and the choice of an
// encoder for an output from them. One description for both ways of
// encoding: FFmpeg's libraries (video_encoder) and FFmpeg's own program fed
// through a pipe (ffmpeg_command), so that the two write the same videos.
// Nothing here calls FFmpeg; the tests hold the table against the
// libraries' own answers.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "export/core/frame.h"
#include "export/core/options.h"

namespace davrinex::exporter {

class EncoderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the exporter needs of a pixel format: whether it keeps alpha, is
// made of luma and colour difference planes (as against RGB), and how far
// its colour planes are halved across and down (FFmpeg's log2 chroma).
struct PixelFormat {
  std::string_view name;  // FFmpeg's, e.g. "yuv420p"
  bool alpha;
  bool yuv;
  int chroma_shift_w;
  int chroma_shift_h;
};

// A file type FFmpeg writes: its extension and FFmpeg's muxer for it.
struct VideoType {
  std::string_view extension;  // lower case, with its dot
  std::string_view muxer;
};

// One row per known encoder: the file types whose default it is, its pixel
// formats without and with alpha, whether it runs at constant quality alone
// (no bit rate), its tuning as FFmpeg's "name=value:name=value" options,
// whether it codes each frame on its own (every frame a key frame, no state
// carried between them), its --crf range (none: max below 0), the file
// types whose container holds its video, and an option with its value for
// frames so large that the encoder's own frame buffers would outgrow
// kEncoderBudget ("" for none).
struct KnownEncoder {
  std::string_view name;
  std::array<std::string_view, 2> default_for;  // "" for none
  std::string_view opaque;
  std::string_view alpha;
  bool quality_only;
  std::string_view tuning;
  bool standalone_frames;
  int crf_min;
  int crf_max;
  std::array<std::string_view, 5> containers;  // "" for none
  std::array<std::string_view, 2> large_frames;
};

// What an encoder may hold in frame buffers of its own, roughly.
inline constexpr double kEncoderBudget = 256.0 * (1 << 20);

const std::vector<KnownEncoder>& known_encoders();
const std::vector<VideoType>& video_types();
const KnownEncoder* known_encoder(std::string_view name);
// The encoder whose default the type (".mp4") is, with alpha or without,
// or nullptr.
const KnownEncoder* default_encoder(std::string_view extension, bool transparent);
const VideoType* video_type(std::string_view extension);
// The pixel formats of the known encoders, or nullptr.
const PixelFormat* pixel_format_named(std::string_view name);

// The file name's extension in lower case, with its dot.
std::string lower_extension(const std::string& file_name);

// The known encoder's pixel format, with alpha where asked.
const PixelFormat& encoder_pixels(const KnownEncoder& encoder, bool alpha);

// The size rounded up to what the pixel format's colour planes need.
FrameSize size_for(const PixelFormat& format, FrameSize size);

// Key frames: every frame where frames stand alone, else every two seconds.
int gop_size(bool standalone_frames, FrameRate fps);

// Whether frames of this size need the encoder's large-frame option with
// `cores` cores: frame threads, one a core and a half, with 30 frames of
// look-ahead and a few for reference, some 6 bytes a pixel each.
bool needs_large_frame_option(const KnownEncoder& encoder, FrameSize size, unsigned cores);

// The tuning's "name=value" pairs in order.
std::vector<std::pair<std::string, std::string>> tuning_options(std::string_view tuning);

// The choice for a known encoder and type alone, as choose_video makes it
// with the libraries: raises EncoderError for a type not in video_types,
// an encoder not known, one whose video the type cannot hold, alpha asked
// of one without it, or a --crf it does not take.
VideoChoice choose_known_video(const std::string& file_name,
                               const std::optional<std::string>& codec, bool transparent,
                               std::optional<int> crf);

// The messages both choices raise.
std::string no_transparency_message(std::string_view encoder);
std::string container_message(std::string_view extension, std::string_view encoder);
std::string crf_range_message(std::string_view encoder, int lowest, int highest);
// The warning of ProRes 4444 with alpha from an FFmpeg before 7.0.
std::string prores_alpha_warning();

}  // namespace davrinex::exporter
