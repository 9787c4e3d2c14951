// The Open command's ways through: a log read, a cancelled dialog, a file
// without records, a file that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "stick_log/log_store.h"

namespace davrinex::testing {
namespace {

class OpenTest : public WindowTest {
 protected:
  OpenTest() {
    SaveHeaderOrderMapping();
    CreateWindow();
  }

  // The window as the reset left it, with the earlier log's read-out.
  void ExpectReset() {
    TForm1& f = form();
    EXPECT_FALSE(LogLoaded);
    EXPECT_FALSE(f.Timer1->Enabled());
    EXPECT_EQ(f.Button2->Caption(), "Play");
    EXPECT_FALSE(f.Button2->Enabled());
    EXPECT_FALSE(f.Button3->Enabled());
    EXPECT_EQ(CurrentFrame, 0);
    EXPECT_EQ(LastFrame, 0);
    for (ui::TComboBox* selector : {f.ComboBox1, f.ComboBox2, f.ComboBox3, f.ComboBox4}) {
      EXPECT_TRUE(selector->Items().empty());
      EXPECT_EQ(selector->ItemIndex(), -1);
    }
  }
};

TEST_F(OpenTest, FirstOpenFillsTheSelectorsAndAppliesTheSavedMapping) {
  Open(WriteLog("five.csv", 5));
  TForm1& f = form();
  const std::vector<std::string> names = {"Roll", "Nick", "Yaw", "Gas"};
  int channel = 0;
  for (ui::TComboBox* selector : {f.ComboBox1, f.ComboBox2, f.ComboBox3, f.ComboBox4}) {
    EXPECT_EQ(selector->Items(), names);
    EXPECT_EQ(selector->ItemIndex(), channel);
    EXPECT_EQ(selector->Text(), names[static_cast<std::size_t>(channel)]);
    ++channel;
  }
  EXPECT_EQ(LogLines[0], "Time;Roll;Nick;Yaw;Gas");
  EXPECT_EQ(LogLines[1], record_line(0));
  EXPECT_EQ(StickValues, record_values(0));
  EXPECT_NE(f.Img2->Picture(), nullptr);
  // The restore set no box and the Open saved nothing.
  EXPECT_TRUE(registry_.writes.empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OpenTest, CancelledDialogLeavesTheWindowReset) {
  Open(WriteLog("five.csv", 5));
  form().TrackBar2->UserNotify(3);
  const Bitmap* frame = form().Img2->Picture();
  const StickPositions shown = StickValues;

  OpenCancelled();
  ExpectReset();
  // Nothing decoded, drawn or read: the earlier log's read-out stays.
  EXPECT_EQ(StickValues, shown);
  EXPECT_EQ(form().Img2->Picture(), frame);
  EXPECT_EQ(form().Edit2->Text(), "00:00,4");
  EXPECT_EQ(form().TrackBar2->Max(), 4);
  EXPECT_EQ(LogLines[1], record_line(0));
  EXPECT_TRUE(Boxes().empty());

  // So a reverse click saves nothing over the stored mapping.
  form().CheckBox1->UserClick();
  EXPECT_TRUE(registry_.writes.empty());
  EXPECT_EQ(registry_.dword(settings::kMappingKey, "roll_pos"), 0);
  EXPECT_EQ(StickValues, shown);
}

// Each selector selects its first entry before the lists are emptied, so
// every text field keeps the earlier log's first name, not the name it
// showed.
TEST_F(OpenTest, TheFieldsKeepTheEarlierLogsFirstName) {
  Open(WriteLog("five.csv", 5));
  form().ComboBox1->UserSelect(2);
  form().ComboBox4->UserEditText("typed");
  ASSERT_EQ(form().ComboBox2->Text(), "Nick");

  OpenCancelled();
  ExpectReset();
  TForm1& f = form();
  for (ui::TComboBox* selector : {f.ComboBox1, f.ComboBox2, f.ComboBox3, f.ComboBox4}) {
    EXPECT_EQ(selector->Text(), "Roll");
  }
}

// A file of more records than the store holds is refused with a message;
// the window stays reset, and the store holds the lines read until then.
TEST_F(OpenTest, ALogTooLongShowsItsBoxAndLeavesTheWindowReset) {
  Open(WriteLog("five.csv", 5));
  const Bitmap* frame = form().Img2->Picture();
  Open(WriteLog("too long.csv", 65001));  // 65002 lines with the header
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Log too long: more than 65000 records."}));
  EXPECT_EQ(platform_.boxes().shown().back().title, "Davrinex");
  ExpectReset();
  EXPECT_EQ(form().Img2->Picture(), frame);
  EXPECT_EQ(form().Edit2->Text(), "00:00,4");
  EXPECT_EQ(LogLines[65000], record_line(64999));
  // Nothing plays: Play stays disabled and no tick comes.
  Advance(1000);
  EXPECT_EQ(CurrentFrame, 0);
  EXPECT_FALSE(form().Timer1->Running());
}

TEST_F(OpenTest, CancelledFirstDialogDrawsNothing) {
  OpenCancelled();
  ExpectReset();
  EXPECT_EQ(form().Img2->Picture(), nullptr);
  EXPECT_EQ(form().TrackBar1->Position(), 110);
  EXPECT_EQ(form().Timer1->Interval(), 100u);
}

TEST_F(OpenTest, FilesWithoutRecordsEndTheCommandWithoutAMessage) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string line0;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"header only", "Time;Roll;Nick;Yaw;Gas\r\n", "Time;Roll;Nick;Yaw;Gas"},
      {"header without a line end", "A;B", "A;B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(WriteLog("five.csv", 5));
    const Bitmap* frame = form().Img2->Picture();
    Open(WriteFile("none.csv", c.bytes));
    ExpectReset();
    EXPECT_EQ(LogLines[0], c.line0);
    EXPECT_EQ(form().Edit2->Text(), "00:00,4");
    EXPECT_EQ(form().Img2->Picture(), frame);
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(OpenTest, MissingFileShowsFileNotFoundAndLeavesTheWindowReset) {
  Open(WriteLog("five.csv", 5));
  form().Button2->UserClick();
  Open((folder_ / "no such file.csv").string());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"File not found."}));
  EXPECT_EQ(platform_.boxes().shown().back().title, "Davrinex");
  ExpectReset();
  EXPECT_EQ(form().OpenDialog1->FileName(), (folder_ / "no such file.csv").string());
}

TEST_F(OpenTest, LinesEndAtCrOrCrLfAndAnLfAloneStaysInTheLine) {
  Open(WriteFile("mixed.csv", "Time;Roll;Nick;Yaw;Gas\r0;1500;1500;1500;440\n1;2;3\r\n" +
                                  record_line(1) + "\r\n"));
  EXPECT_EQ(LastFrame, 1);
  EXPECT_EQ(LogLines[1], "0;1500;1500;1500;440\n1;2;3");
  // Gas reads "440\n1": not a number, so -110.
  EXPECT_EQ(StickValues, (StickPositions{0, 0, 0, -110}));
}

TEST_F(OpenTest, QuotedHeaderGivesTheNamesWithoutQuotes) {
  Open(WriteFile("quoted.csv", "\"Time\";\"Roll\";\"Nick\";\"Yaw\";\"Gas\"\r\n" + record_line(0) +
                                   "\r\n" + record_line(1) + "\r\n"));
  EXPECT_EQ(form().ComboBox1->Items(), (std::vector<std::string>{"Roll", "Nick", "Yaw", "Gas"}));
  EXPECT_EQ(StickValues, record_values(0));
}

}  // namespace
}  // namespace davrinex::testing
