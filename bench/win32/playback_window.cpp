// Playback at the fastest period in the Windows program's real window (run
// under Wine by bench/win32/playback_cpu.sh): the window made over the
// Win32 platform, a log of 65,000 records opened through the Open button,
// the four columns mapped, the speed slider at 1 ms and Play pressed. For
// the given seconds it counts the records that playback advanced (one a
// tick) and reads the process's CPU time, user and kernel, from
// GetProcessTimes. The settings stay in memory.
//
//   playback_window.exe [SECONDS] [RECORDS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "Unit1.h"
#include "memory_registry.h"
#include "ui/controls.h"
#include "win32/form_window.h"
#include "win32/win32_platform.h"

namespace {

using namespace davrinex;

std::string record(int r) {
  const int k = r % 200;
  return std::to_string(r * 100) + ";" + std::to_string(1000 + 5 * k) + ";" +
         std::to_string(2000 - 5 * k) + ";" + std::to_string(1250 + k) + ";" +
         std::to_string(440 + 4 * k);
}

class AnsweringDialog : public ui::FileDialogBackend {
 public:
  explicit AnsweringDialog(std::string file) : file_(std::move(file)) {}
  std::optional<std::string> run(const std::string&, const std::vector<ui::FileFilter>&) override {
    return file_;
  }

 private:
  std::string file_;
};

class BenchPlatform : public win32::Win32Platform {
 public:
  BenchPlatform(HINSTANCE instance, std::string file)
      : Win32Platform(instance), file_(std::move(file)) {}
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override {
    return std::make_unique<AnsweringDialog>(file_);
  }

 private:
  std::string file_;
};

double cpu_seconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

}  // namespace

int main(int argc, char* argv[]) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int records = argc > 2 ? std::atoi(argv[2]) : 65000;

  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string log = std::string(folder) + "davrinex-playback-bench.csv";
  {
    std::ofstream out(log, std::ios::binary);
    out << "Time;Roll;Nick;Yaw;Gas\r\n";
    for (int r = 0; r < records; ++r) {
      out << record(r) << "\r\n";
    }
  }

  HINSTANCE instance = GetModuleHandleA(nullptr);
  BenchPlatform platform(instance, log);
  ui::TApplication application(platform);
  application.SetTitle("Davrinex");
  testing::MemoryRegistry registry;
  TForm1 form(application, registry);
  Form1 = &form;
  win32::FormWindow window(form, platform, nullptr);
  window.on_destroy = [] { PostQuitMessage(0); };
  window.show(SW_SHOWNORMAL);

  form.Button1->UserClick();
  ui::TComboBox* selectors[] = {form.ComboBox1, form.ComboBox2, form.ComboBox3, form.ComboBox4};
  for (int c = 0; c < 4; ++c) {
    selectors[c]->UserSelect(c);
  }
  form.TrackBar1->UserNotify(1);
  form.Button2->UserClick();

  const int frame_start = CurrentFrame;
  const double cpu_start = cpu_seconds();
  const ULONGLONG start = GetTickCount64();
  MSG message;
  while (GetTickCount64() - start < static_cast<ULONGLONG>(seconds * 1000)) {
    // Wakes at least every 100 ms to look at the clock.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!window.pre_translate(message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
  }
  const double elapsed = static_cast<double>(GetTickCount64() - start) / 1000.0;
  const double cpu = cpu_seconds() - cpu_start;
  const int ticks = CurrentFrame - frame_start;
  Form1 = nullptr;
  DeleteFileA(log.c_str());
  if (!form.Timer1->Running() || ticks <= 0) {
    std::fprintf(stderr, "playback did not run through the measurement\n");
    return 1;
  }
  std::printf(
      "win32_playback_window ticks_per_s=%.1f cpu_pct=%.1f cpu_ms_per_tick=%.3f seconds=%.2f\n",
      ticks / elapsed, 100.0 * cpu / elapsed, 1000.0 * cpu / ticks, elapsed);
  return 0;
}
