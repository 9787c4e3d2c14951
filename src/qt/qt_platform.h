// The control layer's platform backends made of Qt: a timer for each
// TTimer, a QFileDialog for the file-open dialog and a QMessageBox for the
// default error box. The widgets that show the controls are the window's
// (form_window.h).
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "ui/backend.h"

namespace davrinex::qt {

class QtPlatform : public ui::Platform, private ui::MessageBoxBackend {
 public:
  // The window that owns the dialogs and boxes; without one they centre on
  // the screen.
  void set_owner(QWidget* owner) { owner_ = owner; }

  std::unique_ptr<ui::TimerBackend> create_timer(ui::TTimer& timer) override;
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override;
  ui::MessageBoxBackend& message_box() override { return *this; }

 private:
  // A modal box with the critical icon and one OK button.
  void show(const std::string& text, const std::string& title, ui::MessageIcon icon) override;
  // A slider in the middle of a drag holds the mouse; the box must not
  // leave it held.
  void cancel_mouse_capture() override;

  QPointer<QWidget> owner_;
};

}  // namespace davrinex::qt
