// Loading a log against a plain read() of the same file into one buffer,
// both from the page cache: a 256 MiB file of one line and a 65001-line log
// of five numeric columns. The files are made in /tmp when the program
// starts and removed when it ends.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/input_file.h"
#include "stick_log/load_log.h"

namespace {

namespace fs = std::filesystem;
using davrinex::LineStore;

constexpr std::size_t kOneLineSize = std::size_t{256} << 20;

struct BenchFiles {
  fs::path dir;
  std::string one_line;
  std::string log;
  std::size_t log_size = 0;

  BenchFiles() {
    std::string pattern = (fs::temp_directory_path() / "davrinex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    dir = pattern;
    one_line = (dir / "one_line.csv").string();
    log = (dir / "log.csv").string();

    // One line of digits and semicolons, without any CR.
    {
      std::string block(std::size_t{1} << 20, '0');
      for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = i % 5 == 4 ? ';' : static_cast<char>('0' + i % 10);
      }
      std::ofstream out(one_line, std::ios::binary);
      for (std::size_t written = 0; written < kOneLineSize; written += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
      }
    }
    // A header and 65000 records of five numeric columns.
    {
      std::string text = "Time;Roll;Nick;Yaw;Gas\r\n";
      for (int r = 0; r < 65000; ++r) {
        text += std::to_string(r) + ';' + std::to_string(1000 + r % 1000) + ';' +
                std::to_string(2000 - r % 1000) + ';' + std::to_string(1500 + r % 7) + ';' +
                std::to_string(1100 + r % 800) + "\r\n";
      }
      log_size = text.size();
      std::ofstream(log, std::ios::binary) << text;
    }
  }
  ~BenchFiles() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

const BenchFiles& files() {
  static const BenchFiles made;
  return made;
}

// The baseline: open, read() the whole file into `buffer`, close.
std::size_t plain_read(const std::string& path, char* buffer, std::size_t capacity) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + total, capacity - total);
    if (n <= 0) {
      break;
    }
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return total;
}

std::size_t file_size(const std::string& path) {
  return fs::file_size(path);
}

// A buffer reused over the iterations, its pages already in memory.
void BM_PlainRead(benchmark::State& state, const std::string& path) {
  const std::size_t size = file_size(path);
  const auto buffer = std::make_unique<char[]>(size + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(plain_read(path, buffer.get(), size + 1));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// A fresh buffer each time, as a load of a new file must fill fresh memory.
void BM_PlainReadFreshBuffer(benchmark::State& state, const std::string& path) {
  const std::size_t size = file_size(path);
  for (auto _ : state) {
    const std::unique_ptr<char[]> buffer(new char[size + 1]);
    benchmark::DoNotOptimize(plain_read(path, buffer.get(), size + 1));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Loads into the same store again and again: each load replaces the lines
// of the one before, reusing their buffers where the line fits.
void BM_LoadLog(benchmark::State& state, const std::string& path) {
  const std::size_t size = file_size(path);
  LineStore store;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        davrinex::Load_log(*davrinex::platform::open_for_reading(path), store));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Loads into a fresh store each time: every line costs an allocation.
void BM_LoadLogFreshStore(benchmark::State& state, const std::string& path) {
  const std::size_t size = file_size(path);
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<LineStore>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        davrinex::Load_log(*davrinex::platform::open_for_reading(path), *store));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) {
      return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
  }
  return -1;
}

// Resets the peak resident set size (VmHWM) to the present one.
void reset_peak_rss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Peak memory of a load of the one-line file: once into an empty store,
// once more into the store that holds the first load, whose old line has to
// stay until the new one is complete.
void BM_LoadLogPeakMemory(benchmark::State& state, const std::string& path) {
  const double size = static_cast<double>(file_size(path));
  double first = 0;
  double again = 0;
  for (auto _ : state) {
    auto store = std::make_unique<LineStore>();
    reset_peak_rss();
    long before = status_kib("VmRSS");
    davrinex::Load_log(*davrinex::platform::open_for_reading(path), *store);
    first = static_cast<double>(status_kib("VmHWM") - before) * 1024;
    reset_peak_rss();
    before = status_kib("VmRSS");
    davrinex::Load_log(*davrinex::platform::open_for_reading(path), *store);
    again = static_cast<double>(status_kib("VmHWM") - before) * 1024;
  }
  state.counters["rss_growth_MiB"] = first / (1 << 20);
  state.counters["rss_per_file_size"] = first / size;
  state.counters["reload_peak_per_file_size"] = again / size;
}

void register_all() {
  const BenchFiles& f = files();
  // Bring both files into the page cache before anything is timed.
  {
    const std::size_t size = file_size(f.one_line);
    const std::unique_ptr<char[]> buffer(new char[size + 1]);
    plain_read(f.one_line, buffer.get(), size + 1);
    plain_read(f.log, buffer.get(), size + 1);
  }
  benchmark::RegisterBenchmark("OneLine256MiB/PlainRead", BM_PlainRead, f.one_line)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OneLine256MiB/PlainReadFreshBuffer", BM_PlainReadFreshBuffer,
                               f.one_line)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OneLine256MiB/Load_log", BM_LoadLog, f.one_line)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OneLine256MiB/Load_log_PeakMemory", BM_LoadLogPeakMemory,
                               f.one_line)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("Log65001Lines/PlainRead", BM_PlainRead, f.log)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Log65001Lines/Load_log", BM_LoadLog, f.log)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Log65001Lines/Load_log_FreshStore", BM_LoadLogFreshStore, f.log)
      ->Unit(benchmark::kMicrosecond);
}

const int registered = (register_all(), 0);

}  // namespace
