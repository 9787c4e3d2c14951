// One log composited onto a flight video on Windows, through FFmpeg's own
// program (onto_ffmpeg.h): the video described, the offset checked against
// both spans and the overlay placed as onto_run places it, then every
// decoded frame composited in order and encoded under a temporary name
// beside the output, published once complete.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "export/composite/onto_result.h"
#include "export/core/options.h"
#include "export/core/output_file.h"
#include "export/core/progress.h"
#include "export/look/onto_overlay.h"
#include "export/look/sticks_style.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

struct OntoPipe {
  std::string ffmpeg;    // FFmpeg's program
  bool verbose = false;  // its own statistics and notes too
};

// Every failure comes back as a value, with the file it concerns and
// ffmpeg's own messages. Progress starts with `label`.
OntoRun run_onto_pipe(const OntoSettings& onto, const LogTrack& log, int scale, const Look& look,
                      const std::filesystem::path& output, Overwrite overwrite,
                      const Bitmap& picture, Progress& progress, const std::string& label,
                      const std::atomic<bool>& stop, const OntoPipe& pipe);

}  // namespace davrinex::exporter
