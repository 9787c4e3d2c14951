// A long run: the largest log the store holds, played at a 1 ms period to
// its end on the fake clock. Every record is decoded and drawn twice, as in
// real playback, so this also runs the drawing and decoding under the
// sanitizers for 65000 frames.
#include <gtest/gtest.h>

#include "app_fixture.h"

namespace davrinex::testing {
namespace {

TEST_F(WindowTest, LargestLogPlaysToItsEndAtOneMillisecond) {
  SaveHeaderOrderMapping();
  CreateWindow();
  constexpr int kRecords = 65000;  // 65001 lines with the header
  Open(WriteLog("largest.csv", kRecords));
  ASSERT_TRUE(LogLoaded);
  ASSERT_EQ(LastFrame, kRecords - 1);
  EXPECT_EQ(LogLines[65000], record_line(kRecords - 1));

  form().TrackBar1->UserNotify(1);
  ASSERT_EQ(form().Timer1->Interval(), 1u);
  form().Button2->UserClick();
  ASSERT_EQ(form().Button2->Caption(), "Pause");

  // Records 1 to 64998 one a tick, then the tick that reaches the last
  // record shows record 0 and halts.
  const std::uint64_t ticks = platform_.clock().run_until_idle(2 * kRecords);
  EXPECT_EQ(ticks, static_cast<std::uint64_t>(kRecords - 1));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(CurrentFrame, 0);
  EXPECT_EQ(LastFrame, kRecords - 1);
  EXPECT_EQ(form().TrackBar2->Position(), 0);
  EXPECT_EQ(form().Edit1->Text(), "00:00,0");
  EXPECT_EQ(form().Edit2->Text(), "01:05,0");
  EXPECT_EQ(form().Button2->Caption(), "Play");
  EXPECT_FALSE(form().Timer1->Enabled());
  EXPECT_FALSE(platform_.clock().any_running());
  EXPECT_EQ(StickValues, record_values(0));
}

}  // namespace
}  // namespace davrinex::testing
