// The timer of the control layer on the fake clock: when it runs, when a new
// value restarts it, a refused start, and errors raised by its handler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "ui/controls.h"

namespace davrinex::ui {
namespace {

using davrinex::testing::FakePlatform;
using davrinex::testing::FakeTimerBackend;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() {
    application.SetTitle("Davrinex");
    timer = form.Create<TTimer>("Timer1");
    backend = platform.timer_for(*timer);
  }

  // Arms the timer as the window does: interval 100 and a handler that
  // notes the time of each tick.
  void Arm() {
    timer->SetInterval(100);
    timer->SetOnTimer([this](TObject* sender) {
      EXPECT_EQ(sender, timer);
      ticks.push_back(platform.clock().now());
    });
  }

  FakePlatform platform;
  TApplication application{platform};
  TForm form{application};
  TTimer* timer = nullptr;
  FakeTimerBackend* backend = nullptr;
  std::vector<std::uint64_t> ticks;
};

TEST_F(TimerTest, IsCreatedEnabledWithOneSecondAndIdleWithoutHandler) {
  ASSERT_NE(backend, nullptr);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000u);
  EXPECT_FALSE(timer->Running());
  EXPECT_EQ(platform.clock().advance(5000), 0u);
}

TEST_F(TimerTest, TicksEveryIntervalOnceItHasAHandler) {
  Arm();
  EXPECT_TRUE(timer->Running());
  EXPECT_EQ(backend->interval(), 100u);

  platform.clock().advance(350);

  EXPECT_THAT(ticks, ElementsAre(100, 200, 300));
}

TEST_F(TimerTest, SettingTheValueItHoldsDoesNothing) {
  Arm();
  platform.clock().advance(60);
  const int starts = backend->starts();
  const int stops = backend->stops();

  timer->SetInterval(100);
  timer->SetEnabled(true);
  platform.clock().advance(40);

  EXPECT_EQ(backend->starts(), starts);
  EXPECT_EQ(backend->stops(), stops);
  EXPECT_THAT(ticks, ElementsAre(100));
}

TEST_F(TimerTest, ANewIntervalRestartsSoTheNextTickIsAFullIntervalLater) {
  Arm();
  platform.clock().advance(160);

  timer->SetInterval(50);  // at 160
  platform.clock().advance(120);

  EXPECT_THAT(ticks, ElementsAre(100, 210, 260));
}

TEST_F(TimerTest, SwitchingOffAndOnRestartsFromTheMomentOfTheChange) {
  Arm();
  platform.clock().advance(130);
  timer->SetEnabled(false);
  EXPECT_FALSE(timer->Running());
  platform.clock().advance(500);  // at 630
  timer->SetEnabled(true);
  platform.clock().advance(100);

  EXPECT_THAT(ticks, ElementsAre(100, 730));
}

TEST_F(TimerTest, AnIntervalOfZeroStopsTheTicksWhileEnabled) {
  Arm();
  timer->SetInterval(0);
  platform.clock().advance(1000);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_FALSE(timer->Running());

  timer->SetInterval(50);  // at 1000: ticks resume without switching on
  platform.clock().advance(100);

  EXPECT_THAT(ticks, ElementsAre(1050, 1100));
}

TEST_F(TimerTest, RemovingTheHandlerStopsTheTicks) {
  Arm();
  timer->SetOnTimer(nullptr);
  EXPECT_FALSE(timer->Running());
  EXPECT_EQ(platform.clock().advance(1000), 0u);
}

TEST_F(TimerTest, ARefusedStartRaisesAndKeepsTheNewValue) {
  Arm();
  timer->SetEnabled(false);
  backend->refuse_next_starts();

  try {
    timer->SetEnabled(true);
    FAIL() << "no error raised";
  } catch (const EOutOfResources& error) {
    EXPECT_STREQ(error.what(), "Not enough timers available");
  }

  EXPECT_TRUE(timer->Enabled());
  EXPECT_FALSE(timer->Running());
  EXPECT_EQ(platform.clock().advance(1000), 0u);
}

TEST_F(TimerTest, ARefusedStartInAHandlerShowsTheBoxAndAFurtherChangeTriesAgain) {
  Arm();
  auto* speed = form.Create<TTrackBar>("TrackBar1");
  speed->SetMax(220);
  speed->OnChange = [&](TObject*) {
    timer->SetInterval(static_cast<std::uint32_t>(speed->Position()));
  };
  backend->refuse_next_starts();

  speed->UserNotify(50);

  EXPECT_THAT(platform.boxes().texts(), ElementsAre("Not enough timers available."));
  EXPECT_EQ(timer->Interval(), 50u);
  EXPECT_FALSE(timer->Running());

  speed->UserNotify(50);  // the same value: still no timer
  EXPECT_FALSE(timer->Running());
  speed->UserNotify(60);
  EXPECT_TRUE(timer->Running());
}

TEST_F(TimerTest, AnErrorInATickGoesToTheBoxAndTheTimerTicksOn) {
  int count = 0;
  timer->SetInterval(100);
  timer->SetOnTimer([&](TObject*) {
    ++count;
    if (count == 2) {
      throw std::runtime_error("I/O error 5");
    }
  });

  platform.clock().advance(400);

  EXPECT_EQ(count, 4);
  EXPECT_TRUE(timer->Running());
  EXPECT_THAT(platform.boxes().texts(), ElementsAre("I/O error 5."));
  EXPECT_EQ(platform.boxes().shown()[0].title, "Davrinex");
}

TEST_F(TimerTest, AHandlerThatSwitchesTheTimerOffGetsNoFurtherTick) {
  timer->SetInterval(100);
  int count = 0;
  timer->SetOnTimer([&](TObject*) {
    ++count;
    timer->SetEnabled(false);
  });

  EXPECT_EQ(platform.clock().run_until_idle(10'000), 1u);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(platform.clock().now(), 100u);
}

TEST_F(TimerTest, DestroyingTheFormStopsTheTimer) {
  FakePlatform other;
  TApplication app(other);
  {
    TForm window(app);
    TTimer* t = window.Create<TTimer>("Timer1");
    t->SetOnTimer([](TObject*) {});
    EXPECT_TRUE(other.clock().any_running());
    ASSERT_EQ(other.timers().size(), 1u);
  }
  EXPECT_THAT(other.timers(), IsEmpty());
  EXPECT_EQ(other.clock().advance(5000), 0u);
}

}  // namespace
}  // namespace davrinex::ui
