// A log's records in time: the records decoded, where they lie in time and
// whether the moments between two records are interpolated, which together
// give the stick values at any moment of the log. Which moments are drawn,
// and how, is left to the looks and the runs.
#pragma once

#include <vector>

#include "export/core/options.h"
#include "export/log/sampling.h"
#include "export/log/timeline.h"
#include "stick_log/record.h"

namespace davrinex::exporter {

// The stick values of a log at any moment of it.
struct LogTrack {
  std::vector<StickPositions> records;
  Timeline timeline;
  Interpolation interpolation = Interpolation::none;

  StickSample at(double ms) const {
    return sample_at(records, timeline.position_at(ms), interpolation);
  }
};

}  // namespace davrinex::exporter
