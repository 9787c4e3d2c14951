// The program's entry point on Windows: titles the application, creates the
// main window TForm1 over the Win32 platform and the real registry, shows
// it, puts the focus on "Open", opens the file named as the first argument,
// if any, as if it had been chosen in the file dialog, and runs the message
// loop until the window is closed. `Davrinex.exe --version` tells the
// program's name and version instead and ends, before any window is made.
#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "platform/win_registry.h"
#include "ui/application_error.h"
#include "ui/controls.h"
#include "win32/form_window.h"
#include "win32/shell_files.h"
#include "win32/win32_platform.h"

namespace {

// The program file's name without its folder, for the start-up error box.
std::string module_name() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path);
  const std::size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Whether the first argument of the command line is --version.
bool asks_for_version(const wchar_t* command_line) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(command_line, &count);
  const bool asks = args != nullptr && count > 1 && std::wstring_view(args[1]) == L"--version";
  LocalFree(args);
  return asks;
}

// Writes `line` where the one who started the program sees it. A GUI
// program has no console of its own: standard output when it was given
// one (a file or a pipe), else the console of the program that started it
// (cmd.exe, PowerShell), else, started from Explorer or a shortcut, a box.
void tell(const std::string& line) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
  }
  const std::string text = line + "\r\n";
  DWORD written = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE &&
      WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0) {
    return;
  }
  MessageBoxA(nullptr, line.c_str(), "Davrinex", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  using namespace davrinex;

  if (asks_for_version(GetCommandLineW())) {
    tell("Davrinex " DAVRINEX_VERSION);
    return 0;
  }

  win32::Win32Platform platform(instance);
  ui::TApplication application(platform);
  application.SetTitle("Davrinex");
  ReadDecimalSeparator();
  platform::WinRegistry registry;

  std::unique_ptr<TForm1> form;
  std::unique_ptr<win32::FormWindow> window;
  try {
    form = std::make_unique<TForm1>(application, registry);
    window = std::make_unique<win32::FormWindow>(*form, platform, LoadIconA(instance, "MAINICON"));
  } catch (const std::exception& error) {
    // Nothing handles an error while the window is made: the program ends.
    const std::string text = ui::application_error_text(
        ui::error_kind_name(error), module_name(),
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&WinMain)), error.what());
    MessageBoxA(nullptr, text.c_str(), std::string(ui::kApplicationErrorTitle).c_str(),
                MB_OK | MB_ICONSTOP);
    return 1;
  }

  window->on_setting_change = [] { ReadDecimalSeparator(); };
  window->on_destroy = [] { PostQuitMessage(0); };
  window->show(show_command);
  // Explorer passes a log opened with the program, or dropped onto its
  // icon, as the first argument.
  if (const std::optional<std::string> file = win32::file_argument(GetCommandLineW())) {
    form->UserOpenFile(*file);
  }

  MSG message;
  // The wide calls: a typed letter reaches the Unicode windows whole, in
  // any system code page.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!window->pre_translate(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  window.reset();
  form.reset();
  return 0;
}
