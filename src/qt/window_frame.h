// The main window's frame on X11: a window manager that honours the Motif
// hints is asked for a frame that can be moved, minimized, maximized and
// closed but not resized, so that maximizing works while dragging the frame
// does not. Elsewhere (Wayland, the offscreen platform) nothing is asked,
// and the window keeps its fixed size, which offers no maximize.
#pragma once

#include <QWidget>

namespace davrinex::qt {

enum class FrameSizing { fixed, maximizable };

// Maximizable (a minimum size only) on X11, fixed elsewhere.
FrameSizing frame_sizing();

// On X11, asks the window manager for the frame above. The native window
// must exist and not be shown yet, as in the window's first show event.
void ask_for_maximizable_frame(QWidget& window);

}  // namespace davrinex::qt
