// The default mapping of radio logs as the window's selectors meet it:
// which columns a header's names give, in which order of preference, and
// how names are matched.
#include "settings/default_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stick_log/header.h"

namespace davrinex::settings {
namespace {

constexpr std::array<bool, kChannelCount> kRollReversed = {true, false, false, false};

DefaultMapping Sticks(std::array<std::int32_t, kChannelCount> indices) {
  return DefaultMapping{DefaultKind::sticks, indices, kRollReversed};
}

DefaultMapping Channels(std::array<std::int32_t, kChannelCount> indices) {
  return DefaultMapping{DefaultKind::channels, indices, kRollReversed};
}

TEST(WindowDefaults, ChoiceByTheHeader) {
  struct Case {
    const char* label;
    std::vector<std::string> names;
    std::optional<DefaultMapping> expected;
  };
  const Case cases[] = {
      // A header as EdgeTX writes it, through the header split: the sticks
      // win over the channel outputs; Ail, Ele, Rud, Thr for roll, nick,
      // yaw, gas.
      {"sticks before channels",
       Split_header("Date,Time,RSSI(dB),Rud,Ele,Thr,Ail,P1,CH1(us),CH2(us),CH3(us),CH4(us)").names,
       Sticks({5, 3, 2, 4})},
      {"channels only, in the radio's order",
       {"Time", "CH1(us)", "CH2(us)", "CH3(us)", "CH4(us)"},
       Channels({1, 2, 4, 3})},
      {"three sticks fall back to the channels",
       {"Time", "Ail", "Ele", "Rud", "CH4(us)", "CH3(us)", "CH2(us)", "CH1(us)"},
       Channels({7, 6, 4, 5})},
      {"three sticks and no channels", {"Time", "Ail", "Ele", "Thr"}, std::nullopt},
      {"three channels", {"CH1(us)", "CH2(us)", "CH3(us)"}, std::nullopt},
      {"the window's own names", {"Time", "Roll", "Nick", "Yaw", "Gas"}, std::nullopt},
      {"no names", {}, std::nullopt},
      // The header split trims a comma log's names; the choice then
      // matches them exactly.
      {"blanks around names are trimmed", Split_header("Date, Ail,Ele ,\tRud, Thr\t").names,
       Sticks({0, 1, 2, 3})},
      {"blanks inside a name are not", {"A il", "Ele", "Rud", "Thr"}, std::nullopt},
      {"case matters", {"ail", "Ele", "Rud", "Thr"}, std::nullopt},
      {"no prefix match",
       {"Ail2", "Ele", "Rud", "Thr", "CH1(us)", "CH2(us)", "CH3(us)", "CH4"},
       std::nullopt},
      {"the first of twins counts",
       {"Thr", "Ail", "Ele", "Rud", "Ail", "Thr"},
       Sticks({1, 2, 3, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(default_mapping(c.names), c.expected) << c.label;
  }
}

TEST(WindowDefaults, StickColumnsByName) {
  for (const char* name : {"Ail", "Ele", "Rud", "Thr"}) {
    EXPECT_TRUE(is_stick_column(name)) << name;
  }
  // Names come trimmed from the header split: a blank left is no stick.
  for (const char* name : {"ail", "THR", "Ail2", "A il", " Thr ", "CH1(us)", "Roll", ""}) {
    EXPECT_FALSE(is_stick_column(name)) << name;
  }
}

}  // namespace
}  // namespace davrinex::settings
