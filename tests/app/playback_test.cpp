// Playback through the control layer: play, pause, stop, speed and seek,
// with the fake clock delivering the ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "presentation/time_text.h"

namespace davrinex::testing {
namespace {

class PlaybackTest : public WindowTest {
 protected:
  PlaybackTest() {
    SaveHeaderOrderMapping();
    CreateWindow();
  }

  // Opens a log of `records` records and checks that the Open completed.
  void OpenLog(int records) {
    Open(WriteLog("log" + std::to_string(records) + ".csv", records));
    ASSERT_TRUE(LogLoaded);
    ASSERT_TRUE(Boxes().empty());
  }
  void Play() { form().Button2->UserClick(); }

  // What the window shows of record `record` at the present period.
  void ExpectShowing(int record) {
    EXPECT_EQ(CurrentFrame, record);
    EXPECT_EQ(form().TrackBar2->Position(), record);
    EXPECT_EQ(form().Edit1->Text(),
              time_text(static_cast<std::uint16_t>(record), form().Timer1->Interval(), ','));
    EXPECT_EQ(StickValues, record_values(record));
  }
  void ExpectPlaying(bool playing) {
    EXPECT_EQ(form().Timer1->Enabled(), playing);
    EXPECT_EQ(form().Timer1->Running(), playing);
    EXPECT_EQ(form().Button2->Caption(), playing ? "Pause" : "Play");
  }
};

TEST_F(PlaybackTest, OpenShowsRecordZeroAndTheTotalTime) {
  OpenLog(5);
  ExpectShowing(0);
  ExpectPlaying(false);
  EXPECT_EQ(LastFrame, 4);
  EXPECT_EQ(form().Edit2->Text(), "00:00,4");
  EXPECT_EQ(form().TrackBar2->Max(), 4);
  EXPECT_EQ(form().TrackBar1->Position(), 100);
  EXPECT_TRUE(form().Button2->Enabled());
  EXPECT_TRUE(form().Button3->Enabled());
}

TEST_F(PlaybackTest, FiveRecordsPlayOneTwoThreeThenZeroAndHalt) {
  OpenLog(5);
  Play();
  ExpectPlaying(true);
  struct Step {
    int record;
    bool playing;
  };
  // Record 4, the last, is never shown by playback.
  const std::vector<Step> steps = {{1, true}, {2, true}, {3, true}, {0, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.record);
    Tick();
    ExpectShowing(step.record);
    ExpectPlaying(step.playing);
  }
  Advance(1000);
  ExpectShowing(0);
}

TEST_F(PlaybackTest, SeekToTheLastRecordThenPlayHaltsOnRecordZero) {
  OpenLog(5);
  form().TrackBar2->UserNotify(4);
  ExpectShowing(4);
  Play();
  Tick();
  ExpectShowing(0);
  ExpectPlaying(false);
}

TEST_F(PlaybackTest, OneRecordLogHaltsAtTheFirstTick) {
  OpenLog(1);
  EXPECT_EQ(LastFrame, 0);
  EXPECT_EQ(form().Edit2->Text(), "00:00,0");
  EXPECT_EQ(form().TrackBar2->Max(), 0);
  Play();
  Tick();
  ExpectShowing(0);
  ExpectPlaying(false);
}

TEST_F(PlaybackTest, PauseAndResumeGoOnFromTheRecordPaused) {
  OpenLog(20);
  Play();
  for (int i = 0; i < 7; ++i) {
    Tick();
  }
  ExpectShowing(7);
  Play();  // now Pause
  ExpectPlaying(false);
  Advance(1000);
  ExpectShowing(7);
  Play();
  ExpectPlaying(true);
  // The first tick comes one full interval after the press.
  Advance(99);
  ExpectShowing(7);
  Advance(1);
  ExpectShowing(8);
}

TEST_F(PlaybackTest, StopAtRecordZeroRedrawsNothing) {
  OpenLog(5);
  const Bitmap* frame = form().Img2->Picture();
  // A value no record gives: a redraw would decode over it.
  StickValues = {110, 110, 110, 110};
  form().Button3->UserClick();
  EXPECT_EQ(form().Img2->Picture(), frame);
  EXPECT_EQ(StickValues, (StickPositions{110, 110, 110, 110}));
  EXPECT_EQ(CurrentFrame, 0);
  ExpectPlaying(false);
}

TEST_F(PlaybackTest, StopElsewhereShowsRecordZero) {
  OpenLog(20);
  Play();
  Tick();
  Tick();
  ExpectShowing(2);
  form().Button3->UserClick();
  ExpectShowing(0);
  ExpectPlaying(false);
  // Stopped, Stop: the time is shown again.
  form().Edit1->UserEdit("typed");
  form().Button3->UserClick();
  EXPECT_EQ(form().Edit1->Text(), "00:00,0");
}

TEST_F(PlaybackTest, SpeedZeroWhilePlayingThenFifty) {
  OpenLog(20);
  Play();
  Tick();
  ExpectShowing(1);
  form().TrackBar1->UserNotify(0);
  EXPECT_EQ(form().Timer1->Interval(), 0u);
  EXPECT_TRUE(form().Timer1->Enabled());
  EXPECT_FALSE(form().Timer1->Running());
  EXPECT_EQ(form().Button2->Caption(), "Pause");
  EXPECT_EQ(form().Edit1->Text(), "00:00,0");
  EXPECT_EQ(form().Edit2->Text(), "00:00,0");
  Advance(1000);
  EXPECT_EQ(CurrentFrame, 1);

  form().TrackBar1->UserNotify(50);
  EXPECT_EQ(form().Timer1->Interval(), 50u);
  EXPECT_TRUE(form().Timer1->Running());
  EXPECT_EQ(form().Edit2->Text(), time_text(19, 50, ','));
  EXPECT_EQ(form().Edit1->Text(), time_text(1, 50, ','));
  Advance(50);
  ExpectShowing(2);
  EXPECT_EQ(form().Edit1->Text(), "00:00,1");
}

// A speed change that the system refuses a timer for: the box shows, the
// new interval stays stored, no tick comes, and the read-out keeps the times
// of the old period, as the handler ended before showing them.
TEST_F(PlaybackTest, RefusedSpeedChangeStoresTheIntervalAndStopsTheTicks) {
  OpenLog(20);
  Play();
  Tick();
  Tick();
  ExpectShowing(2);
  platform_.refuse_timer_starts(1);
  form().TrackBar1->UserNotify(50);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Not enough timers available."}));
  EXPECT_EQ(form().TrackBar1->Position(), 50);
  EXPECT_EQ(form().Timer1->Interval(), 50u);
  EXPECT_TRUE(form().Timer1->Enabled());
  EXPECT_FALSE(form().Timer1->Running());
  EXPECT_EQ(form().Button2->Caption(), "Pause");
  EXPECT_EQ(form().Edit1->Text(), "00:00,2");
  EXPECT_EQ(form().Edit2->Text(), "00:01,9");
  Advance(1000);
  EXPECT_EQ(CurrentFrame, 2);

  // The next speed change starts the timer again.
  form().TrackBar1->UserNotify(100);
  EXPECT_TRUE(form().Timer1->Running());
  EXPECT_EQ(form().Edit2->Text(), "00:01,9");
  Tick();
  ExpectShowing(3);
}

TEST_F(PlaybackTest, SpeedNotificationAtAnUnchangedPositionShowsTheTimesWithoutRestarting) {
  OpenLog(20);
  Play();
  Tick();
  Tick();
  Tick();
  form().Edit1->UserEdit("x");
  form().Edit2->UserEdit("y");
  Advance(60);
  // The end of a drag, with the slider where it stood.
  form().TrackBar1->UserNotify(100);
  EXPECT_EQ(form().Edit1->Text(), "00:00,3");
  EXPECT_EQ(form().Edit2->Text(), "00:01,9");
  // The timer was not restarted: the tick comes 40 ms later, not 100.
  Advance(40);
  ExpectShowing(4);
  ExpectPlaying(true);
}

TEST_F(PlaybackTest, SeekWhilePlayingGoesOnFromTheRecordSought) {
  OpenLog(20);
  Play();
  Tick();
  Tick();
  form().TrackBar2->UserNotify(10);
  ExpectShowing(10);
  ExpectPlaying(true);
  Tick();
  ExpectShowing(11);
}

TEST_F(PlaybackTest, OpenWhilePlayingStopsTheTimerBeforeTheDialog) {
  OpenLog(20);
  Play();
  Tick();
  const std::string next = WriteLog("next.csv", 10);
  bool checked = false;
  platform_.dialog().accept(next, [&] {
    EXPECT_FALSE(form().Timer1->Enabled());
    EXPECT_EQ(form().Button2->Caption(), "Play");
    EXPECT_FALSE(form().Button2->Enabled());
    EXPECT_FALSE(form().Button3->Enabled());
    EXPECT_FALSE(LogLoaded);
    checked = true;
  });
  form().Button1->UserClick();
  EXPECT_TRUE(checked);
  ExpectShowing(0);
  ExpectPlaying(false);
  EXPECT_EQ(LastFrame, 9);
  Advance(1000);
  ExpectShowing(0);
}

TEST_F(PlaybackTest, FiftyRecordsOpenedWithThePositionAtTwoHundredEndOnTheLast) {
  OpenLog(300);
  form().TrackBar2->UserNotify(200);
  ExpectShowing(200);
  Open(WriteLog("fifty.csv", 50));
  EXPECT_TRUE(LogLoaded);
  EXPECT_EQ(LastFrame, 49);
  ExpectShowing(49);
  EXPECT_EQ(form().Edit1->Text(), "00:04,9");
  EXPECT_EQ(form().TrackBar2->Max(), 49);
}

TEST_F(PlaybackTest, OpenWithThePositionInsideTheLogGoesBackToRecordZero) {
  OpenLog(300);
  form().TrackBar2->UserNotify(30);
  Open(WriteLog("long.csv", 500));
  ExpectShowing(0);
}

TEST_F(PlaybackTest, OpenAtSpeedFiftySetsTheSpeedBackToOneHundred) {
  OpenLog(20);
  form().TrackBar1->UserNotify(50);
  EXPECT_EQ(form().Timer1->Interval(), 50u);
  Open(WriteLog("again.csv", 20));
  EXPECT_EQ(form().TrackBar1->Position(), 100);
  EXPECT_EQ(form().Timer1->Interval(), 100u);
  EXPECT_EQ(form().Edit2->Text(), "00:01,9");
  ExpectPlaying(false);
}

TEST_F(PlaybackTest, ReverseClickWhilePlayingRedrawsAndPlaybackGoesOn) {
  OpenLog(20);
  Play();
  Tick();
  form().CheckBox1->UserClick();
  EXPECT_EQ(StickValues[0], -record_values(1)[0]);
  ExpectPlaying(true);
  Tick();
  EXPECT_EQ(CurrentFrame, 2);
  EXPECT_EQ(StickValues[0], -record_values(2)[0]);
}

TEST_F(PlaybackTest, RefusedTimerOnPlayShowsTheBoxAndTheNextPressesRecover) {
  OpenLog(20);
  platform_.refuse_timer_starts(1);
  Play();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Not enough timers available."}));
  // The timer counts as enabled but gives no ticks; the caption still reads Play.
  EXPECT_TRUE(form().Timer1->Enabled());
  EXPECT_FALSE(form().Timer1->Running());
  EXPECT_EQ(form().Button2->Caption(), "Play");
  Play();
  ExpectPlaying(false);
  Play();
  ExpectPlaying(true);
  Tick();
  ExpectShowing(1);
}

}  // namespace
}  // namespace davrinex::testing
