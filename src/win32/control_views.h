// One native view per kind of layer control, each a NativeControl that
// shows its control's own state and turns the user's input into the
// layer's User...() calls: push buttons, check boxes, group boxes, static
// texts, edit fields, editable drop-down lists, track bars and the image
// (a window class of its own that paints the picture).
#pragma once

#include <windows.h>

#include <memory>

#include "ui/controls.h"
#include "win32/native_control.h"

namespace davrinex::win32 {

// Registers the window classes of the views; harmless when done already.
void register_control_classes(HINSTANCE instance);

// The view for `control`, not yet created (NativeControl::create).
std::unique_ptr<NativeControl> make_control_view(FontCache& fonts, ui::TControl& control);

}  // namespace davrinex::win32
