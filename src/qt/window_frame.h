// The main window's frame on X11: a window manager that honours the Motif
// hints is asked for a frame that can be moved, minimized, maximized and
// closed but not resized, so that maximizing works while dragging the frame
// does not (Openbox, which maximizes only what it may resize, is asked for
// resizing too; the minimum size keeps the frame from getting smaller than
// the layout under any window manager). Elsewhere (Wayland, the offscreen
// platform) nothing is asked, and the window keeps its fixed size, which
// offers no maximize.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string_view>

namespace davrinex::qt {

enum class FrameSizing { fixed, maximizable };

// The _MOTIF_WM_HINTS asked for under the window manager of that name
// (_NET_WM_NAME): move, minimize, maximize and close, and a frame with a
// border, title, menu, minimize and maximize, but without resize handles.
// The resize function too under Openbox, which offers maximize only with it.
std::array<std::uint32_t, 5> motif_frame_hints(std::string_view window_manager);

// Maximizable (a minimum size only) on X11, fixed elsewhere.
FrameSizing frame_sizing();

// On X11, asks the window manager for the frame above. The native window
// must exist and not be shown yet, as in the window's first show event.
void ask_for_maximizable_frame(QWidget& window);

}  // namespace davrinex::qt
