// The platform services of the control layer on Windows: system timers
// (SetTimer on a message-only window, ticks as WM_TIMER), the common
// file-open dialog (GetOpenFileNameA) and the error box (MessageBoxW).
// Showing the window and its controls is form_window.h's job.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "ui/backend.h"

namespace davrinex::win32 {

class Win32Platform : public ui::Platform, private ui::MessageBoxBackend {
 public:
  explicit Win32Platform(HINSTANCE instance);
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  std::unique_ptr<ui::TimerBackend> create_timer(ui::TTimer& timer) override;
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override;
  ui::MessageBoxBackend& message_box() override { return *this; }

  // The window that owns the file dialog and the error boxes, once it exists.
  void set_owner(HWND owner) { owner_ = owner; }
  HWND owner() const { return owner_; }

  // The hidden window that receives the timers' WM_TIMER messages.
  HWND timer_window() const { return timer_window_; }

 private:
  static LRESULT CALLBACK timer_window_proc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);

  void show(const std::string& text, const std::string& title, ui::MessageIcon icon) override;
  void cancel_mouse_capture() override;

  HINSTANCE instance_;
  HWND owner_ = nullptr;
  HWND timer_window_ = nullptr;
  UINT_PTR next_timer_id_ = 1;
  std::map<UINT_PTR, ui::TTimer*> timers_;
};

// A timer backend that asks for its timer on the given window. A window
// that does not exist (any more) makes every start fail, as a system out of
// timers does.
std::unique_ptr<ui::TimerBackend> create_timer_on(HWND window, UINT_PTR id);

}  // namespace davrinex::win32
