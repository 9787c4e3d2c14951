// One Qt widget per kind of control. Each shows its control's whole state
// again on state_changed(), with its signals blocked, so that changes made
// by program code never come back into the layer; the user's input goes
// into the layer's User...() calls, after which the widget shows the state
// the layer then holds. A view must not outlive its control.
#pragma once

#include <QWidget>

#include "ui/controls.h"

namespace davrinex::qt {

// The widget for `control`, made as a child of `parent` and attached to the
// control as its view: buttons, selectors, boxes, edit fields, labels and
// group boxes here, the slider in track_bar_view.h and the stick view in
// picture_view.h.
QWidget* make_control_view(ui::TControl& control, QWidget* parent);

}  // namespace davrinex::qt
