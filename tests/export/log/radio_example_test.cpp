// The radio example as a pilot renders it, checked against the log's own
// stick columns: Ail, Ele, Rud and Thr (-1024..1024; right aileron, up
// elevator, right rudder and throttle up are positive) say how the sticks
// moved, and the knobs must move so, reaching the ends only where the
// sticks did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/memory_registry.h"
#include "export/log/log_plan.h"
#include "export/log/mapping_steps.h"
#include "presentation/stick_view.h"

namespace davrinex::exporter {
namespace {

const std::string kExample = std::string(DAVRINEX_EXAMPLES_DIR) + "/flight-radio.csv";

// The stick columns of every record, in the order Ail, Ele, Rud, Thr.
std::vector<std::array<int, 4>> stick_columns() {
  std::ifstream in(kExample, std::ios::binary);
  std::string line;
  std::getline(in, line);
  const auto fields = [](const std::string& text) {
    std::vector<std::string> out;
    std::stringstream split(text);
    for (std::string field; std::getline(split, field, ',');) {
      out.push_back(field);
    }
    return out;
  };
  const std::vector<std::string> header = fields(line);
  std::array<std::size_t, 4> at{};
  const char* names[] = {"Ail", "Ele", "Rud", "Thr"};
  for (std::size_t s = 0; s < 4; ++s) {
    at[s] = static_cast<std::size_t>(std::find(header.begin(), header.end(), names[s]) -
                                     header.begin());
  }
  std::vector<std::array<int, 4>> records;
  while (std::getline(in, line)) {
    const std::vector<std::string> values = fields(line);
    std::array<int, 4> record{};
    for (std::size_t s = 0; s < 4; ++s) {
      record[s] = std::atoi(values.at(at[s]).c_str());
    }
    records.push_back(record);
  }
  return records;
}

std::vector<StickPositions> planned_records(const MappingOverrides& overrides) {
  testing::MemoryRegistry registry;  // nothing saved
  Options options;
  options.inputs = {kExample};
  const MappingStep steps[] = {saved_mapping_step(registry), default_mapping_step(registry),
                               override_step(overrides)};
  const auto store = std::make_unique<LineStore>();
  const LogPlan plan = plan_log(kExample, options, steps, *store);
  return plan.job->track.records;
}

int sign(int value) {
  return (value > 0) - (value < 0);
}

// Which way each knob moved from its home, in the order of the stick
// columns: right knob across and up, left knob across and up; right and up
// are positive.
std::array<int, 4> knob_moves(const StickPositions& values) {
  const KnobCentres centres = knob_centres(values);
  return {sign(centres.right.x - kRightStickHome.x), sign(kRightStickHome.y - centres.right.y),
          sign(centres.left.x - kLeftStickHome.x), sign(kLeftStickHome.y - centres.left.y)};
}

void expect_knobs_follow_the_sticks(const std::vector<StickPositions>& records,
                                    const std::string& what) {
  const std::vector<std::array<int, 4>> sticks = stick_columns();
  ASSERT_EQ(records.size(), sticks.size()) << what;
  ASSERT_GT(records.size(), 1000u);
  // The stick columns in the order of the knobs' axes roll, nick, yaw, gas.
  constexpr std::array<std::size_t, 4> kAxis = {0, 1, 2, 3};
  const char* names[] = {"Ail", "Ele", "Rud", "Thr"};
  std::array<int, 4> moved{};
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::array<int, 4> moves = knob_moves(records[r]);
    for (std::size_t s = 0; s < 4; ++s) {
      const int stick = sticks[r][s];
      // A stick a hair off its centre may draw its knob at home.
      if (std::abs(stick) >= 20) {
        ASSERT_EQ(moves[s], sign(stick))
            << what << ": record " << r << ", " << names[s] << " " << stick;
        ++moved[s];
      }
      // Full travel exactly where the stick is at its end.
      EXPECT_EQ(std::abs(records[r][kAxis[s]]) == 110, std::abs(stick) == 1024)
          << what << ": record " << r << ", " << names[s] << " " << stick;
    }
  }
  for (std::size_t s = 0; s < 4; ++s) {
    EXPECT_GT(moved[s], 100) << what << ": " << names[s] << " hardly moves";
  }
}

// The default of a log with sticks: Ail, Ele, Rud, Thr at their
// -1024..1024, roll reversed by the direction rule.
TEST(RadioExample, TheDefaultSticksMoveEachKnobAsItsStickMoved) {
  expect_knobs_follow_the_sticks(planned_records({}), "the default");
}

// The channels CH1 to CH4 at their 988..2012 us, given without --reverse:
// the direction rule reverses roll on them too.
TEST(RadioExample, GivenChannelsTakeTheDirectionRule) {
  MappingOverrides overrides;
  overrides.columns = {"CH1(us)", "CH2(us)", "CH4(us)", "CH3(us)"};
  expect_knobs_follow_the_sticks(planned_records(overrides), "CH1(us) to CH4(us)");
}

// The stick columns with the reverse flags given as the rule has them.
TEST(RadioExample, TheStickColumnsTakeTheirOwnRange) {
  MappingOverrides overrides;
  overrides.columns = {"Ail", "Ele", "Rud", "Thr"};
  overrides.reversed = std::array<bool, 4>{true, false, false, false};
  expect_knobs_follow_the_sticks(planned_records(overrides), "Ail, Ele, Rud, Thr");
}

}  // namespace
}  // namespace davrinex::exporter
