// FFmpeg's own program as the encoder: the arguments that make ffmpeg
// write a video from raw RGBA frames on its standard input with the same
// encoder, pixel format, tuning, quality, key frames and colour tags as
// the libraries' encoder (both from video_kinds), the Windows command line
// that carries them as one argument each, and the places ffmpeg.exe is
// looked for. Plain values only: the process itself is the platform's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/core/frame.h"
#include "export/core/options.h"

namespace davrinex::exporter {

// A video for ffmpeg to write: as VideoSettings, without the libraries.
struct PipeVideo {
  std::string file_name;  // decides the container, e.g. flight.mp4
  std::string path;       // where ffmpeg writes (a temporary name beside it)
  VideoChoice choice;     // a known encoder (choose_known_video)
  std::optional<int> crf;
  FrameRate fps;
  FrameSize size;        // of the frames piped, as pipe_frame_size gives it
  unsigned cores = 1;    // for the encoder's large-frame option
  bool verbose = false;  // ffmpeg's own statistics and notes too
};

// The frame size the encoder takes for `size`: even where the pixel format
// halves its colour planes.
FrameSize pipe_frame_size(const VideoChoice& choice, FrameSize size);

// ffmpeg's arguments, the program's name not included: raw RGBA frames of
// `size` at `fps` from standard input, into `path` as the container of
// `file_name`.
std::vector<std::string> ffmpeg_arguments(const PipeVideo& video);

// The Windows command line whose arguments, split as the C runtime and
// CommandLineToArgvW split them, are `arguments` exactly: each in double
// quotes where it is empty or holds a space, tab or quote, a quote escaped
// with a backslash, and the backslashes before a quote (or the closing
// one) doubled.
std::string windows_command_line(const std::vector<std::string>& arguments);

// Where ffmpeg.exe is looked for, in order: the --ffmpeg given (alone when
// given), else beside the exporter, then each folder of PATH (separated by
// `separator`; empty entries skipped).
std::vector<std::string> ffmpeg_places(const std::optional<std::string>& given,
                                       const std::string& own_folder, const std::string& path,
                                       char separator);

// The usage error's text when none of the places holds a file.
std::string no_ffmpeg_message(const std::optional<std::string>& given,
                              const std::string& own_folder);

}  // namespace davrinex::exporter
