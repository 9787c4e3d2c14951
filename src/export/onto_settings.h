// What --onto and its options ask: the flight video to composite the
// overlay onto, the log's time at its first frame, where and how large the
// overlay goes, and the re-encoding's quality. Plain values; the Windows
// build reads none of them (it has no FFmpeg).
#pragma once

#include <optional>
#include <string>

#include "export/placement.h"

namespace davrinex::exporter {

inline constexpr int kOntoCrf = 18;

struct OntoSettings {
  std::string video;
  double offset_s = 0;  // the log's time at the video's first frame
  OverlayPosition position;
  int margin = 0;
  std::optional<OverlayWidth> width;  // default: the view at --scale
  double opacity = 1;
  std::optional<std::string> preset;  // default: the encoder's fast one
  int crf = kOntoCrf;
};

}  // namespace davrinex::exporter
