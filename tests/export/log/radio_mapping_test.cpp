// Real EdgeTX and OpenTX SD-card logs (data/radio_logs, SOURCES.md) as a
// pilot renders them with nothing saved and no option: the mapping chosen
// from each file's header, and each knob's position on the screen (right
// and up positive) held against the file's own stick column over the whole
// log. The expectations come from the files: their headers and their Ail,
// Ele, Rud, Thr columns (-1024..1024; right aileron, the elevator stick
// pushed up, right rudder and throttle up are positive).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/memory_registry.h"
#include "export/log/log_plan.h"
#include "export/log/mapping_steps.h"
#include "presentation/stick_view.h"
#include "settings/default_mapping.h"

namespace davrinex::exporter {
namespace {

const std::string kDir = DAVRINEX_RADIO_LOGS_DIR;

const char* const kLogs[] = {
    "etx-2024-seawind-frsky-plane-1s.csv",
    "etx-2025-bonanza-frsky-plane-excerpt.csv",
    // The pilot of this flying wing set the radio up with Ele and Thr
    // swapped (SOURCES.md): the knobs follow the columns as they are
    // named, so nick follows Ele here all the same.
    "etx-2025-flikwing-elrs-inav-100ms-excerpt.csv",
    "etx-2025-fox-elrs-glider-excerpt.csv",
    "etx-2026-quad-elrs-betaflight-excerpt.csv",
    "otx-2017-crossfire-500ms.csv",
    "otx-2019-frsky-crlf-added-sensor-columns-excerpt.csv",
    "otx-2020-frsky-gps-crlf-gap-excerpt.csv",
    "otx-2021-crsf-two-sessions-excerpt.csv",
};

constexpr const char* kSticks[] = {"Ail", "Ele", "Rud", "Thr"};  // roll, nick, yaw, gas

std::vector<std::string> fields(std::string text) {
  if (!text.empty() && text.back() == '\r') {
    text.pop_back();
  }
  std::vector<std::string> out;
  std::stringstream split(text);
  for (std::string field; std::getline(split, field, ',');) {
    out.push_back(field);
  }
  return out;
}

// A log as the test reads it: the header's fields and each record's stick
// columns, in the order Ail, Ele, Rud, Thr.
struct SticksOfLog {
  std::vector<std::string> header;
  std::array<std::size_t, 4> at{};  // field index of each stick
  std::vector<std::array<double, 4>> records;
};

SticksOfLog read_sticks(const std::string& path) {
  SticksOfLog log;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  log.header = fields(line);
  for (std::size_t s = 0; s < 4; ++s) {
    log.at[s] = static_cast<std::size_t>(
        std::find(log.header.begin(), log.header.end(), kSticks[s]) - log.header.begin());
  }
  while (std::getline(in, line)) {
    const std::vector<std::string> values = fields(line);
    std::array<double, 4> record{};
    for (std::size_t s = 0; s < 4; ++s) {
      // A radio that found new sensors after writing the header inserts
      // their fields before the sticks (SOURCES.md): the sticks keep their
      // places counted from the row's end.
      const std::size_t from_end = log.header.size() - log.at[s];
      record[s] = std::atof(values.at(values.size() - from_end).c_str());
    }
    log.records.push_back(record);
  }
  return log;
}

LogPlan default_plan(const std::string& path, LineStore& store) {
  testing::MemoryRegistry registry;  // nothing saved
  Options options;
  options.inputs = {path};
  const MappingStep steps[] = {saved_mapping_step(registry), default_mapping_step(registry),
                               override_step({})};
  return plan_log(path, options, steps, store);
}

// Where each knob stands from its home in the window's view, right and up
// positive, in the order roll, nick, yaw, gas.
std::array<double, 4> knob_positions(const StickPositions& values) {
  const KnobCentres centres = knob_centres(values);
  return {static_cast<double>(centres.right.x - kRightStickHome.x),
          static_cast<double>(kRightStickHome.y - centres.right.y),
          static_cast<double>(centres.left.x - kLeftStickHome.x),
          static_cast<double>(kLeftStickHome.y - centres.left.y)};
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0;
  double mb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ma += a[i] / n;
    mb += b[i] / n;
  }
  double ab = 0;
  double aa = 0;
  double bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa == 0 || bb == 0 ? 0 : ab / std::sqrt(aa * bb);
}

class RadioLog : public ::testing::TestWithParam<const char*> {};

// Every one of these logs has the four sticks, so the default reads them,
// at the first column of each name, roll reversed by the direction rule.
TEST_P(RadioLog, TheDefaultMappingReadsTheSticksOfTheHeader) {
  const std::string path = kDir + "/" + GetParam();
  const SticksOfLog log = read_sticks(path);
  settings::DefaultMapping expected{settings::DefaultKind::sticks, {}, {true, false, false, false}};
  for (std::size_t s = 0; s < 4; ++s) {
    ASSERT_LT(log.at[s], log.header.size()) << kSticks[s];
    // Selector indices count the names after the Date field.
    expected.selector_index[s] = static_cast<std::int32_t>(log.at[s]) - 1;
  }
  std::ifstream in(path, std::ios::binary);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(settings::default_mapping(Split_header(header).names), expected);

  const auto store = std::make_unique<LineStore>();
  const LogPlan plan = default_plan(path, *store);
  const bool told = std::any_of(plan.notes.begin(), plan.notes.end(), [](const Note& note) {
    return note.kind == Note::Kind::choice &&
           note.text ==
               "no mapping saved: roll Ail, nick Ele, yaw Rud, gas Thr, the radio's sticks";
  });
  EXPECT_TRUE(told);
}

// Each knob's position over the whole log follows its stick column: a
// correlation above 0.9 for every stick that moved (over a tenth of its
// travel), so that right aileron moves the roll knob right, the elevator
// stick pushed up the nick knob up, right rudder the yaw knob right and
// throttle up the gas knob up.
TEST_P(RadioLog, EveryKnobThatMovedFollowsItsStick) {
  const std::string path = kDir + "/" + GetParam();
  const SticksOfLog log = read_sticks(path);
  const auto store = std::make_unique<LineStore>();
  const LogPlan plan = default_plan(path, *store);
  ASSERT_TRUE(plan.job);
  const std::vector<StickPositions>& records = plan.job->track.records;
  ASSERT_EQ(records.size(), log.records.size());
  for (std::size_t s = 0; s < 4; ++s) {
    std::vector<double> stick;
    std::vector<double> knob;
    for (std::size_t r = 0; r < records.size(); ++r) {
      stick.push_back(log.records[r][s]);
      knob.push_back(knob_positions(records[r])[s]);
    }
    const auto [low, high] = std::minmax_element(stick.begin(), stick.end());
    if (*high - *low < 204.8) {
      continue;  // on the ground, or a stick the pilot never used
    }
    const double r = correlation(knob, stick);
    RecordProperty(std::string(kChannelNames[s]) + "_with_" + kSticks[s], std::to_string(r));
    EXPECT_GT(r, 0.9) << GetParam() << ": " << kSticks[s];
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, RadioLog, ::testing::ValuesIn(kLogs),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c != '\0' && *c != '.'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace davrinex::exporter
