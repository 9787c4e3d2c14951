// Where the frames of each log go, from the -o of the command line: raw
// frames on standard output ("-"), a PNG sequence (a name holding a frame
// number such as frame_%05d.png), a video file (by its type), or a folder
// that gets one output per log, named after the log. The plan is made once
// for a run, encoder included, before any log is read; each log then gets
// its target from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/core/options.h"

namespace davrinex::exporter {

enum class OutputKind { raw, png_sequence, video };

// What -o asks of every log.
struct OutputPlan {
  OutputKind kind = OutputKind::raw;
  std::string output;  // -o: "-", the one output, or the folder
  bool folder = false;
  std::string folder_type;           // the type of each output in the folder
  std::optional<VideoChoice> video;  // for videos: the encoder they are written with
  std::string ffmpeg;                // the Windows build: FFmpeg's program that writes the videos
  // For a folder: each log's own output name (without its type), by the
  // log's path as given; see output_names.
  std::vector<std::pair<std::string, std::string>> names;
};

// The output of one log.
struct OutputTarget {
  OutputKind kind = OutputKind::raw;
  std::string path;  // the video file, or the PNG sequence's name with its frame number
  std::optional<VideoChoice> video;  // for a video: its encoder
  std::string ffmpeg;                // as in the plan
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

// The name of each log's output in a folder, in the order of `inputs`: the
// log's own name without its type, and for a later log whose name is taken
// (in any case, as some file systems fold it) the name with "-2", "-3", ...
// added, so that no two logs write one output. A path given twice is one
// log and keeps one name.
std::vector<std::string> output_names(const std::vector<std::string>& inputs);

// Raises std::runtime_error, with the usage message, for outputs that
// cannot be made from these options.
OutputPlan plan_outputs(const Options& options);

#ifndef DAVRINEX_EXPORT_VIDEO
// The Windows build: the first of the places ffmpeg.exe is looked for that
// holds a file; raises std::runtime_error with the usage error that names
// the places.
std::string find_ffmpeg(const std::optional<std::string>& given);
#endif

OutputTarget output_for(const OutputPlan& plan, const std::string& input);

// Whether writing `output` would replace `input`: the same file (one device
// and inode) where both exist, else the same path once resolved. A run
// publishes its output by renaming over the name, so the input would be
// lost, --force or not.
bool same_file(const std::string& output, const std::string& input);

}  // namespace davrinex::exporter
