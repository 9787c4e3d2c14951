// The default mapping of radio logs (sticks first, then the radio's default
// channels) and the direction rule's flags.
#include "settings/default_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stick_log/header.h"

namespace davrinex::settings {
namespace {

using Indices = std::array<std::int32_t, kChannelCount>;
constexpr std::array<bool, kChannelCount> kRollReversed = {true, false, false, false};

struct HeaderCase {
  const char* name;
  const char* header;  // a whole header line, split as the window splits it
  std::optional<DefaultMapping> expected;
};

class DefaultMappingOfHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(DefaultMappingOfHeader, ChoosesSticksThenChannels) {
  const HeaderCase& c = GetParam();
  EXPECT_EQ(default_mapping(Split_header(c.header).names), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DefaultMappingOfHeader,
    testing::Values(
        // Indices count the names after the Date field.
        HeaderCase{"SticksBeforeChannels",
                   "Date,Time,1RSS(dB),Rud,Ele,Thr,Ail,CH1(us),CH2(us),CH3(us),CH4(us),TxBat(V)",
                   DefaultMapping{DefaultKind::sticks, Indices{5, 3, 2, 4}, kRollReversed}},
        HeaderCase{"SticksAlone", "Date,Time,Rud,Ele,Thr,Ail,SA",
                   DefaultMapping{DefaultKind::sticks, Indices{4, 2, 1, 3}, kRollReversed}},
        HeaderCase{"ChannelsWithoutSticks", "Date,Time,RSSI(dB),CH1(us),CH2(us),CH3(us),CH4(us)",
                   DefaultMapping{DefaultKind::channels, Indices{2, 3, 5, 4}, kRollReversed}},
        // Three sticks are no sticks: the channels still serve.
        HeaderCase{"ThreeSticksThenChannels",
                   "Date,Time,Rud,Ele,Ail,CH1(us),CH2(us),CH3(us),CH4(us)",
                   DefaultMapping{DefaultKind::channels, Indices{4, 5, 7, 6}, kRollReversed}},
        HeaderCase{"Neither", "Date,Time,Rud,Ele,Thr,CH1(us),CH2(us),CH3(us)", std::nullopt},
        HeaderCase{"NoColumns", "Date", std::nullopt},
        // A comma log's names lose their blanks; the first of two same
        // names counts.
        HeaderCase{"BlanksAroundCommaNames", "Date, Time , Rud ,\tEle, Thr,Ail ,Ail",
                   DefaultMapping{DefaultKind::sticks, Indices{4, 2, 1, 3}, kRollReversed}},
        HeaderCase{"BlanksAroundChannels", "Date,Time, CH1(us), CH2(us), CH3(us), CH4(us)",
                   DefaultMapping{DefaultKind::channels, Indices{1, 2, 4, 3}, kRollReversed}},
        // A semicolon log's names stay exactly as written, blanks and all.
        HeaderCase{"SemicolonBlanksKept", "Date; Rud; Ele; Thr; Ail", std::nullopt},
        HeaderCase{"SemicolonExactNames", "Date;Rud;Ele;Thr;Ail",
                   DefaultMapping{DefaultKind::sticks, Indices{3, 1, 0, 2}, kRollReversed}},
        // Names match in their case only.
        HeaderCase{"OtherCase", "Date,Time,rud,ele,thr,ail", std::nullopt}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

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

// Roll alone is reversed, on sticks and channels alike; other columns have
// no rule.
TEST(DirectionRule, RollReversedOnSticksAndChannels) {
  EXPECT_EQ(direction_reversed(Channel::roll, "Ail"), true);
  EXPECT_EQ(direction_reversed(Channel::roll, "CH1(us)"), true);
  EXPECT_EQ(direction_reversed(Channel::nick, "Ele"), false);
  EXPECT_EQ(direction_reversed(Channel::yaw, "CH4(us)"), false);
  EXPECT_EQ(direction_reversed(Channel::gas, "Thr"), false);
  // An axis on another stick follows its own knob's rule.
  EXPECT_EQ(direction_reversed(Channel::roll, "Rud"), true);
  EXPECT_EQ(direction_reversed(Channel::roll, "Roll(rad)"), std::nullopt);
  EXPECT_EQ(direction_reversed(Channel::gas, "CH(us)"), std::nullopt);
  EXPECT_EQ(direction_reversed(Channel::gas, "ch3(us)"), std::nullopt);
}

}  // namespace
}  // namespace davrinex::settings
