// The fixture of the window's scenario tests: a real TForm1 on the fake
// platform (a clock advanced by hand, a scripted file dialog, a captured
// message box) with a registry in memory, and stick logs written to a
// temporary folder. Each test starts from the process's start state.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "memory_registry.h"
#include "settings/mapping.h"
#include "support/fake_platform.h"

namespace davrinex::testing {

// Record r of the logs these tests write decodes, with the mapping Time,
// Roll, Nick, Yaw, Gas on selectors 0 to 3, to values that name it: a
// pattern that repeats every 20 records and stays inside the range.
inline StickPositions record_values(int record) {
  const int k = record % 20 + 1;
  return {5 * k, -5 * k, 2 * k, 3 * k};
}

inline std::string record_line(int record) {
  const int k = record % 20 + 1;
  // Roll, nick and yaw above 900 scale as (v - 1500) / 4, gas up to 900 as
  // (v - 440) / 4.
  return std::to_string(record * 100) + ";" + std::to_string(1500 + 20 * k) + ";" +
         std::to_string(1500 - 20 * k) + ";" + std::to_string(1500 + 8 * k) + ";" +
         std::to_string(440 + 12 * k);
}

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    static int folder_number = 0;
    folder_ =
        std::filesystem::temp_directory_path() /
        ("davrinex-app-" + std::to_string(::getpid()) + "-" + std::to_string(++folder_number));
    std::filesystem::create_directories(folder_);
    ResetProcessValues();
    DecimalSeparator = ',';
    application_.SetTitle("Davrinex");
  }
  ~WindowTest() override {
    window_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The mapping a user saved in an earlier run: columns in header order,
  // nothing reversed.
  void SaveHeaderOrderMapping() {
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      registry_.set_dword(settings::kMappingKey, settings::kPosValues[c],
                          static_cast<std::int32_t>(c));
      registry_.set_dword(settings::kMappingKey, settings::kRevValues[c], 0);
    }
  }

  TForm1& CreateWindow() {
    window_ = std::make_unique<TForm1>(application_, registry_);
    return *window_;
  }
  TForm1& form() { return *window_; }

  // Writes a file into the test's folder, bytes as given.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // A log with the header Time;Roll;Nick;Yaw;Gas and `records` records,
  // CR LF after every line.
  std::string WriteLog(const std::string& name, int records) {
    std::string text = "Time;Roll;Nick;Yaw;Gas\r\n";
    for (int r = 0; r < records; ++r) {
      text += record_line(r) + "\r\n";
    }
    return WriteFile(name, text);
  }

  // The user clicks "Open" and accepts `path` in the dialog.
  void Open(const std::string& path) {
    platform_.dialog().accept(path);
    form().Button1->UserClick();
  }
  void OpenCancelled() {
    platform_.dialog().cancel();
    form().Button1->UserClick();
  }

  // Lets the fake clock run; due ticks are delivered as they fall due.
  void Advance(std::uint32_t ms) { platform_.clock().advance(ms); }
  // One full frame period.
  void Tick() { Advance(form().Timer1->Interval()); }

  // The texts of every error box shown so far.
  std::vector<std::string> Boxes() { return platform_.boxes().texts(); }

  std::filesystem::path folder_;
  FakePlatform platform_;
  ui::TApplication application_{platform_};
  MemoryRegistry registry_;
  std::unique_ptr<TForm1> window_;
};

}  // namespace davrinex::testing
