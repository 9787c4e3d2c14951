#include "settings/default_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stick_log/header.h"

namespace davrinex::settings {
namespace {

using Indices = std::array<std::int32_t, kChannelCount>;

TEST(DefaultChannelMapping, RadioOrderRollNickGasYaw) {
  // Roll CH1, nick CH2, gas CH3, yaw CH4; indices in the order roll, nick,
  // yaw, gas.
  const HeaderColumns header = Split_header(
      "Date,Time,1RSS(dB),Hdg(\xC2\xB0),Rud,Ele,Thr,Ail,CH1(us),CH2(us),CH3(us),CH4(us),CH5(us),"
      "TxBat(V)");
  EXPECT_EQ(default_channel_mapping(header.names), (Indices{7, 8, 10, 9}));
  EXPECT_EQ(default_channel_mapping({"CH4(us)", "CH3(us)", "CH2(us)", "CH1(us)"}),
            (Indices{3, 2, 0, 1}));
}

TEST(DefaultChannelMapping, TheFirstOfTwoNamesCounts) {
  EXPECT_EQ(default_channel_mapping({"CH1(us)", "CH2(us)", "CH3(us)", "CH4(us)", "CH1(us)"}),
            (Indices{0, 1, 3, 2}));
}

TEST(DefaultChannelMapping, NoneWithoutAllFour) {
  EXPECT_EQ(default_channel_mapping({}), std::nullopt);
  EXPECT_EQ(default_channel_mapping({"CH1(us)", "CH2(us)", "CH3(us)"}), std::nullopt);
  EXPECT_EQ(default_channel_mapping({"Roll", "Nick", "Yaw", "Gas"}), std::nullopt);
  // Names match exactly, as the header gives them.
  EXPECT_EQ(default_channel_mapping({"CH1(us)", "CH2(us)", "CH3(us)", "ch4(us)"}), std::nullopt);
  EXPECT_EQ(default_channel_mapping({"CH1(us)", "CH2(us)", "CH3(us)", " CH4(us)"}), std::nullopt);
  EXPECT_EQ(default_channel_mapping({"CH1", "CH2", "CH3", "CH4"}), std::nullopt);
}

}  // namespace
}  // namespace davrinex::settings
