// A log's records in time: the stick values of a log at any moment of it.
#pragma once

#include <span>

#include "export/core/options.h"
#include "export/log/sampling.h"
#include "export/log/timeline.h"
#include "stick_log/record.h"

namespace davrinex::exporter {

// The stick values of a log at any moment of it.
struct LogTrack {
  std::span<const StickPositions> records;
  const Timeline& timeline;
  Interpolation interpolation = Interpolation::none;

  StickSample at(double ms) const {
    return sample_at(records, timeline.position_at(ms), interpolation);
  }
};

}  // namespace davrinex::exporter
