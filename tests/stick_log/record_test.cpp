#include "stick_log/record.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace davrinex {
namespace {

using namespace std::string_literals;

TEST(ChannelNames, EachAxisIsNamedAtItsOwnPlace) {
  const struct {
    Channel channel;
    const char* name;
  } cases[] = {{Channel::roll, "roll"},
               {Channel::nick, "nick"},
               {Channel::yaw, "yaw"},
               {Channel::gas, "gas"}};
  for (const auto& c : cases) {
    EXPECT_EQ(kChannelNames[static_cast<std::size_t>(c.channel)], c.name);
  }
}

struct NumberCase {
  std::string text;
  std::int32_t value;
};

class ConvertNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ConvertNumber, Value) {
  EXPECT_EQ(convert_number(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertNumber,
    testing::Values(NumberCase{"1500", 1500}, NumberCase{"  1500", 1500}, NumberCase{"1500 ", 0},
                    NumberCase{"-20", -20}, NumberCase{"+7", 7}, NumberCase{"007", 7},
                    NumberCase{"- 20", 0}, NumberCase{"\"1500\"", 0}, NumberCase{"1500.0", 0},
                    NumberCase{"1,5", 0}, NumberCase{"$5DC", 1500}, NumberCase{"$5dc", 1500},
                    NumberCase{"x5DC", 1500}, NumberCase{"X5DC", 1500}, NumberCase{"0x5DC", 1500},
                    NumberCase{"0X5dc", 1500}, NumberCase{"-$10", 0}, NumberCase{"+0x10", 0},
                    NumberCase{"$", 0}, NumberCase{"x", 0}, NumberCase{"0x", 0}, NumberCase{"-", 0},
                    NumberCase{"+", 0}, NumberCase{"2147483647", kMax}, NumberCase{"2147483648", 0},
                    NumberCase{"-2147483648", kMin}, NumberCase{"$FFFFFFFF", -1},
                    NumberCase{"$100000000", 0}, NumberCase{"", 0},
                    NumberCase{"12\0"s
                               "34",
                               12},
                    // Beyond the table: other blanks, prefixes, zeros and long digit runs.
                    NumberCase{"\t1500", 0}, NumberCase{"   ", 0}, NumberCase{" -20", -20},
                    NumberCase{"-2147483649", 0}, NumberCase{"0000000000002147483647", kMax},
                    NumberCase{"99999999999999999999999", 0}, NumberCase{"$7FFFFFFF", kMax},
                    NumberCase{"$80000000", kMin}, NumberCase{"$000000000001", 1},
                    NumberCase{"$0", 0}, NumberCase{"0x1g", 0}, NumberCase{"1e3", 0},
                    NumberCase{"$-1", 0}, NumberCase{"0x-1", 0}, NumberCase{"$$1", 0},
                    NumberCase{"08", 8}, NumberCase{"+-1", 0},
                    NumberCase{"\0"s
                               "12",
                               0},
                    NumberCase{" \0"s
                               " 5",
                               0},
                    NumberCase{"  $ff\0"s
                               "zz",
                               255},
                    NumberCase{"0", 0}, NumberCase{"-0", 0}));

// The same texts as the field of a comma record that every channel reads:
// the record decodes as the semicolon record of the same fields does.
TEST_P(ConvertNumber, SameInACommaRecord) {
  const std::string& text = GetParam().text;
  if (text.find(',') != std::string::npos) {
    return;  // a comma ends the field: see DecodeCommaRecord
  }
  ChannelMapping mapping;
  mapping.selector_index = {1, 1, 1, 1};
  const StickPositions before{5, -6, 7, -8};
  const StickPositions values =
      decode_record("2026-05-12,10:00:00.100," + text + ",1500", mapping, before, ',');
  const std::int32_t v = GetParam().value;
  EXPECT_EQ(values,
            (StickPositions{scale_and_limit(v, Channel::roll), scale_and_limit(v, Channel::nick),
                            scale_and_limit(v, Channel::yaw), scale_and_limit(v, Channel::gas)}))
      << '"' << text << '"';
  EXPECT_EQ(values, decode_record("2026-05-12;10:00:00.100;" + text + ";1500", mapping, before));
}

struct ScaleCase {
  std::int32_t value;
  std::int32_t stick;  // roll, nick or yaw
  std::int32_t gas;
};

class ScaleAndLimit : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleAndLimit, StickAndGas) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(scale_and_limit(c.value, Channel::roll), c.stick);
  EXPECT_EQ(scale_and_limit(c.value, Channel::nick), c.stick);
  EXPECT_EQ(scale_and_limit(c.value, Channel::yaw), c.stick);
  EXPECT_EQ(scale_and_limit(c.value, Channel::gas), c.gas);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScaleAndLimit,
    testing::Values(ScaleCase{2000, 110, 110}, ScaleCase{1944, 110, 110}, ScaleCase{1943, 110, 110},
                    ScaleCase{1504, 1, 1}, ScaleCase{1503, 0, 0}, ScaleCase{1500, 0, 0},
                    ScaleCase{1497, 0, 0}, ScaleCase{1496, -1, -1}, ScaleCase{1060, -110, -110},
                    ScaleCase{1000, -110, -110}, ScaleCase{901, -110, -110},
                    ScaleCase{900, 110, 110}, ScaleCase{880, 110, 110}, ScaleCase{660, 110, 55},
                    ScaleCase{440, 110, 0}, ScaleCase{437, 110, 0}, ScaleCase{436, 110, -1},
                    ScaleCase{50, 50, -97}, ScaleCase{1, 1, -109}, ScaleCase{0, 0, -110},
                    ScaleCase{-50, -50, -110}, ScaleCase{-500, -110, -110},
                    ScaleCase{kMax, 110, 110}, ScaleCase{kMin, -110, -110}));

// The mapping of the worked record: columns 1 to 4, nick reversed.
ChannelMapping worked_mapping() {
  ChannelMapping mapping;
  mapping.selector_index = {0, 1, 2, 3};
  mapping.reversed = {false, true, false, false};
  return mapping;
}

constexpr StickPositions kBefore{5, -6, 7, -8};

struct RecordCase {
  const char* name;
  std::string line;
  ChannelMapping mapping;
  StickPositions values;
};

class DecodeRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(DecodeRecord, StickValues) {
  const RecordCase& c = GetParam();
  EXPECT_EQ(decode_record(c.line, c.mapping, kBefore), c.values);
}

ChannelMapping mapping_of(std::array<std::int32_t, 4> index, std::array<bool, 4> reversed = {}) {
  ChannelMapping mapping;
  mapping.selector_index = index;
  mapping.reversed = reversed;
  return mapping;
}

INSTANTIATE_TEST_SUITE_P(
    Records, DecodeRecord,
    testing::Values(
        RecordCase{"WorkedRecord", "12;1500;1000;2000;1100", worked_mapping(), {0, 110, 110, -100}},
        RecordCase{"EmptyLineKeepsValues", "", mapping_of({0, 1, 2, 3}, {true, true, true, true}),
                   kBefore},
        RecordCase{"SemicolonsOnly", ";;;", worked_mapping(), {0, 0, 0, -110}},
        RecordCase{"SemicolonsOnlyReversed",
                   ";;;",
                   mapping_of({0, 1, 2, 3}, {true, true, true, true}),
                   {0, 0, 0, 110}},
        RecordCase{"ShortRecord", "12;1500", worked_mapping(), {0, 0, 0, -110}},
        RecordCase{"NoSelectionReadsField0",
                   "12;1500;1000;2000;1100",
                   mapping_of({-1, -1, -1, -1}),
                   {12, 12, 12, -107}},
        RecordCase{
            "ChannelsShareAColumn", "1;2;300;4", mapping_of({1, 1, 1, 1}), {110, 110, 110, -35}},
        // Unquoted, 1600 would give 25.
        RecordCase{"QuotedNumberIsZero",
                   "12;\"1600\";1000;2000;1100",
                   worked_mapping(),
                   {0, 110, 110, -100}},
        RecordCase{"BlanksBeforeNumbersOnly",
                   "12;  1600;1000 ;2000;1100",
                   worked_mapping(),
                   {25, 0, 110, -100}},
        RecordCase{"NulEndsTheNumberNotTheField",
                   "12;15\0"s
                   "99;1000;2000;1100",
                   worked_mapping(),
                   {15, 110, 110, -100}},
        RecordCase{"ColumnFarBeyondTheRecord",
                   "12;1500;1000;2000;1100",
                   mapping_of({std::numeric_limits<std::int32_t>::max(), 3, -1, 3}),
                   {0, -100, 12, -100}},
        RecordCase{"Gas900And901", "900;901", mapping_of({-1, 0, 0, -1}), {110, -110, -110, 110}},
        RecordCase{
            "GasMinimum", "-2147483648", mapping_of({-1, -1, -1, -1}), {-110, -110, -110, -110}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

struct SeparatorCase {
  const char* name;
  std::string line;
  char separator;
  ChannelMapping mapping;
  StickPositions values;
};

class DecodeCommaRecord : public testing::TestWithParam<SeparatorCase> {};

TEST_P(DecodeCommaRecord, StickValues) {
  const SeparatorCase& c = GetParam();
  EXPECT_EQ(decode_record(c.line, c.mapping, kBefore, c.separator), c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DecodeCommaRecord,
    testing::Values(
        SeparatorCase{
            "WorkedRecord", "12,1500,1000,2000,1100", ',', worked_mapping(), {0, 110, 110, -100}},
        // Date,Time,CH1(us),CH2(us),CH3(us),CH4(us): roll CH1, nick CH2,
        // yaw CH4, gas CH3.
        SeparatorCase{"RadioRecord",
                      "2026-05-12,10:00:00.100,1512,1488,988,1500",
                      ',',
                      mapping_of({1, 2, 4, 3}),
                      {3, -3, 0, -110}},
        SeparatorCase{"EmptyLineKeepsValues", "", ',', worked_mapping(), kBefore},
        SeparatorCase{"CommasOnly", ",,,", ',', worked_mapping(), {0, 0, 0, -110}},
        SeparatorCase{"ShortRecord", "12,1500", ',', worked_mapping(), {0, 0, 0, -110}},
        SeparatorCase{"CommaEndsTheField",
                      "12,1,5,2000,1100",
                      ',',
                      mapping_of({0, -1, -1, -1}),
                      {1, 12, 12, -107}},
        SeparatorCase{
            "SemicolonIsOrdinary", "12,15;00,1000", ',', worked_mapping(), {0, 110, 0, -110}},
        SeparatorCase{
            "QuotedNumberIsZero", "12,\"1500\",1000", ',', worked_mapping(), {0, 110, 0, -110}},
        SeparatorCase{"NoSelectionReadsTheDate",
                      "2026-05-12,1500",
                      ',',
                      mapping_of({-1, -1, -1, -1}),
                      {0, 0, 0, -110}},
        SeparatorCase{
            "HexadecimalField", "d,t,0x5DC,$5DC", ',', mapping_of({1, 2, 2, 1}), {0, 0, 0, 0}},
        // A semicolon log keeps its commas inside the fields.
        SeparatorCase{"SemicolonRecordWithCommas",
                      "12;1,5;1000;2000;1100",
                      ';',
                      worked_mapping(),
                      {0, 110, 110, -100}}),
    [](const testing::TestParamInfo<SeparatorCase>& info) { return info.param.name; });

}  // namespace
}  // namespace davrinex

namespace davrinex {
namespace {

// A range's ends give full travel, its middle the centre, values beyond an
// end that end; halves round away from 0, so both directions match.
TEST(ScaleToRange, RunsStraightFromEndToEndAndClampsBeyond) {
  struct Case {
    std::int32_t value, low, high, deflection;
  };
  const Case cases[] = {
      {988, 988, 2012, -110},   {2012, 988, 2012, 110},
      {1500, 988, 2012, 0},     {900, 988, 2012, -110},
      {2100, 988, 2012, 110},   {1756, 988, 2012, 55},
      {1244, 988, 2012, -55},   {-1024, -1024, 1024, -110},
      {1024, -1024, 1024, 110}, {0, -1024, 1024, 0},
      {512, -1024, 1024, 55},   {-512, -1024, 1024, -55},
      {5, 0, 20, -55},          {15, 0, 20, 55},
      {1, 0, 4, -55},           {kMin, -1024, 1024, -110},
      {kMax, -1024, 1024, 110}, {kMax, kMin, kMax, 110},
      {1500, 2012, 988, 0},  // no travel: the centre
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scale_to_range(c.value, c.low, c.high), c.deflection)
        << c.value << " in " << c.low << ":" << c.high;
  }
}

// The numbers decode_record scales, read from the same fields.
TEST(RecordNumbers, AreTheMappedFieldsBeforeScaling) {
  ChannelMapping mapping;
  mapping.selector_index = {2, -1, 0, 2};
  mapping.reversed = {true, true, false, false};
  EXPECT_EQ(record_numbers("7,-1024,x,2012", mapping, ','),
            (std::array<std::int32_t, kChannelCount>{2012, 7, -1024, 2012}));
  EXPECT_EQ(record_numbers("7;-1024", mapping),
            (std::array<std::int32_t, kChannelCount>{0, 7, -1024, 0}));
}

}  // namespace
}  // namespace davrinex
