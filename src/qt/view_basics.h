// What every Qt view of a control shares: the place, size, visibility,
// enabled state, focus policy and font of its control, and its leaving.
#pragma once

#include <QWidget>

#include "ui/controls.h"

namespace davrinex::qt {

// Place, size, visibility, enabled state and font, which every kind shares.
void show_control_basics(QWidget& widget, const ui::TControl& control);

// A view detaches itself from its control when it goes, unless the control
// has a newer view by then.
void detach(ui::TControl& control, const ui::ControlView* view);

}  // namespace davrinex::qt
