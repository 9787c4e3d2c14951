#include "win32/win32_platform.h"

#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "win32/wide_text.h"

namespace davrinex::win32 {
namespace {

constexpr char kTimerWindowClass[] = "DavrinexTimerWindow";

// The filter's entries as lpstrFilter wants them: description and patterns,
// each ended by a NUL; c_str() adds the NUL that ends the list. Empty for
// no entries.
std::string filter_list(const std::vector<ui::FileFilter>& filter) {
  std::string list;
  for (const ui::FileFilter& entry : filter) {
    list += entry.description;
    list += '\0';
    list += entry.patterns;
    list += '\0';
  }
  return list;
}

// One system timer, identified by its id on the timer window. SetTimer with
// an id that runs already replaces that timer, so a start is also a restart
// whose next tick comes one full interval later.
class Win32Timer : public ui::TimerBackend {
 public:
  Win32Timer(HWND window, UINT_PTR id, std::function<void()> on_destroy = {})
      : window_(window), id_(id), on_destroy_(std::move(on_destroy)) {}
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;
  ~Win32Timer() override {
    stop();
    if (on_destroy_) {
      on_destroy_();
    }
  }

  bool start(std::uint32_t interval_ms) override {
    running_ = SetTimer(window_, id_, interval_ms, nullptr) != 0;
    return running_;
  }
  void stop() override {
    // KillTimer also takes any WM_TIMER of this timer out of the queue.
    if (running_) {
      KillTimer(window_, id_);
      running_ = false;
    }
  }

 private:
  HWND window_;
  UINT_PTR id_;
  std::function<void()> on_destroy_;
  bool running_ = false;
};

// Places the file dialog when it first becomes active: on the monitor that
// shows the owner window, centred across its work area, with one third of
// the free height above the dialog and two thirds below. A thread hook sees
// the activation; the dialog's own flags stay as they are.
class DialogPlacer {
 public:
  explicit DialogPlacer(HWND owner) : owner_(owner) {
    current_ = this;
    hook_ = SetWindowsHookExA(WH_CBT, hook, nullptr, GetCurrentThreadId());
  }
  ~DialogPlacer() {
    if (hook_ != nullptr) {
      UnhookWindowsHookEx(hook_);
    }
    current_ = nullptr;
  }
  DialogPlacer(const DialogPlacer&) = delete;
  DialogPlacer& operator=(const DialogPlacer&) = delete;

 private:
  static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam) {
    DialogPlacer* placer = current_;
    if (code == HCBT_ACTIVATE && placer != nullptr && !placer->placed_) {
      HWND window = reinterpret_cast<HWND>(wparam);
      char name[16] = {};
      if (GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, "#32770") == 0) {
        placer->placed_ = true;
        placer->place(window);
      }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }

  void place(HWND dialog) const {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(
            MonitorFromWindow(owner_ != nullptr ? owner_ : dialog, MONITOR_DEFAULTTONEAREST),
            &monitor)) {
      return;
    }
    RECT rect{};
    GetWindowRect(dialog, &rect);
    const RECT& work = monitor.rcWork;
    const int x = work.left + (work.right - work.left - (rect.right - rect.left)) / 2;
    const int y = work.top + (work.bottom - work.top - (rect.bottom - rect.top)) / 3;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static inline thread_local DialogPlacer* current_ = nullptr;
  HWND owner_;
  HHOOK hook_ = nullptr;
  bool placed_ = false;
};

// The common file-open dialog with the settings of the program's layout:
// the layer's filter, one file, no read-only box, resizable, and no checks
// on the typed name (a missing file fails later, when it is read).
class Win32FileDialog : public ui::FileDialogBackend {
 public:
  explicit Win32FileDialog(const Win32Platform& platform) : platform_(platform) {}

  std::optional<std::string> run(const std::string& initial_file_name,
                                 const std::vector<ui::FileFilter>& filter) override {
    // Room for any path the dialog may give; the name starts with the one
    // accepted last, so the dialog opens in that file's folder.
    std::vector<char> file(32768, '\0');
    initial_file_name.copy(file.data(), file.size() - 1);
    const std::string filters = filter_list(filter);

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = platform_.owner();
    dialog.lpstrFilter = filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    const DialogPlacer placer(dialog.hwndOwner);
    if (!GetOpenFileNameA(&dialog)) {
      return std::nullopt;
    }
    return std::string(file.data());
  }

 private:
  const Win32Platform& platform_;
};

}  // namespace

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = timer_window_proc;
  window_class.hInstance = instance_;
  window_class.lpszClassName = kTimerWindowClass;
  RegisterClassA(&window_class);  // fails harmlessly when registered already
  // A message-only window: no place on screen, only messages. It exists
  // before the main window, whose layout arms the timer while it is made.
  timer_window_ = CreateWindowExA(0, kTimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance_, nullptr);
  SetWindowLongPtrA(timer_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Platform::~Win32Platform() {
  if (timer_window_ != nullptr) {
    DestroyWindow(timer_window_);
  }
}

std::unique_ptr<ui::TimerBackend> Win32Platform::create_timer(ui::TTimer& timer) {
  const UINT_PTR id = next_timer_id_++;
  timers_[id] = &timer;
  return std::make_unique<Win32Timer>(timer_window_, id, [this, id] { timers_.erase(id); });
}

std::unique_ptr<ui::FileDialogBackend> Win32Platform::create_file_dialog() {
  return std::make_unique<Win32FileDialog>(*this);
}

void Win32Platform::show(const std::string& text, const std::string& title, ui::MessageIcon) {
  // Owned by the main window, the box disables it until it is closed and
  // then gives the activation back.
  MessageBoxW(owner_, to_wide(text).c_str(), to_wide(title).c_str(), MB_OK | MB_ICONSTOP);
}

void Win32Platform::cancel_mouse_capture() {
  if (GetCapture() != nullptr) {
    ReleaseCapture();
  }
}

LRESULT CALLBACK Win32Platform::timer_window_proc(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
  if (message == WM_TIMER) {
    auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (platform != nullptr) {
      const auto found = platform->timers_.find(static_cast<UINT_PTR>(wparam));
      if (found != platform->timers_.end()) {
        found->second->Tick();
      }
    }
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

std::unique_ptr<ui::TimerBackend> create_timer_on(HWND window, UINT_PTR id) {
  return std::make_unique<Win32Timer>(window, id);
}

}  // namespace davrinex::win32
