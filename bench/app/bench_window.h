// A window on the fake platform with a stick log of the given length open,
// for the window's benchmarks. The log goes to a temporary file that is
// removed with the window.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Unit1.h"
#include "memory_registry.h"
#include "settings/mapping.h"
#include "support/fake_platform.h"

namespace davrinex::bench {

// A flight-like record: the four sticks move through their whole range.
inline std::string bench_record(int r) {
  const int k = r % 200;
  return std::to_string(r * 100) + ";" + std::to_string(1000 + 5 * k) + ";" +
         std::to_string(2000 - 5 * k) + ";" + std::to_string(1250 + k) + ";" +
         std::to_string(440 + 4 * k);
}

class BenchWindow {
 public:
  explicit BenchWindow(int records)
      : log_(std::filesystem::temp_directory_path() /
             ("davrinex-bench-" + std::to_string(::getpid()) + ".csv")) {
    {
      std::ofstream out(log_, std::ios::binary);
      out << "Time;Roll;Nick;Yaw;Gas\r\n";
      for (int r = 0; r < records; ++r) {
        out << bench_record(r) << "\r\n";
      }
    }
    ResetProcessValues();
    application_.SetTitle("Davrinex");
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      registry_.set_dword(settings::kMappingKey, settings::kPosValues[c],
                          static_cast<std::int32_t>(c));
    }
    form_ = std::make_unique<TForm1>(application_, registry_);
  }
  ~BenchWindow() {
    form_.reset();
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
  }

  void Open() {
    platform_.dialog().accept(log_.string());
    form_->Button1->UserClick();
  }

  TForm1& form() { return *form_; }
  testing::FakePlatform& platform() { return platform_; }

 private:
  std::filesystem::path log_;
  testing::FakePlatform platform_;
  ui::TApplication application_{platform_};
  testing::MemoryRegistry registry_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace davrinex::bench
