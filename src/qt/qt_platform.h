// The control layer's platform backends made of Qt: a QTimer for each
// TTimer, a QFileDialog for the file-open dialog and a QMessageBox for the
// default error box. The widgets that show the controls are the window's
// (form_window.h).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/backend.h"

namespace davrinex::qt {

// Ticks with Qt::PreciseTimer from the thread's event loop, also inside
// modal dialogs, and hands each tick to the layer's timer.
//
// Qt waits in whole milliseconds, rounded up, and drops a tick once it is a
// full interval late; at 1 ms that loses about one tick in seven. The
// backend therefore counts the ticks due since start() and, when Qt has
// dropped one, delivers it as a message of its own right after. A longer
// stall (a handler that runs long) is not made up for: those ticks are
// gone, as with a system timer.
class QtTimerBackend : public ui::TimerBackend {
 public:
  explicit QtTimerBackend(ui::TTimer& timer);
  bool start(std::uint32_t interval_ms) override;
  void stop() override;

 private:
  void on_timeout();
  void catch_up(std::uint64_t run);
  std::uint64_t ticks_due() const;

  ui::TTimer& timer_;
  QTimer qtimer_;
  QElapsedTimer since_start_;
  std::int64_t interval_ns_ = 0;
  std::uint64_t delivered_ = 0;  // ticks handed to the layer since start()
  std::uint64_t run_ = 0;        // counts start() and stop() calls
};

// The file-open dialog: Qt's own (not the desktop's), so that it behaves
// the same everywhere and tests can drive it. One filter for names ending
// in csv, one file, no checks on a typed name.
class QtFileDialogBackend : public ui::FileDialogBackend {
 public:
  // `owner` is read at each run: the dialog is made with the form, before
  // its window exists.
  explicit QtFileDialogBackend(const QPointer<QWidget>& owner) : owner_(owner) {}
  std::optional<std::string> run(const std::string& initial_file_name) override;

 private:
  const QPointer<QWidget>& owner_;
};

// A modal box with the critical icon and one OK button.
class QtMessageBoxBackend : public ui::MessageBoxBackend {
 public:
  void set_owner(QWidget* owner) { owner_ = owner; }
  void show(const std::string& text, const std::string& title, ui::MessageIcon icon) override;
  // A slider in the middle of a drag holds the mouse; the box must not
  // leave it held.
  void cancel_mouse_capture() override;

 private:
  QPointer<QWidget> owner_;
};

class QtPlatform : public ui::Platform {
 public:
  // The window that owns the dialogs and boxes; without one they centre on
  // the screen.
  void set_owner(QWidget* owner);

  std::unique_ptr<ui::TimerBackend> create_timer(ui::TTimer& timer) override;
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override;
  ui::MessageBoxBackend& message_box() override { return message_box_; }

 private:
  QPointer<QWidget> owner_;
  QtMessageBoxBackend message_box_;
};

}  // namespace davrinex::qt
