// The example logs of examples/ open in the window and decode to real
// stick movements: every hexadecimal or quoted-header value is one the
// decoding accepts, and the flight starts and ends with the throttle idle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace davrinex::testing {
namespace {

const std::string kExamples = DAVRINEX_EXAMPLES_DIR;

// The same record with every field written in decimal.
std::string AsDecimal(const std::string& line) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(';', start);
    std::string field = line.substr(start, end - start);
    if (field.rfind("$", 0) == 0) {
      field = std::to_string(std::strtol(field.c_str() + 1, nullptr, 16));
    } else if (field.rfind("0x", 0) == 0) {
      field = std::to_string(std::strtol(field.c_str() + 2, nullptr, 16));
    }
    out += field;
    if (end == std::string::npos) {
      return out;
    }
    out += ';';
    start = end + 1;
  }
}

struct Example {
  std::string file;
  int min_seconds;
  friend void PrintTo(const Example& e, std::ostream* os) { *os << e.file; }
};

class ExampleTest : public WindowTest, public ::testing::WithParamInterface<Example> {};

TEST_P(ExampleTest, OpensAndEveryRecordDecodesToAStickMovement) {
  SaveHeaderOrderMapping();
  CreateWindow();
  Open(kExamples + "/" + GetParam().file);
  ASSERT_TRUE(LogLoaded);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(form().ComboBox4->Items(), (std::vector<std::string>{"Roll", "Nick", "Yaw", "Gas"}));
  EXPECT_GE(LastFrame + 1, GetParam().min_seconds * 10);

  const ChannelMapping mapping{{0, 1, 2, 3}, {}};
  int airborne = 0;
  for (int r = 0; r <= LastFrame; ++r) {
    const std::string& line = LogLines[static_cast<std::size_t>(r) + 1];
    // Each field converts: the decimal twin of the line decodes the same.
    ASSERT_EQ(decode_record(line, mapping, {}), decode_record(AsDecimal(line), mapping, {}))
        << line;
    const std::size_t gas_field = line.rfind(';') + 1;
    const long gas = std::strtol(AsDecimal(line.substr(gas_field)).c_str(), nullptr, 10);
    ASSERT_GE(gas, 440) << line;
    ASSERT_LE(gas, 2000) << line;
    airborne += gas > 1000;
  }
  EXPECT_GT(airborne, (LastFrame + 1) / 2);
  // Idle throttle at both ends: gas 440 shows as 0.
  EXPECT_EQ(StickValues, (StickPositions{0, 0, 0, 0}));
  form().TrackBar2->UserNotify(LastFrame);
  EXPECT_EQ(StickValues, (StickPositions{0, 0, 0, 0}));
  form().TrackBar2->UserNotify(LastFrame / 3);
  EXPECT_NE(StickValues, (StickPositions{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Logs, ExampleTest,
                         ::testing::Values(Example{"flight.csv", 150},
                                           Example{"flight-hex.csv", 60},
                                           Example{"flight-quoted.csv", 60}),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           std::string name = info.param.file.substr(0, info.param.file.find('.'));
                           for (char& c : name) {
                             if (c == '-') {
                               c = '_';
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace davrinex::testing
