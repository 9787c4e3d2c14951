// Where the frames of each log go, from the -o of the command line: raw
// frames on standard output ("-"), a PNG sequence (a name holding a frame
// number such as frame_%05d.png), a video file (by its type), or a folder
// that gets one output per log, named after the log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "export/options.h"

namespace davrinex::exporter {

enum class OutputKind { raw, png_sequence, video };

struct OutputTarget {
  OutputKind kind = OutputKind::raw;
  std::string path;  // the video file, or the PNG sequence's name with its frame number
};

// A PNG sequence's name: text, one %d (with an optional 0 and width, as in
// %05d) for the frame number, text. "%%" stands for a percent sign.
struct FramePattern {
  std::string head;
  std::string tail;
  int width = 0;
  bool zero_fill = false;
};
std::optional<FramePattern> parse_frame_pattern(std::string_view name);
std::string frame_file(const FramePattern& pattern, std::int64_t frame);

// -o names a folder: it ends in a slash or is an existing folder.
bool is_folder_output(const std::string& output);

// Raises std::runtime_error, with the usage message, for an output that
// cannot be made from these options.
void check_output(const Options& options);

OutputTarget output_for(const Options& options, const std::string& input);

// Whether this build writes video files (the Windows build does not).
bool writes_video();

}  // namespace davrinex::exporter
