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

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;

const fs::path kLogs = DAVRINEX_RADIO_LOGS_DIR;

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream split(line);
  for (std::string field; std::getline(split, field, ',');) {
    out.push_back(field);
  }
  return out;
}

// Days since 1970-01-01 of a civil date (Howard Hinnant's days_from_civil).
std::int64_t days_of(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t{era} * 146097 + doe - 719468;
}

// The moment of each record in ms, from its YYYY-MM-DD and hh:mm:ss.cc0.
std::vector<std::int64_t> moments_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = fields_of(line);
  const auto date = std::find(header.begin(), header.end(), "Date") - header.begin();
  const auto time = std::find(header.begin(), header.end(), "Time") - header.begin();
  std::vector<std::int64_t> moments;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = fields_of(line);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    std::sscanf(f.at(static_cast<std::size_t>(date)).c_str(), "%d-%d-%d", &y, &mo, &d);
    std::sscanf(f.at(static_cast<std::size_t>(time)).c_str(), "%d:%d:%lf", &h, &mi, &s);
    moments.push_back(days_of(y, mo, d) * 86'400'000 + (h * 60 + mi) * 60'000 +
                      std::llround(s * 1000));
  }
  return moments;
}

// The median of the steps forward, the lower middle of an even count.
std::int64_t median_step(const std::vector<std::int64_t>& moments) {
  std::vector<std::int64_t> steps;
  for (std::size_t r = 1; r < moments.size(); ++r) {
    if (moments[r] > moments[r - 1]) {
      steps.push_back(moments[r] - moments[r - 1]);
    }
  }
  std::sort(steps.begin(), steps.end());
  return steps.at((steps.size() - 1) / 2);
}

std::vector<fs::path> radio_logs() {
  std::vector<fs::path> logs;
  for (const fs::directory_entry& entry : fs::directory_iterator(kLogs)) {
    if (entry.path().extension() == ".csv") {
      logs.push_back(entry.path());
    }
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

TEST(RadioLogs, EachRecordIsPlacedAtItsOwnTimeByDefault) {
  const std::vector<fs::path> logs = radio_logs();
  ASSERT_EQ(logs.size(), 9u);
  for (const fs::path& file : logs) {
    const std::vector<std::int64_t> moments = moments_of(file);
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
