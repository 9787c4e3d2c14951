// Ticks per second that the playback timer really gets from Qt: a TTimer on
// the Qt backend, against the ideal 1000 / period and against a bare
// QTimer of the same kind measured in the same run. Each case runs the
// event loop for 5 s under the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdint>
#include <cstdlib>

#include "qt/qt_platform.h"
#include "ui/controls.h"

namespace {

constexpr int kRunMs = 5000;

// Runs the event loop for kRunMs; gives the seconds that really passed.
double RunEventLoop() {
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer::singleShot(kRunMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void Report(benchmark::State& state, std::int64_t ticks, double seconds, int period_ms) {
  const double per_second = static_cast<double>(ticks) / seconds;
  const double ideal = 1000.0 / period_ms;
  state.counters["ticks_per_s"] = per_second;
  state.counters["ideal_per_s"] = ideal;
  state.counters["of_ideal_pct"] = 100.0 * per_second / ideal;
}

void BM_TTimerOnQtBackend(benchmark::State& state) {
  const int period_ms = static_cast<int>(state.range(0));
  davrinex::qt::QtPlatform platform;
  davrinex::ui::TApplication application(platform);
  davrinex::ui::TForm form(application);
  auto* timer = form.Create<davrinex::ui::TTimer>("Timer1");
  std::int64_t ticks = 0;
  for (auto _ : state) {
    ticks = 0;
    timer->SetOnTimer([&ticks](davrinex::ui::TObject*) { ++ticks; });
    timer->SetInterval(static_cast<std::uint32_t>(period_ms));
    const double seconds = RunEventLoop();
    timer->SetEnabled(false);
    Report(state, ticks, seconds, period_ms);
  }
}
BENCHMARK(BM_TTimerOnQtBackend)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The baseline: a bare QTimer with the same timer type, no layer between.
void BM_BareQTimer(benchmark::State& state) {
  const int period_ms = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::int64_t ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(period_ms);
    const double seconds = RunEventLoop();
    timer.stop();
    Report(state, ticks, seconds, period_ms);
  }
}
BENCHMARK(BM_BareQTimer)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
