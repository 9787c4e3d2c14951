// The outputs of a log's frames: raw frames on standard output, a PNG
// sequence or a video. Each draws the job's frames on worker threads and
// writes them in frame order (pipeline.h); no output stands half-written
// under its final name (core/output_file.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>

#include "export/core/options.h"
#include "export/core/pipeline.h"
#include "export/core/progress.h"
#include "export/log/log_plan.h"
#include "export/output/output_plan.h"
#include "presentation/bitmap.h"

namespace davrinex::exporter {

// What every output of a run draws and writes with.
struct OutputContext {
  const Options& options;         // the look, the threads and --force
  const Bitmap& picture;          // the stick view's background
  std::FILE* raw_output;          // for -o -
  const std::atomic<bool>& stop;  // ends the output early (Ctrl-C)
};

// How the frames of an output are shared out: frames a worker takes at a
// time, and the ring of slots they are made in. Two batches a worker keep
// every worker busy while the consumer catches up; the ring stays within
// kSlotBudget however large the frames and however many the workers, which
// then leaves some workers idle (one slot, when a frame alone is larger).
// Frames that cost microseconds (raw output) go in batches of up to
// `max_batch`; frames that cost milliseconds (PNG, video) one by one.
inline constexpr std::size_t kSlotBudget = std::size_t{256} << 20;
struct Sharing {
  int batch = 1;
  std::size_t slots = 1;
};
Sharing share_frames(int jobs, std::size_t frame_bytes, int max_batch);

// Makes the target's folder and writes the job's frames there, telling
// `progress` of each frame written. Raises the output's error (OutputError,
// or the encoder's) when it fails.
PipelineEnd write_output(const Job& job, const OutputTarget& target, const OutputContext& context,
                         Progress& progress);

}  // namespace davrinex::exporter
