// The window's default mapping of radio logs: which columns a header's
// names give, in which order of preference, and how names are matched.
#include "settings/stick_defaults.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stick_log/header.h"

namespace davrinex::settings {
namespace {

constexpr std::array<bool, kChannelCount> kRollReversed = {true, false, false, false};

StickDefaults Selected(std::array<std::int32_t, kChannelCount> indices) {
  return StickDefaults{indices, kRollReversed};
}

TEST(StickDefaults, ChoiceByTheHeader) {
  struct Case {
    const char* label;
    std::vector<std::string> names;
    std::optional<StickDefaults> expected;
  };
  const Case cases[] = {
      // A header as EdgeTX writes it, through the header split: the sticks
      // win over the channel outputs; Ail, Ele, Rud, Thr for roll, nick,
      // yaw, gas.
      {"sticks before channels",
       Split_header("Date,Time,RSSI(dB),Rud,Ele,Thr,Ail,P1,CH1(us),CH2(us),CH3(us),CH4(us)").names,
       Selected({5, 3, 2, 4})},
      {"channels only, in the radio's order",
       {"Time", "CH1(us)", "CH2(us)", "CH3(us)", "CH4(us)"},
       Selected({1, 2, 4, 3})},
      {"three sticks fall back to the channels",
       {"Time", "Ail", "Ele", "Rud", "CH4(us)", "CH3(us)", "CH2(us)", "CH1(us)"},
       Selected({7, 6, 4, 5})},
      {"three sticks and no channels", {"Time", "Ail", "Ele", "Thr"}, std::nullopt},
      {"three channels", {"CH1(us)", "CH2(us)", "CH3(us)"}, std::nullopt},
      {"the window's own names", {"Time", "Roll", "Nick", "Yaw", "Gas"}, std::nullopt},
      {"no names", {}, std::nullopt},
      {"blanks around names are trimmed",
       {" Ail", "Ele ", "\tRud", " Thr\t"},
       Selected({0, 1, 2, 3})},
      {"blanks inside a name are not", {"A il", "Ele", "Rud", "Thr"}, std::nullopt},
      {"case matters", {"ail", "Ele", "Rud", "Thr"}, std::nullopt},
      {"no prefix match",
       {"Ail2", "Ele", "Rud", "Thr", "CH1(us)", "CH2(us)", "CH3(us)", "CH4"},
       std::nullopt},
      {"the first of twins counts",
       {"Thr", "Ail", "Ele", "Rud", "Ail", "Thr"},
       Selected({1, 2, 3, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stick_defaults(c.names), c.expected) << c.label;
  }
}

TEST(StickDefaults, StickColumnsByName) {
  for (const char* name : {"Ail", "Ele", "Rud", "Thr", " Thr ", "\tAil"}) {
    EXPECT_TRUE(is_stick_column(name)) << name;
  }
  for (const char* name : {"ail", "THR", "Ail2", "A il", "CH1(us)", "Roll", ""}) {
    EXPECT_FALSE(is_stick_column(name)) << name;
  }
}

}  // namespace
}  // namespace davrinex::settings
