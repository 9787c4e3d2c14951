// The control layer's platform backends made of Qt: a timer for each
// TTimer, a QFileDialog for the file-open dialog and a QMessageBox for the
// default error box. The widgets that show the controls are the window's
// (form_window.h).
#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/backend.h"

namespace davrinex::qt {

// Ticks from the thread's event loop, also inside modal dialogs, and hands
// each tick to the layer's timer.
//
// On Linux the ticks come from a periodic timerfd watched by a
// QSocketNotifier: the kernel keeps the exact cadence, with no rounding to
// whole milliseconds, and each wake-up is one tick, however many expiries
// it stands for. After a stall (a handler that runs long) that gives one
// late tick and then the normal cadence again: missed ticks are dropped,
// never made up in a burst, as a system timer coalesces a late tick into
// one. Elsewhere a precise QTimer does the same, with Qt's rounding.
class QtTimerBackend : public ui::TimerBackend {
 public:
  explicit QtTimerBackend(ui::TTimer& timer);
  ~QtTimerBackend() override;
  QtTimerBackend(const QtTimerBackend&) = delete;
  QtTimerBackend& operator=(const QtTimerBackend&) = delete;

  bool start(std::uint32_t interval_ms) override;
  void stop() override;

 private:
  void on_expired();

  ui::TTimer& timer_;
#if defined(__linux__)
  int fd_ = -1;  // the timerfd; -1 when the system gave none
  std::unique_ptr<QSocketNotifier> notifier_;
  bool in_tick_ = false;
#else
  QTimer qtimer_;
#endif
};

// The file-open dialog: Qt's own (not the desktop's), so that it behaves
// the same everywhere and tests can drive it. The layer's filter as Qt's
// name filters, one file, no checks on a typed name.
class QtFileDialogBackend : public ui::FileDialogBackend {
 public:
  // `owner` is read at each run: the dialog is made with the form, before
  // its window exists.
  explicit QtFileDialogBackend(const QPointer<QWidget>& owner) : owner_(owner) {}
  std::optional<std::string> run(const std::string& initial_file_name,
                                 const std::vector<ui::FileFilter>& filter) override;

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
