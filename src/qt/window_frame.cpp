#include "qt/window_frame.h"

#include <QGuiApplication>
#include <array>
#include <cstdint>

#if DAVRINEX_WITH_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace davrinex::qt {
namespace {

// The property's fields: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintsFunctions = 1U << 0;
constexpr std::uint32_t kHintsDecorations = 1U << 1;
constexpr std::uint32_t kFunctionResize = 1U << 1;
constexpr std::uint32_t kFunctionMove = 1U << 2;
constexpr std::uint32_t kFunctionMinimize = 1U << 3;
constexpr std::uint32_t kFunctionMaximize = 1U << 4;
constexpr std::uint32_t kFunctionClose = 1U << 5;
constexpr std::uint32_t kDecorationBorder = 1U << 1;
constexpr std::uint32_t kDecorationTitle = 1U << 3;
constexpr std::uint32_t kDecorationMenu = 1U << 4;
constexpr std::uint32_t kDecorationMinimize = 1U << 5;
constexpr std::uint32_t kDecorationMaximize = 1U << 6;

#if DAVRINEX_WITH_XCB
xcb_connection_t* x11_connection() {
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom_named(xcb_connection_t* connection, std::string_view name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The value of a window's property of the given type, as bytes; empty when
// it has none.
std::string property_bytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                           xcb_atom_t type) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr);
  std::string bytes;
  if (reply != nullptr && reply->type == type) {
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    bytes.assign(data, data + xcb_get_property_value_length(reply));
  }
  std::free(reply);
  return bytes;
}

// The running window manager's name (_NET_WM_NAME of its check window),
// or empty when none says it.
std::string window_manager_name(xcb_connection_t* connection, xcb_window_t window) {
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  if (tree == nullptr) {
    return {};
  }
  const xcb_window_t root = tree->root;
  std::free(tree);
  const std::string check = property_bytes(
      connection, root, atom_named(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (check.size() != sizeof(xcb_window_t)) {
    return {};
  }
  xcb_window_t wm = XCB_WINDOW_NONE;
  std::memcpy(&wm, check.data(), sizeof wm);
  return property_bytes(connection, wm, atom_named(connection, "_NET_WM_NAME"),
                        atom_named(connection, "UTF8_STRING"));
}

void set_motif_hints(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_atom_t atom = atom_named(connection, "_MOTIF_WM_HINTS");
  if (atom == XCB_ATOM_NONE) {
    return;
  }
  const std::array<std::uint32_t, 5> hints =
      motif_frame_hints(window_manager_name(connection, window));
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, atom, 32,
                      static_cast<std::uint32_t>(hints.size()), hints.data());
  xcb_flush(connection);
}
#endif

}  // namespace

std::array<std::uint32_t, 5> motif_frame_hints(std::string_view window_manager) {
  std::uint32_t functions = kFunctionMove | kFunctionMinimize | kFunctionMaximize | kFunctionClose;
  // Openbox offers maximize only to a window it may resize, and then gives
  // it a resize handle, whatever the decorations say.
  if (window_manager == "Openbox") {
    functions |= kFunctionResize;
  }
  // No resize handles: the border is thin.
  return {kHintsFunctions | kHintsDecorations, functions,
          kDecorationBorder | kDecorationTitle | kDecorationMenu | kDecorationMinimize |
              kDecorationMaximize,
          0, 0};
}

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
