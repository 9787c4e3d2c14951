// The fakes themselves: the window tests rely on the clock delivering ticks
// in time order and on the script and the box recording what they saw.
#include "support/fake_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace davrinex::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FakePlatformTest : public ::testing::Test {
 protected:
  // A timer that notes "name@time" at each tick.
  ui::TTimer* MakeTimer(const std::string& name, std::uint32_t interval) {
    auto* timer = form.Create<ui::TTimer>(name);
    timer->SetInterval(interval);
    timer->SetOnTimer(
        [this, name](ui::TObject*) { log.push_back(name + "@" + std::to_string(now())); });
    return timer;
  }
  std::uint64_t now() const { return platform.clock().now(); }

  FakePlatform platform;
  ui::TApplication application{platform};
  ui::TForm form{application};
  std::vector<std::string> log;
};

TEST_F(FakePlatformTest, DeliversTheTicksOfAllTimersInTimeOrder) {
  MakeTimer("a", 30);
  MakeTimer("b", 20);

  EXPECT_EQ(platform.clock().advance(65), 5u);

  EXPECT_THAT(log, ElementsAre("b@20", "a@30", "b@40", "a@60", "b@60"));
  EXPECT_EQ(now(), 65u);
  EXPECT_EQ(platform.clock().ticks_delivered(), 5u);
  EXPECT_EQ(platform.timers()[0]->ticks(), 2u);
}

TEST_F(FakePlatformTest, ARestartInsideATickBooksTheNextTickFromThere) {
  auto* timer = form.Create<ui::TTimer>("t");
  timer->SetInterval(100);
  timer->SetOnTimer([&](ui::TObject*) {
    log.push_back(std::to_string(now()));
    timer->SetInterval(timer->Interval() + 100);
  });

  platform.clock().advance(1000);

  EXPECT_THAT(log, ElementsAre("100", "300", "600", "1000"));
}

TEST_F(FakePlatformTest, RunUntilIdleStopsWhenNoTimerRunsOrAtALimit) {
  auto* timer = MakeTimer("a", 10);
  EXPECT_EQ(platform.clock().run_until_idle(1000, 3), 3u);
  EXPECT_EQ(now(), 30u);

  EXPECT_EQ(platform.clock().run_until_idle(25), 2u);
  EXPECT_EQ(now(), 55u);  // the limit: the timer still runs

  timer->SetEnabled(false);
  EXPECT_EQ(platform.clock().run_until_idle(1000), 0u);
  EXPECT_EQ(now(), 55u);
  EXPECT_FALSE(platform.clock().tick_next());
}

TEST_F(FakePlatformTest, RefusedStartsComeFromTheTimerOrFromThePlatform) {
  platform.refuse_timer_starts(1);
  auto* timer = form.Create<ui::TTimer>("t");
  EXPECT_THROW(timer->SetOnTimer([](ui::TObject*) {}), ui::EOutOfResources);
  FakeTimerBackend* backend = platform.timer_for(*timer);
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->refused(), 1);

  timer->SetInterval(50);
  EXPECT_TRUE(backend->running());

  backend->refuse_next_starts(2);
  EXPECT_THROW(timer->SetInterval(60), ui::EOutOfResources);
  EXPECT_THROW(timer->SetInterval(70), ui::EOutOfResources);
  timer->SetInterval(80);
  EXPECT_TRUE(timer->Running());
  EXPECT_EQ(backend->interval(), 80u);
}

TEST_F(FakePlatformTest, TheDialogAnswersInOrderAndRecordsWhatItWasShown) {
  auto* dialog = form.Create<ui::TOpenDialog>("OpenDialog1");
  MakeTimer("a", 100);
  platform.dialog().accept("/x/a.csv", [&] { platform.clock().advance(100); });
  platform.dialog().cancel();

  EXPECT_TRUE(dialog->Execute());
  EXPECT_FALSE(dialog->Execute());
  EXPECT_THAT(log, ElementsAre("a@100"));  // a tick while the dialog was open
  EXPECT_THAT(platform.dialog().shown(), ElementsAre("", "/x/a.csv"));
  EXPECT_EQ(platform.dialog().pending(), 0u);

  // With no answer left the dialog raises, so a forgotten answer shows up
  // in the error box of the event that opened it.
  application.RunEvent([&] { dialog->Execute(); });
  EXPECT_EQ(platform.boxes().shown().size(), 1u);
}

TEST_F(FakePlatformTest, TheBoxRecordsEachBoxAndRunsItsHookWhileOpen) {
  std::vector<std::string> seen;
  platform.boxes().while_open = [&](const CapturedMessageBox::Box& box) {
    seen.push_back(box.text);
  };
  application.SetTitle("Davrinex");

  application.RunEvent([] { throw std::runtime_error("one"); });
  platform.message_box().show("two", "T", ui::MessageIcon::stop);

  EXPECT_THAT(platform.boxes().texts(), ElementsAre("one.", "two"));
  EXPECT_THAT(seen, ElementsAre("one.", "two"));
  EXPECT_EQ(platform.boxes().shown()[0].title, "Davrinex");
  EXPECT_EQ(platform.boxes().shown()[0].captures_cancelled, 1);
  EXPECT_EQ(platform.boxes().captures_cancelled(), 1);

  platform.boxes().clear();
  EXPECT_THAT(platform.boxes().shown(), IsEmpty());
}

}  // namespace
}  // namespace davrinex::testing
