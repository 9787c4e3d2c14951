// The real radio logs of tests/export/data/radio_logs, planned as a pilot
// renders them without --period or --timing: every record at the time its
// own Date and Time columns give, and the overlay as long as the log from
// its first stamp to its last and one step more. The expectations are read
// from the files here, not from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/memory_registry.h"
#include "export/log/log_plan.h"
#include "export/log/mapping_steps.h"
#include "radio_log_files.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

using radio_files::median_step;
using radio_files::radio_log_files;
using radio_files::record_moments;

TEST(RadioLogs, EachRecordIsPlacedAtItsOwnTimeByDefault) {
  const std::vector<fs::path> logs = radio_log_files();
  ASSERT_EQ(logs.size(), 9u);
  for (const fs::path& file : logs) {
    const std::vector<std::int64_t> moments = record_moments(file);
    ASSERT_GE(moments.size(), 2u) << file;
    const std::int64_t step = median_step(moments);
    testing::MemoryRegistry registry;  // nothing saved
    Options options;
    options.inputs = {file.string()};
    const MappingStep steps[] = {saved_mapping_step(registry), default_mapping_step(registry),
                                 override_step({})};
    const auto store = std::make_unique<LineStore>();
    const LogPlan plan = plan_log(file.string(), options, steps, *store);
    ASSERT_TRUE(plan.job) << file;
    const Timeline& timeline = plan.job->track.timeline;
    ASSERT_EQ(timeline.records(), moments.size()) << file;
    for (std::size_t r = 0; r < moments.size(); ++r) {
      ASSERT_EQ(timeline.record_ms(r), moments[r] - moments[0]) << file << " record " << r;
    }
    EXPECT_EQ(timeline.period_ms(), static_cast<std::uint32_t>(step)) << file;
    const std::int64_t length = moments.back() - moments.front() + step;
    EXPECT_EQ(timeline.end_ms(), length) << file;
    // Frames at 30 fps up to the end, the last record shown for a step.
    EXPECT_EQ(plan.job->clock.frame_count(), (length * 30 + 999) / 1000) << file;
    EXPECT_TRUE(std::any_of(plan.notes.begin(), plan.notes.end(), [&](const Note& note) {
      return note.kind == Note::Kind::choice &&
             note.text.find("records at the times of the Time column") != std::string::npos &&
             note.text.find("the median step " + std::to_string(step) + " ms") != std::string::npos;
    })) << file;
  }
}

}  // namespace
}  // namespace davrinex::exporter
