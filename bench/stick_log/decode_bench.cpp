// Decoding one record of five fields, against the least any decoder does:
// splitting the line at its semicolons and parsing the four numbers.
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

}  // namespace

BENCHMARK_MAIN();
