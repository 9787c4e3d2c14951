#include "qt/window_frame.h"

#include <QGuiApplication>
#include <array>
#include <cstdint>

#if DAVRINEX_WITH_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace davrinex::qt {
namespace {

#if DAVRINEX_WITH_XCB
// The property's fields: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintsFunctions = 1U << 0;
constexpr std::uint32_t kHintsDecorations = 1U << 1;
constexpr std::uint32_t kFunctionMove = 1U << 2;
constexpr std::uint32_t kFunctionMinimize = 1U << 3;
constexpr std::uint32_t kFunctionMaximize = 1U << 4;
constexpr std::uint32_t kFunctionClose = 1U << 5;
constexpr std::uint32_t kDecorationBorder = 1U << 1;
constexpr std::uint32_t kDecorationTitle = 1U << 3;
constexpr std::uint32_t kDecorationMenu = 1U << 4;
constexpr std::uint32_t kDecorationMinimize = 1U << 5;
constexpr std::uint32_t kDecorationMaximize = 1U << 6;

xcb_connection_t* x11_connection() {
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

void set_motif_hints(xcb_connection_t* connection, xcb_window_t window) {
  static constexpr char kName[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
  if (atom == nullptr) {
    return;
  }
  // No resize function and no resize handles: the border is thin.
  const std::array<std::uint32_t, 5> hints = {
      kHintsFunctions | kHintsDecorations,
      kFunctionMove | kFunctionMinimize | kFunctionMaximize | kFunctionClose,
      kDecorationBorder | kDecorationTitle | kDecorationMenu | kDecorationMinimize |
          kDecorationMaximize,
      0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, atom->atom, 32,
                      static_cast<std::uint32_t>(hints.size()), hints.data());
  std::free(atom);
  xcb_flush(connection);
}
#endif

}  // namespace

FrameSizing frame_sizing() {
#if DAVRINEX_WITH_XCB
  if (x11_connection() != nullptr) {
    return FrameSizing::maximizable;
  }
#endif
  return FrameSizing::fixed;
}

void ask_for_maximizable_frame(QWidget& window) {
#if DAVRINEX_WITH_XCB
  if (xcb_connection_t* connection = x11_connection()) {
    set_motif_hints(connection, static_cast<xcb_window_t>(window.winId()));
  }
#else
  (void)window;
#endif
}

}  // namespace davrinex::qt
