// The Qt timer backend behind the layer's TTimer, with real ticks from the
// event loop: one tick per wake-up however many expiries it stands for, no
// ticks of a run that was stopped or restarted, no ticks while the
// interval is 0, and none nested inside a tick that waits in a modal loop.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "qt/qt_platform.h"
#include "ui/controls.h"

namespace davrinex::qt {
namespace {

using std::chrono::milliseconds;

class QtTimerTest : public ::testing::Test {
 protected:
  QtTimerTest() { timer_ = form_.Create<ui::TTimer>("Timer1"); }

  // Starts the timer with `period_ms`; every tick is counted and timed
  // from this moment, then `on_tick` runs with the tick's number.
  void Start(std::uint32_t period_ms, std::function<void(int)> on_tick = {}) {
    clock_.start();
    timer_->SetOnTimer([this, on_tick](ui::TObject*) {
      tick_ms_.push_back(clock_.elapsed());
      if (on_tick) {
        on_tick(static_cast<int>(tick_ms_.size()));
      }
    });
    timer_->SetInterval(period_ms);
  }

  // Runs the event loop until `count` ticks came; false after timeout_ms.
  bool WaitForTicks(std::size_t count, int timeout_ms = 5000) {
    QDeadlineTimer deadline(timeout_ms);
    while (tick_ms_.size() < count && !deadline.hasExpired()) {
      QTest::qWait(1);
    }
    return tick_ms_.size() >= count;
  }

  QtPlatform platform_;
  ui::TApplication application_{platform_};
  ui::TForm form_{application_};
  ui::TTimer* timer_ = nullptr;
  QElapsedTimer clock_;
  std::vector<qint64> tick_ms_;  // when each tick came, from Start()
};

TEST_F(QtTimerTest, AStallGivesOneLateTickThenTheNormalCadence) {
  // The first tick, due at 100 ms, runs for 450 ms: the expiries due at
  // 200, 300, 400 and 500 ms pass meanwhile.
  Start(100, [](int tick) {
    if (tick == 1) {
      std::this_thread::sleep_for(milliseconds(450));
    }
  });
  ASSERT_TRUE(WaitForTicks(5));
  timer_->SetEnabled(false);
  // The period in which each tick came: the late tick comes in the one in
  // which the stall ended (the fifth, unless the machine is slow to wake
  // the thread), and each further tick in the next period, one a period.
  std::vector<qint64> periods;
  for (const qint64 ms : tick_ms_) {
    periods.push_back(ms / 100);
  }
  const qint64 late = std::max<qint64>(periods[1], 5);
  EXPECT_EQ(periods, (std::vector<qint64>{1, late, late + 1, late + 2, late + 3}))
      << ::testing::PrintToString(tick_ms_);
}

TEST_F(QtTimerTest, ExpiriesNotYetDeliveredGoWithAStopOrARestart) {
  Start(10);
  std::this_thread::sleep_for(milliseconds(50));  // expiries pile up unread
  timer_->SetEnabled(false);
  QTest::qWait(50);
  EXPECT_TRUE(tick_ms_.empty());

  timer_->SetEnabled(true);
  std::this_thread::sleep_for(milliseconds(50));
  timer_->SetInterval(1000);  // a restart: the next tick a full second away
  QTest::qWait(100);
  EXPECT_TRUE(tick_ms_.empty());
  EXPECT_TRUE(timer_->Running());
}

TEST_F(QtTimerTest, AnIntervalOfZeroGivesNoTicksWhileEnabledAndANewOneResumesThem) {
  Start(5);
  ASSERT_TRUE(WaitForTicks(2));
  timer_->SetInterval(0);
  tick_ms_.clear();
  QTest::qWait(60);
  EXPECT_TRUE(tick_ms_.empty());
  EXPECT_TRUE(timer_->Enabled());
  EXPECT_FALSE(timer_->Running());

  timer_->SetInterval(5);
  EXPECT_TRUE(WaitForTicks(3));
}

TEST_F(QtTimerTest, ATickThatWaitsInAModalLoopGetsNoTickInsideIt) {
  int nested = 0;
  bool waiting = false;
  Start(5, [&](int tick) {
    if (waiting) {
      ++nested;
      return;
    }
    if (tick == 1) {
      // As the default error box does: a modal loop inside the tick.
      waiting = true;
      QEventLoop loop;
      QTimer::singleShot(60, &loop, &QEventLoop::quit);
      loop.exec();
      waiting = false;
    }
  });
  ASSERT_TRUE(WaitForTicks(3));
  EXPECT_EQ(nested, 0);
}

TEST_F(QtTimerTest, LongIntervalsAreKeptWhole) {
  // Beyond what Qt's own timers can hold (a signed 32-bit count).
  Start(0xFFFF'FFFFu);
  EXPECT_TRUE(timer_->Running());
  QTest::qWait(20);
  EXPECT_TRUE(tick_ms_.empty());
}

}  // namespace
}  // namespace davrinex::qt
