// Shows a form of the control layer as a native Win32 window with one
// native control per layer control. User input becomes the layer's user
// actions; program changes reach the native controls through
// ControlView::state_changed() without feeding back into the layer.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/controls.h"
#include "win32/win32_platform.h"

namespace davrinex::win32 {

class NativeControl;

class Win32Form {
 public:
  // Creates the native window of `form` and of every control on it, hidden.
  // `icon` may be null (the system's default icon). Throws std::runtime_error
  // when the system refuses a window.
  Win32Form(ui::TForm& form, Win32Platform& platform, HICON icon = nullptr);
  ~Win32Form();
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  HWND Window() const { return window_; }
  // The hidden window of the application that owns the form's window: it
  // carries the task-bar button, titled with the application's title, and
  // is minimized, restored and closed in the form's place.
  HWND ApplicationWindow() const { return application_window_; }
  // The native window of a control of the form; null for components
  // without one.
  HWND Native(const ui::TControl& control) const;

  // Shows the window as the start request asks (SW_...) and puts the focus
  // on the first control in tab order that can take it.
  void Show(int show_command);

  // Gives a message of the loop to the window's keyboard navigation (Tab,
  // arrows, space, Enter); true when it was handled there.
  bool PreTranslate(MSG& message);

  // Runs when the system announces changed settings (WM_SETTINGCHANGE).
  std::function<void()> OnSettingChange;
  // Runs when the window is destroyed, by the user closing it or otherwise.
  std::function<void()> OnDestroy;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  NativeControl* Find(HWND window) const;
  void CreateControl(ui::TControl& control);
  void ArrangeTabOrder();
  void ShowFormState();
  HFONT Font(const ui::TFont& font);
  // A drop of files onto the window (WM_DROPFILES): the first goes to the
  // form.
  void DropFiles(HDROP drop);

  friend class NativeControl;

  ui::TForm& form_;
  Win32Platform& platform_;
  HWND application_window_ = nullptr;
  HWND window_ = nullptr;
  HWND focus_ = nullptr;
  bool hidden_by_minimize_ =
      false;  // the main window, while the application's is minimized  // the control that had the
              // focus when the window lost activation
  std::unique_ptr<ui::ControlView> form_view_;
  std::vector<std::unique_ptr<NativeControl>> controls_;
  std::map<const ui::TControl*, NativeControl*> by_control_;
  std::map<HWND, NativeControl*> by_window_;
  std::vector<std::pair<ui::TFont, HFONT>> fonts_;
};

}  // namespace davrinex::win32
