// Cost of one stick-view frame against the plain copy of the background
// that every frame must make, and of one time text.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "presentation/stick_view.h"
#include "presentation/time_text.h"

namespace davrinex {
namespace {

Bitmap background() {
  Bitmap bitmap(640, 222);
  for (int y = 0; y < 222; ++y) {
    for (int x = 0; x < 640; ++x) {
      bitmap.set_pixel(x, y, Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 99});
    }
  }
  return bitmap;
}

// The baseline: copying the 426,240 bytes into a buffer that already exists.
void BM_MemcpyBackground(benchmark::State& state) {
  const Bitmap bg = background();
  std::vector<std::uint8_t> frame(bg.size_bytes());
  for (auto _ : state) {
    std::memcpy(frame.data(), bg.data(), bg.size_bytes());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bg.size_bytes()));
}
BENCHMARK(BM_MemcpyBackground);

// A fresh Bitmap copy per frame, as drawstick makes, without the knobs.
void BM_CopyBitmap(benchmark::State& state) {
  const Bitmap bg = background();
  for (auto _ : state) {
    Bitmap frame = bg;
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyBitmap);

void BM_Drawstick(benchmark::State& state) {
  const Bitmap bg = background();
  std::int32_t v = -110;
  for (auto _ : state) {
    const std::array<std::int32_t, 4> values{v, -v, v / 2, -v / 3};
    Bitmap frame = drawstick(bg, values);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
    v = v == 110 ? -110 : v + 1;
  }
}
BENCHMARK(BM_Drawstick);

void BM_TimeText(benchmark::State& state) {
  std::uint16_t record = 0;
  for (auto _ : state) {
    std::string text = time_text(record, 220, ',');
    benchmark::DoNotOptimize(text.data());
    record = static_cast<std::uint16_t>(record == 64999 ? 0 : record + 1);
  }
}
BENCHMARK(BM_TimeText);

}  // namespace
}  // namespace davrinex

BENCHMARK_MAIN();
