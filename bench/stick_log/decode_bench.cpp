// Decoding one record of five fields, against the least any decoder does:
// splitting the line at its semicolons and parsing the four numbers; and a
// radio's record of 34 fields, at commas and at semicolons.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <string>

#include "stick_log/record.h"

namespace {

const std::string kRecord = "12;1500;1000;2000;1100";

void BM_DecodeRecord(benchmark::State& state) {
  davrinex::ChannelMapping mapping;
  mapping.selector_index = {0, 1, 2, 3};
  mapping.reversed = {false, true, false, false};
  davrinex::StickPositions values{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kRecord.data());
    values = davrinex::decode_record(kRecord, mapping, values);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_DecodeRecord);

void BM_SplitAndFromChars(benchmark::State& state) {
  std::int32_t values[5] = {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kRecord.data());
    const char* p = kRecord.data();
    const char* end = p + kRecord.size();
    for (int field = 0; field < 5; ++field) {
      const auto* semicolon =
          static_cast<const char*>(std::memchr(p, ';', static_cast<std::size_t>(end - p)));
      const char* stop = semicolon != nullptr ? semicolon : end;
      std::from_chars(p, stop, values[field]);
      if (semicolon == nullptr) {
        break;
      }
      p = semicolon + 1;
    }
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_SplitAndFromChars);

// A record of a radio's comma-separated log, CH1(us) to CH4(us) in fields
// 25 to 28 of 34, and the same record at semicolons.
const std::string kRadioRecord =
    "2026-05-12,14:33:35.400,-50,-55,100,9,1,6,100,-60,100,10,5.1,274,15.1,-130,86,-84,54,0,1,0,"
    "-1,-1,0x0000000000000001,1527,1543,1458,1435,2012,1500,988,988,8.0";

void BM_DecodeRadioRecord(benchmark::State& state) {
  const char separator = static_cast<char>(state.range(0));
  std::string record = kRadioRecord;
  for (char& c : record) {
    c = c == ',' ? separator : c;
  }
  davrinex::ChannelMapping mapping;
  mapping.selector_index = {24, 25, 27, 26};
  davrinex::StickPositions values{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(record.data());
    values = davrinex::decode_record(record, mapping, values, separator);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_DecodeRadioRecord)->Arg(',')->Arg(';');

}  // namespace

BENCHMARK_MAIN();
