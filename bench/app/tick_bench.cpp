// One playback tick with its nested decode and draw, against its parts
// measured in the same run: a copy of the background, one frame drawn and
// one record decoded.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_window.h"
#include "presentation/stick_view.h"
#include "stick_log/record.h"

namespace davrinex::bench {
namespace {

// Timer1Timer while playing, delivered by the fake clock: a tick advances
// one record, moves the position slider (whose handler decodes and draws),
// then decodes and draws again.
void BM_PlayingTick(benchmark::State& state) {
  BenchWindow window(65000);
  window.Open();
  TForm1& form = window.form();
  form.Button2->UserClick();
  for (auto _ : state) {
    if (!form.Timer1->Running()) {
      // The tick that reached the last record halted playback: play on.
      state.PauseTiming();
      form.Button2->UserClick();
      state.ResumeTiming();
    }
    window.platform().clock().tick_next();
  }
  if (!window.platform().boxes().shown().empty()) {
    state.SkipWithError("an error box was shown");
  }
}
BENCHMARK(BM_PlayingTick);

// The halting tick: Stop from the tick, record 0 shown.
void BM_HaltingTick(benchmark::State& state) {
  BenchWindow window(2);
  window.Open();
  TForm1& form = window.form();
  for (auto _ : state) {
    state.PauseTiming();
    form.TrackBar2->UserNotify(1);
    form.Button2->UserClick();
    state.ResumeTiming();
    window.platform().clock().tick_next();
  }
}
BENCHMARK(BM_HaltingTick);

void BM_Baseline_CopyBackground(benchmark::State& state) {
  BenchWindow window(1);
  const Bitmap& background = *window.form().Img1->Picture();
  for (auto _ : state) {
    Bitmap copy = background;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_Baseline_CopyBackground);

void BM_Baseline_OneFrame(benchmark::State& state) {
  BenchWindow window(1);
  const Bitmap& background = *window.form().Img1->Picture();
  int v = 0;
  for (auto _ : state) {
    v = (v + 7) % 221;
    Bitmap frame = drawstick(background, {v - 110, 110 - v, v / 2, -v / 2});
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_Baseline_OneFrame);

void BM_Baseline_DecodeRecord(benchmark::State& state) {
  const std::string line = bench_record(123);
  const ChannelMapping mapping{{0, 1, 2, 3}, {false, true, false, false}};
  StickPositions values{};
  for (auto _ : state) {
    values = decode_record(line, mapping, values);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_Baseline_DecodeRecord);

}  // namespace
}  // namespace davrinex::bench

BENCHMARK_MAIN();
