// One restore and one save of the mapping (eight value writes, each a whole
// new file) on a settings file of 1.5 MB: 40,000 sections of other programs
// beside the program's own key. The baselines, in the same run: a plain
// read() of the file, and a plain write of its bytes to a new file with
// fsync and rename, which every value write must do at least once.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/file_registry.h"
#include "settings/mapping.h"

namespace {

namespace fs = std::filesystem;
using namespace davrinex;
using namespace davrinex::settings;
using davrinex::platform::FileRegistry;

constexpr int kSections = 40000;

class Controls : public MappingControls {
 public:
  std::array<std::int32_t, kChannelCount> index{1, 2, 3, 0};
  std::array<bool, kChannelCount> box{true, false, true, false};
  std::int32_t selector_index(Channel c) const override {
    return index[static_cast<std::size_t>(c)];
  }
  bool reversed(Channel c) const override { return box[static_cast<std::size_t>(c)]; }
  void set_reversed(Channel c, bool r) override { box[static_cast<std::size_t>(c)] = r; }
  void set_selector_index(Channel c, std::int32_t i) override {
    index[static_cast<std::size_t>(c)] = i;
  }
  void report_error(const std::exception&) override {}
};

struct BenchStore {
  fs::path dir;
  fs::path file;
  std::string text;

  BenchStore() {
    std::string pattern = (fs::temp_directory_path() / "davrinex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    dir = pattern;
    file = dir / "registry.reg";
    text = "REGEDIT4\r\n\r\n";
    for (int i = 0; i < kSections; ++i) {
      // Every fourth section holds a value, as other programs' keys would.
      text += "[HKEY_CURRENT_USER\\Soft\\App" + std::to_string(i) + "]\r\n";
      if (i % 4 == 0) {
        text += "\"v\"=dword:0000000" + std::to_string(i % 10) + "\r\n";
      }
      text += "\r\n";
    }
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n\"roll_pos\"=dword:00000001\r\n\r\n";
    std::ofstream(file, std::ios::binary) << text;
  }
  ~BenchStore() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

const BenchStore& store() {
  static const BenchStore made;
  return made;
}

void BM_PlainRead(benchmark::State& state) {
  const BenchStore& s = store();
  std::string buffer(s.text.size() + 1, '\0');
  for (auto _ : state) {
    const int fd = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t total = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0;) {
      total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.counters["file_bytes"] = static_cast<double>(s.text.size());
}

void BM_PlainWriteFsyncRename(benchmark::State& state) {
  const BenchStore& s = store();
  const fs::path copy = s.dir / "copy.reg";
  const fs::path temp = s.dir / "copy.reg.new";
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(::write(fd, s.text.data(), s.text.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), copy.c_str());
  }
}

void BM_Restore(benchmark::State& state) {
  FileRegistry registry(store().file);
  for (auto _ : state) {
    Controls controls;
    restore_mapping(registry, 4, controls);
    benchmark::DoNotOptimize(controls.index);
  }
}

void BM_SaveEightValues(benchmark::State& state) {
  FileRegistry registry(store().file);
  Controls controls;
  for (auto _ : state) {
    controls.index[0] = 1 - controls.index[0];
    save_mapping(registry, controls);
  }
}

// The worst case: the first save of a run, or one after another running copy
// saved, which must parse the file before its first value write.
void BM_SaveEightValuesFreshRegistry(benchmark::State& state) {
  Controls controls;
  for (auto _ : state) {
    FileRegistry registry(store().file);
    controls.index[0] = 1 - controls.index[0];
    save_mapping(registry, controls);
  }
}

// Eight plain writes, the least that eight value writes must cost.
void BM_PlainWriteFsyncRenameEightTimes(benchmark::State& state) {
  const BenchStore& s = store();
  const fs::path copy = s.dir / "copy.reg";
  const fs::path temp = s.dir / "copy.reg.new";
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      benchmark::DoNotOptimize(::write(fd, s.text.data(), s.text.size()));
      ::fsync(fd);
      ::close(fd);
      ::rename(temp.c_str(), copy.c_str());
    }
  }
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFsyncRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEightValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEightValuesFreshRegistry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFsyncRenameEightTimes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
