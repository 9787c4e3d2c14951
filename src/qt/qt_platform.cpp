#include "qt/qt_platform.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#if defined(__linux__)
#include <sys/timerfd.h>
#include <unistd.h>

#include <ctime>
#endif

#include "qt/cp1250.h"
#include "qt/message_box.h"
#include "ui/controls.h"

namespace davrinex::qt {
namespace {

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

#if defined(__linux__)

timespec to_timespec(std::uint32_t interval_ms) {
  return timespec{static_cast<time_t>(interval_ms / 1000),
                  static_cast<long>(interval_ms % 1000) * 1'000'000L};
}

QtTimerBackend::QtTimerBackend(ui::TTimer& timer)
    : timer_(timer), fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
  if (fd_ < 0) {
    return;  // every start is refused
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { on_expired(); });
}

QtTimerBackend::~QtTimerBackend() {
  notifier_.reset();
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool QtTimerBackend::start(std::uint32_t interval_ms) {
  // Arming the timer anew also clears the expiries not read yet, so a
  // restart is a full interval away and brings no tick of the old run.
  const timespec period = to_timespec(interval_ms);
  const itimerspec setting{period, period};
  return fd_ >= 0 && interval_ms != 0 && ::timerfd_settime(fd_, 0, &setting, nullptr) == 0;
}

void QtTimerBackend::stop() {
  if (fd_ >= 0) {
    const itimerspec off{};
    ::timerfd_settime(fd_, 0, &off, nullptr);
  }
}

void QtTimerBackend::on_expired() {
  // The count of expiries is read and dropped: one wake-up, one tick. A
  // wake-up that finds nothing (the timer was stopped or restarted after
  // the descriptor became readable) gives none.
  std::uint64_t expiries = 0;
  if (::read(fd_, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries) ||
      expiries == 0) {
    return;
  }
  // A tick whose handler waits in a modal box gets no ticks nested inside
  // it, as with Qt's own timers; the expiries meanwhile are dropped.
  if (in_tick_) {
    return;
  }
  in_tick_ = true;
  timer_.Tick();
  in_tick_ = false;
}

#else

QtTimerBackend::QtTimerBackend(ui::TTimer& timer) : timer_(timer) {
  qtimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&qtimer_, &QTimer::timeout, [this] { on_expired(); });
}

QtTimerBackend::~QtTimerBackend() = default;

bool QtTimerBackend::start(std::uint32_t interval_ms) {
  // QTimer counts in int; longer intervals are cut to the longest one it
  // can keep. start() on a running timer restarts it.
  qtimer_.start(static_cast<int>(std::min<std::uint32_t>(interval_ms, INT_MAX)));
  return qtimer_.isActive();
}

void QtTimerBackend::stop() {
  qtimer_.stop();
}

void QtTimerBackend::on_expired() {
  timer_.Tick();
}

#endif

namespace {

// The filter's entries as Qt's name filters: "CSV files (*csv)", with the
// patterns apart by spaces where the filter parts them by semicolons.
QStringList name_filters(const std::vector<ui::FileFilter>& filter) {
  QStringList filters;
  for (const ui::FileFilter& entry : filter) {
    QString patterns = from_cp1250(entry.patterns);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(from_cp1250(entry.description) + QStringLiteral(" (") + patterns +
                   QLatin1Char(')'));
  }
  return filters;
}

}  // namespace

std::optional<std::string> QtFileDialogBackend::run(const std::string& initial_file_name,
                                                    const std::vector<ui::FileFilter>& filter) {
  QWidget* owner = owner_ ? owner_.data() : QApplication::activeWindow();
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile: a typed name is accepted whether or not it exists; reading
  // the file reports the failure.
  dialog.setFileMode(QFileDialog::AnyFile);
  // A pattern "*csv" lists names ending in csv with or without a dot;
  // folders are always listed.
  if (!filter.empty()) {
    dialog.setNameFilters(name_filters(filter));
  }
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

}  // namespace

void QtPlatform::show(const std::string& text, const std::string& title,
                      ui::MessageIcon /*icon: the stop icon is the only one*/) {
  QWidget* owner = owner_ ? owner_.data() : QApplication::activeWindow();
  CopyableMessageBox box(QMessageBox::Critical, from_cp1250(title), from_cp1250(text),
                         QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtPlatform::cancel_mouse_capture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) {
    grabber->releaseMouse();
  }
}

std::unique_ptr<ui::TimerBackend> QtPlatform::create_timer(ui::TTimer& timer) {
  return std::make_unique<QtTimerBackend>(timer);
}

std::unique_ptr<ui::FileDialogBackend> QtPlatform::create_file_dialog() {
  return std::make_unique<QtFileDialogBackend>(owner_);
}

}  // namespace davrinex::qt
