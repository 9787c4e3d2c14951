// The base of the native views: one child window of the form per layer
// control. It creates the window, shows the state that every kind shares
// (place, size, visibility, enabled state, caption, font) and drops the
// notifications that a program change echoes, so that nothing feeds back
// into the layer; each kind's own state and input are its subclass's
// (control_views.cpp).
#pragma once

#include <windows.h>

#include <string>

#include "ui/controls.h"
#include "win32/font_cache.h"

namespace davrinex::win32 {

// A window's text, read through the wide API.
std::wstring window_text(HWND window);

// The native window of one control. state_changed() shows the layer's state;
// notifications that arrive while it does so are the control's own echo of
// a program change and are dropped, so nothing feeds back into the layer.
class NativeControl : public ui::ControlView {
 public:
  // `fonts` gives the handles of the layer's fonts; it outlives the view.
  NativeControl(FontCache& fonts, ui::TControl& control) : fonts_(fonts), control_(control) {}
  ~NativeControl() override { control_.SetView(nullptr); }

  ui::TControl& control() const { return control_; }
  HWND window() const { return window_; }

  // Creates the native window inside `parent` and shows the layer's state.
  void create(HWND parent, int id);

  void state_changed() override;

  void command(WORD code) {
    if (!programmatic_) {
      on_command(code);
    }
  }
  void scroll(WORD code) {
    if (!programmatic_) {
      on_scroll(code);
    }
  }

 protected:
  class Programmatic {
   public:
    explicit Programmatic(NativeControl& control) : control_(control), was_(control.programmatic_) {
      control_.programmatic_ = true;
    }
    ~Programmatic() { control_.programmatic_ = was_; }
    Programmatic(const Programmatic&) = delete;
    Programmatic& operator=(const Programmatic&) = delete;

   private:
    NativeControl& control_;
    bool was_;
  };

  virtual const wchar_t* class_name() const = 0;
  virtual DWORD style() const = 0;
  virtual DWORD ex_style() const { return 0; }
  virtual bool uses_caption() const { return true; }
  virtual int native_height() const { return control_.Height(); }
  virtual void created() {}
  virtual void show_state() {}
  virtual void on_command(WORD) {}
  virtual void on_scroll(WORD) {}

  LRESULT send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return SendMessageW(window_, message, wparam, lparam);
  }

  FontCache& fonts_;
  ui::TControl& control_;
  HWND window_ = nullptr;

 private:
  void show_common_state();

  bool programmatic_ = false;
  RECT shown_bounds_{0, 0, -1, -1};  // left, top, width, height
};

}  // namespace davrinex::win32
