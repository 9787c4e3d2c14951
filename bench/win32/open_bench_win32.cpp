// Opening a log whose header names very many columns through the real
// Win32 window: the Open button's click on the real TForm1 shown by the
// Win32 binding, with the file dialog answered at once, until the window
// has handled its pending messages. A fresh window for each run; the
// baseline in the same run is a bare window with four bare COMBOBOXes
// filled with the same names by CB_ADDSTRING. Prints milliseconds; run it
// under Wine: wine win32_open_bench.exe
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "app/memory_registry.h"
#include "win32/form_window.h"
#include "win32/win32_platform.h"

namespace {

using namespace davrinex;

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
  using Win32Platform::Win32Platform;
  std::string file;
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override {
    return std::make_unique<AnsweringDialog>(file);
  }
};

double now_ms() {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Appended rather than concatenated: GCC 12 warns wrongly about the latter.
std::string header_name(int i) {
  std::string name = "Column";
  name += std::to_string(i);
  return name;
}

std::string make_log(int columns) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string file = folder;
  file += "davrinex-bench-";
  file += std::to_string(columns);
  file += ".csv";
  std::string text = "Time";
  for (int i = 0; i < columns; ++i) {
    text += ';';
    text += header_name(i);
  }
  text += "\r\n0;1500;1500;1500;1100\r\n1;1600;1400;1500;1200\r\n";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

double open_through_the_window(int columns) {
  BenchPlatform platform(GetModuleHandleA(nullptr));
  platform.file = make_log(columns);
  ui::TApplication application(platform);
  application.SetTitle("Davrinex");
  testing::MemoryRegistry registry;
  ResetProcessValues();
  auto form = std::make_unique<TForm1>(application, registry);
  auto window = std::make_unique<win32::FormWindow>(*form, platform);
  window->show(SW_SHOWNORMAL);
  pump();
  const double start = now_ms();
  form->Button1->Click();
  UpdateWindow(window->window());
  pump();
  const double elapsed = now_ms() - start;
  if (form->ComboBox4->Items().size() != static_cast<std::size_t>(columns)) {
    std::printf("the selectors were not filled\n");
  }
  window.reset();
  form.reset();
  DeleteFileA(platform.file.c_str());
  return elapsed;
}

double bare_combo_boxes(int columns) {
  HWND window = CreateWindowExA(0, "STATIC", "bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 871,
                                300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND boxes[4];
  for (int i = 0; i < 4; ++i) {
    boxes[i] =
        CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, 48,
                        16 + 24 * i, 97, 130, window, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  pump();
  std::vector<std::string> names;
  for (int i = 0; i < columns; ++i) {
    names.push_back(header_name(i));
  }
  const double start = now_ms();
  for (int i = 0; i < columns; ++i) {
    for (HWND box : boxes) {
      SendMessageA(box, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(names[static_cast<std::size_t>(i)].c_str()));
    }
  }
  UpdateWindow(window);
  pump();
  const double elapsed = now_ms() - start;
  DestroyWindow(window);
  return elapsed;
}

}  // namespace

int main() {
  for (const int columns : {1000, 20000}) {
    for (int run = 0; run < 3; ++run) {
      const double window = open_through_the_window(columns);
      const double bare = bare_combo_boxes(columns);
      std::printf(
          "columns %5d  run %d  open through the window %8.1f ms  bare COMBOBOXes %8.1f ms\n",
          columns, run, window, bare);
    }
  }
  return 0;
}
