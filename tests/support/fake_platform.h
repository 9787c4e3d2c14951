// Test doubles for the control layer's platform (ui/backend.h): a fake
// millisecond clock that delivers the ticks of fake timers in time order, a
// file dialog that answers from a script, and a message box that records what
// it was asked to show. FakePlatform ties them together; it must outlive the
// TApplication, the form and every control made with it.
//
//   davrinex::testing::FakePlatform platform;
//   davrinex::ui::TApplication application(platform);
//   application.SetTitle("Davrinex");
//   ...                                  // create the window, arm its timer
//   platform.dialog().accept("/logs/a.csv");
//   platform.clock().advance(250);       // ticks at 100 and 200 ms
//   EXPECT_EQ(platform.boxes().shown().size(), 0u);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/controls.h"

namespace davrinex::testing {

class FakeClock;

// One fake system timer, made by FakePlatform::create_timer for one TTimer.
// It registers with the clock while it lives. A timer started at time t
// with interval i is due at t + i, t + 2i, ... until it is stopped.
class FakeTimerBackend : public ui::TimerBackend {
 public:
  // shared_refusals, when given, is a count of starts to refuse that all the
  // platform's timers draw from (see FakePlatform::refuse_timer_starts).
  FakeTimerBackend(FakeClock& clock, ui::TTimer& timer, int* shared_refusals = nullptr);
  ~FakeTimerBackend() override;
  FakeTimerBackend(const FakeTimerBackend&) = delete;
  FakeTimerBackend& operator=(const FakeTimerBackend&) = delete;

  // Returns false (and stays stopped) while refusals are pending. An
  // interval of 0 is a fault of the caller: it throws std::logic_error.
  bool start(std::uint32_t interval_ms) override;
  void stop() override;

  ui::TTimer& timer() const { return timer_; }
  bool running() const { return running_; }
  std::uint32_t interval() const { return interval_; }  // of the last accepted start
  std::uint64_t next_due() const { return next_due_; }  // clock time; meaningful while running

  // The next `count` starts of this timer return false.
  void refuse_next_starts(int count = 1) { refusals_ = count; }

  int starts() const { return starts_; }          // accepted starts
  int refused() const { return refused_; }        // refused starts
  int stops() const { return stops_; }            // stop() calls, also on a stopped timer
  std::uint64_t ticks() const { return ticks_; }  // ticks delivered to the TTimer

 private:
  friend class FakeClock;

  FakeClock& clock_;
  ui::TTimer& timer_;
  int* shared_refusals_;
  int refusals_ = 0;
  bool running_ = false;
  std::uint32_t interval_ = 0;
  std::uint64_t next_due_ = 0;
  std::uint64_t start_order_ = 0;  // breaks ties between timers due at once
  int starts_ = 0;
  int refused_ = 0;
  int stops_ = 0;
  std::uint64_t ticks_ = 0;
};

// A millisecond counter that starts at 0 and moves only when told to. Ticks
// are delivered one at a time in time order (timers due at the same moment
// in the order they were started), each by calling TTimer::Tick(); a stop
// or restart made inside a tick's handler takes effect at once.
class FakeClock {
 public:
  static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

  std::uint64_t now() const { return now_; }

  // Moves the clock forward by ms, delivering every tick due up to and
  // including the new time. Returns the number of ticks delivered.
  std::uint64_t advance(std::uint64_t ms);

  // Delivers ticks until no timer runs, max_ms have passed or max_ticks
  // were delivered, whichever comes first. The clock then stands at the last
  // tick delivered, or at now + max_ms when a timer still runs. Returns the
  // number of ticks delivered.
  std::uint64_t run_until_idle(std::uint64_t max_ms, std::uint64_t max_ticks = kNoLimit);

  // Delivers the next due tick, however far away, and returns true; false
  // (the clock unmoved) when no timer runs.
  bool tick_next();

  bool any_running() const;
  std::uint64_t ticks_delivered() const { return ticks_delivered_; }  // since construction

  // The live fake timers in order of creation.
  const std::vector<FakeTimerBackend*>& timers() const { return timers_; }

 private:
  friend class FakeTimerBackend;

  FakeTimerBackend* next_due(std::uint64_t limit) const;
  void deliver(FakeTimerBackend& timer);

  std::uint64_t now_ = 0;
  std::uint64_t ticks_delivered_ = 0;
  std::uint64_t start_counter_ = 0;
  std::vector<FakeTimerBackend*> timers_;
};

// A file dialog that answers from a queue. Running it with no answer queued
// throws std::logic_error, which the application shows in its error box.
class ScriptedDialog {
 public:
  // `while_open` runs while the dialog is shown, before it answers (a test
  // can advance the clock there, as ticks go on under a modal dialog).
  void accept(std::string path, std::function<void()> while_open = {});
  void cancel(std::function<void()> while_open = {});

  // The initial file name of every run, in order.
  const std::vector<std::string>& shown() const { return shown_; }
  // The filter of every run, in order.
  const std::vector<std::vector<ui::FileFilter>>& filters() const { return filters_; }
  std::size_t pending() const { return answers_.size(); }

  // Called by the dialog backends that FakePlatform makes.
  std::optional<std::string> run(const std::string& initial_file_name,
                                 const std::vector<ui::FileFilter>& filter);

 private:
  struct Answer {
    std::optional<std::string> path;  // nothing: the user cancels
    std::function<void()> while_open;
  };
  std::deque<Answer> answers_;
  std::vector<std::string> shown_;
  std::vector<std::vector<ui::FileFilter>> filters_;
};

// A message box that records each box shown and each cancelled mouse capture.
class CapturedMessageBox : public ui::MessageBoxBackend {
 public:
  struct Box {
    std::string text;
    std::string title;
    ui::MessageIcon icon;
    int captures_cancelled;  // cancel_mouse_capture() calls before this box
  };

  void show(const std::string& text, const std::string& title, ui::MessageIcon icon) override;
  void cancel_mouse_capture() override { ++captures_cancelled_; }

  const std::vector<Box>& shown() const { return shown_; }
  // The text of every box, in order: handy for EXPECT_THAT(..., ElementsAre(...)).
  std::vector<std::string> texts() const;
  int captures_cancelled() const { return captures_cancelled_; }
  void clear() { shown_.clear(); }

  // Runs while each box is open, as ticks go on under a modal box.
  std::function<void(const Box&)> while_open;

 private:
  std::vector<Box> shown_;
  int captures_cancelled_ = 0;
};

// The platform for tests: fake timers on one clock, one scripted dialog for
// every TOpenDialog, one captured message box.
class FakePlatform : public ui::Platform {
 public:
  std::unique_ptr<ui::TimerBackend> create_timer(ui::TTimer& timer) override;
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override;
  ui::MessageBoxBackend& message_box() override { return boxes_; }

  FakeClock& clock() { return clock_; }
  const FakeClock& clock() const { return clock_; }
  ScriptedDialog& dialog() { return dialog_; }
  CapturedMessageBox& boxes() { return boxes_; }
  const CapturedMessageBox& boxes() const { return boxes_; }

  // The live fake timers in order of creation, and the one of a TTimer
  // (nullptr when it has none).
  const std::vector<FakeTimerBackend*>& timers() const { return clock_.timers(); }
  FakeTimerBackend* timer_for(const ui::TTimer& timer) const;

  // The next `count` starts of any timer of this platform are refused, also
  // of timers not made yet (a window whose timer cannot be had).
  void refuse_timer_starts(int count = 1) { timer_refusals_ = count; }

 private:
  FakeClock clock_;
  ScriptedDialog dialog_;
  CapturedMessageBox boxes_;
  int timer_refusals_ = 0;
};

// A widget stand-in that counts the layer's state_changed() calls and can
// run a check at each one (for instance that a handler has not run yet).
class CountingView : public ui::ControlView {
 public:
  void state_changed() override {
    ++changes;
    if (on_change) {
      on_change();
    }
  }
  int changes = 0;
  std::function<void()> on_change;
};

}  // namespace davrinex::testing
