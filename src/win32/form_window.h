// The top-level Win32 window that shows a ui::TForm: one native view per
// control (control_views.h), placed by the layout in pixels, the form's
// caption and icon, and the tab order of the layer. User input becomes the
// layer's user actions; program changes reach the native controls through
// ControlView::state_changed() without feeding back into the layer. A file
// dropped onto it goes to the form (TForm::UserOpenFile).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/controls.h"
#include "win32/font_cache.h"
#include "win32/win32_platform.h"

namespace davrinex::win32 {

class NativeControl;

class FormWindow {
 public:
  // Creates the native window of `form` and of every control on it, hidden.
  // `icon` may be null (the system's default icon). Throws std::runtime_error
  // when the system refuses a window.
  FormWindow(ui::TForm& form, Win32Platform& platform, HICON icon = nullptr);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  HWND window() const { return window_; }
  // The hidden window of the application that owns the form's window: it
  // carries the task-bar button, titled with the application's title, and
  // is minimized, restored and closed in the form's place.
  HWND application_window() const { return application_window_; }
  // The native window of a control of the form; null for components
  // without one.
  HWND native(const ui::TControl& control) const;

  // Shows the window as the start request asks (SW_...) and puts the focus
  // on the first control in tab order that can take it.
  void show(int show_command);

  // Gives a message of the loop to the window's keyboard navigation (Tab,
  // arrows, space, Enter); true when it was handled there.
  bool pre_translate(MSG& message);

  // Runs when the system announces changed settings (WM_SETTINGCHANGE).
  std::function<void()> on_setting_change;
  // Runs when the window is destroyed, by the user closing it or otherwise.
  std::function<void()> on_destroy;

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK container_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK application_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  NativeControl* find(HWND window) const;
  void create_control(ui::TControl& control);
  void arrange_tab_order();
  void show_form_state();
  // A drop of files onto the window (WM_DROPFILES): the first goes to the
  // form.
  void drop_files(HDROP drop);

  ui::TForm& form_;
  Win32Platform& platform_;
  HWND application_window_ = nullptr;
  HWND window_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window lost activation
  bool hidden_by_minimize_ = false;  // the main window, while the application's is minimized
  std::unique_ptr<ui::ControlView> form_view_;
  FontCache fonts_;  // the window's and its controls' fonts, kept as long as the window
  std::vector<std::unique_ptr<NativeControl>> controls_;
  std::map<const ui::TControl*, NativeControl*> by_control_;
  std::map<HWND, NativeControl*> by_window_;
};

}  // namespace davrinex::win32
