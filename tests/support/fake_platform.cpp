#include "fake_platform.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace davrinex::testing {

// --- FakeTimerBackend -------------------------------------------------------

FakeTimerBackend::FakeTimerBackend(FakeClock& clock, ui::TTimer& timer, int* shared_refusals)
    : clock_(clock), timer_(timer), shared_refusals_(shared_refusals) {
  clock_.timers_.push_back(this);
}

FakeTimerBackend::~FakeTimerBackend() {
  auto& timers = clock_.timers_;
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

bool FakeTimerBackend::start(std::uint32_t interval_ms) {
  if (interval_ms == 0) {
    throw std::logic_error("FakeTimerBackend::start with an interval of 0");
  }
  running_ = false;
  if (refusals_ > 0) {
    --refusals_;
    ++refused_;
    return false;
  }
  if (shared_refusals_ != nullptr && *shared_refusals_ > 0) {
    --*shared_refusals_;
    ++refused_;
    return false;
  }
  running_ = true;
  interval_ = interval_ms;
  next_due_ = clock_.now_ + interval_ms;
  start_order_ = ++clock_.start_counter_;
  ++starts_;
  return true;
}

void FakeTimerBackend::stop() {
  running_ = false;
  ++stops_;
}

// --- FakeClock --------------------------------------------------------------

FakeTimerBackend* FakeClock::next_due(std::uint64_t limit) const {
  FakeTimerBackend* best = nullptr;
  for (FakeTimerBackend* timer : timers_) {
    if (!timer->running_ || timer->next_due_ > limit) {
      continue;
    }
    if (best == nullptr || timer->next_due_ < best->next_due_ ||
        (timer->next_due_ == best->next_due_ && timer->start_order_ < best->start_order_)) {
      best = timer;
    }
  }
  return best;
}

void FakeClock::deliver(FakeTimerBackend& timer) {
  now_ = timer.next_due_;
  // The next tick is booked before the handler runs, so that a stop or a
  // restart inside it replaces the booking.
  timer.next_due_ += timer.interval_;
  ++timer.ticks_;
  ++ticks_delivered_;
  timer.timer_.Tick();  // may stop, restart or even destroy the timer
}

std::uint64_t FakeClock::advance(std::uint64_t ms) {
  const std::uint64_t target = now_ + ms;
  std::uint64_t delivered = 0;
  while (FakeTimerBackend* timer = next_due(target)) {
    deliver(*timer);
    ++delivered;
  }
  now_ = target;
  return delivered;
}

std::uint64_t FakeClock::run_until_idle(std::uint64_t max_ms, std::uint64_t max_ticks) {
  const std::uint64_t limit = max_ms > kNoLimit - now_ ? kNoLimit : now_ + max_ms;
  std::uint64_t delivered = 0;
  while (delivered < max_ticks) {
    FakeTimerBackend* timer = next_due(limit);
    if (timer == nullptr) {
      break;
    }
    deliver(*timer);
    ++delivered;
  }
  if (delivered < max_ticks && any_running()) {
    now_ = limit;
  }
  return delivered;
}

bool FakeClock::tick_next() {
  FakeTimerBackend* timer = next_due(kNoLimit);
  if (timer == nullptr) {
    return false;
  }
  deliver(*timer);
  return true;
}

bool FakeClock::any_running() const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [](const FakeTimerBackend* timer) { return timer->running_; });
}

// --- ScriptedDialog ---------------------------------------------------------

void ScriptedDialog::accept(std::string path, std::function<void()> while_open) {
  answers_.push_back({std::move(path), std::move(while_open)});
}

void ScriptedDialog::cancel(std::function<void()> while_open) {
  answers_.push_back({std::nullopt, std::move(while_open)});
}

std::optional<std::string> ScriptedDialog::run(const std::string& initial_file_name,
                                               const std::vector<ui::FileFilter>& filter) {
  shown_.push_back(initial_file_name);
  filters_.push_back(filter);
  if (answers_.empty()) {
    throw std::logic_error("ScriptedDialog: the dialog was opened with no answer queued");
  }
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  if (answer.while_open) {
    answer.while_open();
  }
  return answer.path;
}

// --- CapturedMessageBox -----------------------------------------------------

void CapturedMessageBox::show(const std::string& text, const std::string& title,
                              ui::MessageIcon icon) {
  shown_.push_back({text, title, icon, captures_cancelled_});
  if (while_open) {
    // A copy: the hook may show another box, which grows shown_.
    const Box box = shown_.back();
    while_open(box);
  }
}

std::vector<std::string> CapturedMessageBox::texts() const {
  std::vector<std::string> texts;
  texts.reserve(shown_.size());
  for (const Box& box : shown_) {
    texts.push_back(box.text);
  }
  return texts;
}

// --- FakePlatform -----------------------------------------------------------

namespace {

// Each TOpenDialog gets its own backend; they all answer from one script.
class ScriptedDialogBackend : public ui::FileDialogBackend {
 public:
  explicit ScriptedDialogBackend(ScriptedDialog& script) : script_(script) {}
  std::optional<std::string> run(const std::string& initial_file_name,
                                 const std::vector<ui::FileFilter>& filter) override {
    return script_.run(initial_file_name, filter);
  }

 private:
  ScriptedDialog& script_;
};

}  // namespace

std::unique_ptr<ui::TimerBackend> FakePlatform::create_timer(ui::TTimer& timer) {
  return std::make_unique<FakeTimerBackend>(clock_, timer, &timer_refusals_);
}

std::unique_ptr<ui::FileDialogBackend> FakePlatform::create_file_dialog() {
  return std::make_unique<ScriptedDialogBackend>(dialog_);
}

FakeTimerBackend* FakePlatform::timer_for(const ui::TTimer& timer) const {
  for (FakeTimerBackend* backend : clock_.timers()) {
    if (&backend->timer() == &timer) {
      return backend;
    }
  }
  return nullptr;
}

}  // namespace davrinex::testing
