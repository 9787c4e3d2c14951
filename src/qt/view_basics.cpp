#include "qt/view_basics.h"

#include <QPalette>

#include "qt/window_font.h"
#include "ui/control_kinds.h"

namespace davrinex::qt {
namespace {

Qt::FocusPolicy focus_policy(const ui::TControl& control) {
  if (!ui::takes_focus(control)) {
    return Qt::NoFocus;
  }
  return control.TabStop() ? Qt::StrongFocus : Qt::ClickFocus;
}

}  // namespace

void detach(ui::TControl& control, const ui::ControlView* view) {
  if (control.View() == view) {
    control.SetView(nullptr);
  }
}

void show_control_basics(QWidget& widget, const ui::TControl& control) {
  const QRect bounds(control.Left(), control.Top(), control.Width(), control.Height());
  if (widget.geometry() != bounds) {
    widget.setGeometry(bounds);
  }
  const QFont font = to_qfont(control.Font());
  if (widget.font() != font) {
    widget.setFont(font);
  }
  if (control.Font().Colour == ui::FontColour::black) {
    // Disabled text stays greyed, whatever colour the font asks for.
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        palette.setColor(group, role, Qt::black);
      }
    }
    widget.setPalette(palette);
  }
  widget.setFocusPolicy(focus_policy(control));
  widget.setEnabled(control.Enabled());
  widget.setVisible(control.Visible());
}

}  // namespace davrinex::qt
