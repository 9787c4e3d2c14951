#include "qt/qt_platform.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <climits>

#include "qt/cp1250.h"
#include "qt/message_box.h"
#include "ui/controls.h"

namespace davrinex::qt {

namespace {

// Missed ticks beyond this many are not made up for.
constexpr std::uint64_t kMaxCatchUp = 2;

}  // namespace

QtTimerBackend::QtTimerBackend(ui::TTimer& timer) : timer_(timer) {
  qtimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&qtimer_, &QTimer::timeout, [this] { on_timeout(); });
}

bool QtTimerBackend::start(std::uint32_t interval_ms) {
  // QTimer counts in int; like the system timer, longer intervals are cut
  // to the longest one it can keep. start() on a running timer restarts
  // it, so the next tick is a full interval away.
  const auto interval = static_cast<int>(std::min<std::uint32_t>(interval_ms, INT_MAX));
  ++run_;
  qtimer_.start(interval);
  since_start_.start();
  interval_ns_ = std::max<std::int64_t>(interval, 1) * 1'000'000;
  delivered_ = 0;
  return qtimer_.isActive();
}

void QtTimerBackend::stop() {
  ++run_;
  qtimer_.stop();
}

std::uint64_t QtTimerBackend::ticks_due() const {
  return static_cast<std::uint64_t>(since_start_.nsecsElapsed() / interval_ns_);
}

void QtTimerBackend::on_timeout() {
  // Every timeout of Qt's timer is one tick, however early or late.
  ++delivered_;
  const std::uint64_t due = ticks_due();
  if (due > delivered_ + kMaxCatchUp) {
    delivered_ = due;
  }
  const std::uint64_t run = run_;
  timer_.Tick();
  if (run == run_ && ticks_due() > delivered_) {
    catch_up(run);
  }
}

void QtTimerBackend::catch_up(std::uint64_t run) {
  // A message of its own, so that input and painting can come between; it
  // is dropped when the timer was stopped or restarted in the meantime, or
  // went with its backend.
  QMetaObject::invokeMethod(
      &qtimer_,
      [this, run] {
        if (run != run_ || ticks_due() <= delivered_) {
          return;
        }
        ++delivered_;
        timer_.Tick();
        if (run == run_ && ticks_due() > delivered_) {
          catch_up(run);
        }
      },
      Qt::QueuedConnection);
}

std::optional<std::string> QtFileDialogBackend::run(const std::string& initial_file_name) {
  QWidget* owner = owner_ ? owner_.data() : QApplication::activeWindow();
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile: a typed name is accepted whether or not it exists; reading
  // the file reports the failure.
  dialog.setFileMode(QFileDialog::AnyFile);
  // "*csv" lists names ending in csv with or without a dot; folders are
  // always listed.
  dialog.setNameFilter(QStringLiteral("CSV files (*csv)"));
  if (!initial_file_name.empty()) {
    // The folder of the file accepted last, and its full path in the name
    // field, where Qt would put only the file's name.
    const QString path = QFile::decodeName(QByteArray::fromStdString(initial_file_name));
    dialog.selectFile(path);
    if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      field->setText(path);
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

void QtMessageBoxBackend::show(const std::string& text, const std::string& title,
                               ui::MessageIcon /*icon: the stop icon is the only one*/) {
  QWidget* owner = owner_ ? owner_.data() : QApplication::activeWindow();
  CopyableMessageBox box(QMessageBox::Critical, from_cp1250(title), from_cp1250(text),
                         QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtMessageBoxBackend::cancel_mouse_capture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) {
    grabber->releaseMouse();
  }
}

void QtPlatform::set_owner(QWidget* owner) {
  owner_ = owner;
  message_box_.set_owner(owner);
}

std::unique_ptr<ui::TimerBackend> QtPlatform::create_timer(ui::TTimer& timer) {
  return std::make_unique<QtTimerBackend>(timer);
}

std::unique_ptr<ui::FileDialogBackend> QtPlatform::create_file_dialog() {
  return std::make_unique<QtFileDialogBackend>(owner_);
}

}  // namespace davrinex::qt
