// One log composited onto a flight video: the video is opened, the offset
// checked against both spans, the overlay placed on the picture as shown,
// and the result written under a temporary name beside the output and
// published once complete, as every video output is.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/composite/onto_result.h"
#include "export/composite/video_composite.h"
#include "export/core/options.h"
#include "export/core/output_file.h"
#include "export/core/pipeline.h"
#include "export/core/progress.h"
#include "export/core/time_map.h"
#include "export/log/track.h"
#include "export/look/onto_overlay.h"
#include "export/look/placement.h"
#include "export/video/source.h"

namespace davrinex::exporter {

// Composites and publishes `output`. Raises VideoInputError when the video
// fails while read, CompositeOutputError or OutputError when the output
// does; nothing is left under the output's name then, nor after a stop.
OntoOutcome composite_onto(VideoSource& source, const OntoSettings& onto, const OntoLayout& layout,
                           const LogTrack& log, const Bitmap& picture, const Look& look,
                           const std::filesystem::path& output, Overwrite overwrite,
                           Progress& progress, const std::atomic<bool>& stop);

// Opens the video, plans and composites: every failure comes back as a
// value, with the file it concerns. Progress starts with `label`.
OntoRun run_onto(const OntoSettings& onto, const LogTrack& log, int scale, const Look& look,
                 const std::filesystem::path& output, Overwrite overwrite, const Bitmap& picture,
                 Progress& progress, const std::string& label, const std::atomic<bool>& stop);

}  // namespace davrinex::exporter
