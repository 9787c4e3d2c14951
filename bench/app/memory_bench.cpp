// Peak memory of a window with the largest log open (65000 records, 65001
// lines), read from the kernel's high-water mark of the resident set, with
// the window before the Open as the baseline in the same run. One
// iteration: the high-water mark only grows, so a second Open would measure
// nothing new.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_window.h"

namespace davrinex::bench {
namespace {

// VmHWM of /proc/self/status in kB; 0 when unavailable.
double PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6));
    }
  }
  return 0;
}

void BM_PeakMemoryWithTheLargestLogOpen(benchmark::State& state) {
  for (auto _ : state) {
    BenchWindow window(65000);
    const double before = PeakResidentKb();
    window.Open();
    // One frame played, as the user would see it.
    window.form().Button2->UserClick();
    window.platform().clock().tick_next();
    const double after = PeakResidentKb();
    state.counters["VmHWM_window_kB"] = before;
    state.counters["VmHWM_log_open_kB"] = after;
    state.counters["added_kB"] = after - before;
    state.counters["records"] = LastFrame + 1;
  }
}
BENCHMARK(BM_PeakMemoryWithTheLargestLogOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace davrinex::bench

BENCHMARK_MAIN();
