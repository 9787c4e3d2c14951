// The top-level Qt window that shows a ui::TForm: one widget per control
// (control_views.h), placed by the layout in pixels, the form's caption and
// icon, a client area of fixed size and the tab order of the layout. A
// local file dragged onto it goes to the form (TForm::UserOpenFile). It
// adds no behaviour of its own; the form must outlive it.
#pragma once

#include <QWidget>
#include <functional>
#include <unordered_map>
#include <vector>

#include "qt/window_frame.h"
#include "ui/controls.h"

namespace davrinex::qt {

class FormWindow : public QWidget, public ui::ControlView {
 public:
  explicit FormWindow(ui::TForm& form, QWidget* parent = nullptr);
  ~FormWindow() override;

  // Caption and client size again; the place is taken once, when made.
  void state_changed() override;

  // The widget that shows `control`; nullptr for a component without one.
  QWidget* widget_for(const ui::TControl& control) const;

  // Runs when the system's regional settings change.
  void set_on_locale_change(std::function<void()> handler) {
    on_locale_change_ = std::move(handler);
  }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Takes file drags from the controls too, the edit fields included, which
  // would otherwise insert the file's name as text.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focus_first_control();
  // Accepts a drag of a file that the form takes now, refuses any other;
  // the cursor shows which.
  void answer_drag(QDragMoveEvent* event);
  // Hands the dropped file to the form once the drop is over, so that the
  // program the file came from is not kept waiting by the Open command.
  void take_drop(QDropEvent* event);

  ui::TForm& form_;
  std::unordered_map<const ui::TControl*, QWidget*> widgets_;
  std::vector<QWidget*> tab_widgets_;
  std::function<void()> on_locale_change_;
  bool shown_before_ = false;
  FrameSizing sizing_ = FrameSizing::fixed;
};

}  // namespace davrinex::qt
