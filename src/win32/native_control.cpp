// The windows are Unicode windows: their texts go through the wide API,
// converted from the layer's 8-bit texts at this border (wide_text.h).
// Calls that carry no text work alike in their A and W forms: the style is
// read through GetWindowLongA, the same on a Unicode window.
#include "win32/native_control.h"

#include <algorithm>

#include "win32/wide_text.h"

namespace davrinex::win32 {

std::wstring window_text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

void NativeControl::create(HWND parent, int id) {
  const DWORD window_style =
      WS_CHILD | WS_CLIPSIBLINGS | style() | (control_.TabStop() ? WS_TABSTOP : 0) |
      (control_.Visible() ? WS_VISIBLE : 0) | (control_.Enabled() ? 0 : WS_DISABLED);
  const std::wstring caption = uses_caption() ? to_wide(control_.Caption()) : std::wstring();
  window_ = CreateWindowExW(ex_style(), class_name(), caption.c_str(), window_style,
                            control_.Left(), control_.Top(), control_.Width(), native_height(),
                            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleA(nullptr), nullptr);
  if (window_ == nullptr) {
    throw ui::EOutOfResources("Error creating window");
  }
  created();
  control_.SetView(this);
  state_changed();
}

void NativeControl::state_changed() {
  const Programmatic guard(*this);
  show_common_state();
  show_state();
}

void NativeControl::show_common_state() {
  // A combo box reports only its field's height, so the bounds last
  // given are kept rather than read back.
  const RECT bounds{control_.Left(), control_.Top(), control_.Width(), native_height()};
  if (!EqualRect(&bounds, &shown_bounds_)) {
    MoveWindow(window_, bounds.left, bounds.top, bounds.right, bounds.bottom, TRUE);
    shown_bounds_ = bounds;
  }
  const bool shown = (GetWindowLongA(window_, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != control_.Visible()) {
    ShowWindow(window_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
  }
  if ((IsWindowEnabled(window_) != FALSE) != control_.Enabled()) {
    EnableWindow(window_, control_.Enabled() ? TRUE : FALSE);
  }
  if (uses_caption()) {
    // The layer's captions are Windows-1250 bytes, whatever the system's
    // code page.
    const std::wstring caption = to_wide(control_.Caption());
    if (window_text(window_) != caption) {
      SetWindowTextW(window_, caption.c_str());
    }
  }
  HFONT font = fonts_.handle(control_.Font());
  if (reinterpret_cast<HFONT>(send(WM_GETFONT)) != font) {
    send(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

}  // namespace davrinex::win32
