// Radio logs (comma-separated) in the window beyond their reading: the
// sticks or channels selected when no mapping is saved, and playback at the
// records' own times when the Time column gives them. Semicolon logs with
// the same columns and stamps keep neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "presentation/time_text.h"

namespace davrinex::testing {
namespace {

const std::string kSeawind =
    std::string(DAVRINEX_RADIO_LOGS_DIR) + "/etx-2024-seawind-frsky-plane-1s.csv";

// The fields of a line divided at commas, read without the program.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line + ',');
  std::string field;
  while (std::getline(stream, field, ',')) {
    fields.push_back(field);
  }
  return fields;
}

// A Time field hh:mm:ss.mmm in milliseconds, read without the program.
std::int64_t Stamp(const std::string& field) {
  return ((std::stoll(field.substr(0, 2)) * 60 + std::stoll(field.substr(3, 2))) * 60 +
          std::stoll(field.substr(6, 2))) *
             1000 +
         std::stoll(field.substr(9, 3));
}

// A stick's value -1024..1024 as the knob's travel -110..110, to the
// nearest whole number, a half away from 0.
int Travel(int value) {
  return static_cast<int>(std::lround(value * 110.0 / 1024));
}

using Indices = std::array<int, kChannelCount>;
using Boxes4 = std::array<bool, kChannelCount>;

class RadioLogTest : public WindowTest {
 protected:
  RadioLogTest() { CreateWindow(); }

  Indices Selected() {
    return {form().ComboBox1->ItemIndex(), form().ComboBox2->ItemIndex(),
            form().ComboBox3->ItemIndex(), form().ComboBox4->ItemIndex()};
  }
  Boxes4 Checked() {
    return {form().CheckBox1->Checked(), form().CheckBox2->Checked(), form().CheckBox3->Checked(),
            form().CheckBox4->Checked()};
  }
  // Sets the boxes as an earlier log left them; before an Open nothing is
  // saved by it.
  void CheckBoxes(const Boxes4& boxes) {
    form().CheckBox1->SetChecked(boxes[0]);
    form().CheckBox2->SetChecked(boxes[1]);
    form().CheckBox3->SetChecked(boxes[2]);
    form().CheckBox4->SetChecked(boxes[3]);
  }
  void Play() { form().Button2->UserClick(); }
};

// A log of the given header and one record, separated as the header is.
struct DefaultsCase {
  const char* label;
  const char* header;
  const char* record;
  bool saved;  // roll Time, nick field 2, yaw 3, gas 4; nick reversed
  Indices selected;
  Boxes4 checked;
  StickPositions shown;
};

TEST_F(RadioLogTest, DefaultsWithoutASavedMapping) {
  // Before each Open the boxes stand as {off, on, on, off}: the defaults set
  // all four, everything else leaves them.
  const Boxes4 before = {false, true, true, false};
  const DefaultsCase cases[] = {
      // Ail 600 (right), Ele -400, Rud 300, Thr 500 of 1024: roll
      // reversed, so the right knob moves right.
      {"sticks win over channels",
       "Date,Time,Rud,Ele,Thr,Ail,CH1(us),CH2(us),CH3(us),CH4(us)",
       "2026-05-12,10:00:00.000,300,-400,500,600,1600,1400,1100,1520",
       false,
       {4, 2, 1, 3},
       {true, false, false, false},
       {-64, -43, 32, 54}},
      // CH1 1600, CH2 1400, CH4 1520, CH3 1100 as (v - 1500) / 4.
      {"channels in the radio's order",
       "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)",
       "2026-05-12,10:00:00.000,1600,1400,1100,1520",
       false,
       {1, 2, 4, 3},
       {true, false, false, false},
       {-25, -25, 5, -100}},
      // Every selector on Time, which is no number; the boxes as they were.
      {"neither: as before",
       "Date,Time,Roll,Nick,Yaw,Gas",
       "2026-05-12,10:00:00.000,1600,1400,1100,1520",
       false,
       {0, 0, 0, 0},
       before,
       {0, 0, 0, -110}},
      // Roll on Time, nick on Rud reversed, yaw on Ele, gas on Thr.
      {"a saved mapping wins",
       "Date,Time,Rud,Ele,Thr,Ail,CH1(us),CH2(us),CH3(us),CH4(us)",
       "2026-05-12,10:00:00.000,300,-400,500,600,1600,1400,1100,1520",
       true,
       {0, 1, 2, 3},
       {false, true, false, false},
       {0, -32, -43, 54}},
      {"a semicolon log has no defaults",
       "Date;Time;Rud;Ele;Thr;Ail",
       "2026-05-12;10:00:00.000;30;-40;500;60",
       false,
       {0, 0, 0, 0},
       before,
       {0, 0, 0, -110}},
  };
  int number = 0;
  for (const DefaultsCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case in a fresh window of a fresh process.
    window_.reset();
    ResetProcessValues();
    DecimalSeparator = ',';
    registry_ = MemoryRegistry();
    CreateWindow();
    if (c.saved) {
      for (std::size_t ch = 0; ch < kChannelCount; ++ch) {
        registry_.set_dword(settings::kMappingKey, settings::kPosValues[ch],
                            static_cast<std::int32_t>(ch));
        registry_.set_dword(settings::kMappingKey, settings::kRevValues[ch], ch == 1 ? 1 : 0);
      }
    }
    CheckBoxes(before);
    Open(WriteFile("log" + std::to_string(++number) + ".csv",
                   std::string(c.header) + "\r\n" + c.record + "\r\n" + c.record + "\r\n"));
    ASSERT_TRUE(LogLoaded);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(Checked(), c.checked);
    EXPECT_EQ(StickValues, c.shown);
    // Showing the defaults saves nothing.
    EXPECT_TRUE(registry_.writes.empty());
    EXPECT_TRUE(Boxes().empty());
  }
}

// A column named as a stick shows at the sticks' range in a comma log,
// chosen by default or by the user; a channel column, and every column of a
// semicolon log, keeps the window's scale.
TEST_F(RadioLogTest, StickColumnsShowAtTheSticksRange) {
  struct Row {
    const char* fields;    // Ail, Ele, Thr, CH1(us)
    StickPositions shown;  // roll Ail reversed, nick Ele, yaw CH1(us), gas Thr
  };
  const Row rows[] = {
      // Full right, full down, throttle up; CH1 as (v - 1500) / 4.
      {"1024,-1024,1024,1600", {-110, -110, 25, 110}},
      {"-1024,1024,-1024,1400", {110, 110, -25, -110}},
      // Above 900 a stick's value is no microseconds count.
      {"901,-901,0,2012", {-97, -97, 110, 0}},
      {"512,0,-512,988", {-55, 0, -110, -55}},
  };
  std::string commas = "Date,Time,Ail,Ele,Thr,CH1(us)\r\n";
  std::string semicolons = "Date;Time;Ail;Ele;Thr;CH1(us)\r\n";
  for (const Row& row : rows) {
    std::string fields = row.fields;
    commas += "2026-05-12,10:00:00.000," + fields + "\r\n";
    std::replace(fields.begin(), fields.end(), ',', ';');
    semicolons += "2026-05-12;10:00:00.000;" + fields + "\r\n";
  }
  // Rud is missing: no defaults, the user maps the columns.
  Open(WriteFile("sticks.csv", commas));
  const auto map = [&] {
    form().ComboBox1->UserSelect(1);
    form().ComboBox2->UserSelect(2);
    form().ComboBox3->UserSelect(4);
    form().ComboBox4->UserSelect(3);
    if (!form().CheckBox1->Checked()) {
      form().CheckBox1->UserClick();
    }
  };
  map();
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    form().TrackBar2->UserNotify(r);
    EXPECT_EQ(StickValues, rows[r].shown);
  }
  // The same numbers in a semicolon log: the window's scale throughout,
  // so 1024 reads as microseconds, (1024 - 1500) / 4, and 512 as itself,
  // each limited to 110.
  Open(WriteFile("sticks-semicolons.csv", semicolons));
  map();
  form().TrackBar2->UserNotify(0);
  EXPECT_EQ(StickValues, (StickPositions{110, -110, 25, -110}));
  form().TrackBar2->UserNotify(3);
  EXPECT_EQ(StickValues, (StickPositions{-110, 0, -110, -110}));
}

TEST_F(RadioLogTest, TheUsersFirstChangeSavesTheDefaultsWithIt) {
  const std::string log =
      WriteFile("sticks.csv",
                "Date,Time,Rud,Ele,Thr,Ail\r\n2026-05-12,10:00:00.000,30,-40,500,60\r\n"
                "2026-05-12,10:00:00.100,30,-40,500,60\r\n");
  Open(log);
  form().CheckBox3->UserClick();
  for (const auto& [name, value] : std::vector<std::pair<const char*, int>>{{"roll_pos", 4},
                                                                            {"nick_pos", 2},
                                                                            {"yaw_pos", 1},
                                                                            {"gas_pos", 3},
                                                                            {"roll_rev", 1},
                                                                            {"nick_rev", 0},
                                                                            {"yaw_rev", 1},
                                                                            {"gas_rev", 0}}) {
    EXPECT_EQ(registry_.dword(settings::kMappingKey, name), value) << name;
  }
  // From now on the saved mapping is the log's: yaw stays reversed.
  Open(log);
  EXPECT_EQ(Selected(), (Indices{4, 2, 1, 3}));
  EXPECT_EQ(Checked(), (Boxes4{true, false, true, false}));
}

// Records at 0, 100, 400, 400, 500, 600, 1600 and 1700 ms: steps of 100,
// 300, 0 (two records logged at once), 100, 100, a pause of 1000, and 100.
// The median step, 100 ms, follows the last record: the log lasts 1.8 s.
std::string TimedLog() {
  const char* const stamps[] = {"00.000", "00.100", "00.400", "00.400",
                                "00.500", "00.600", "01.600", "01.700"};
  std::string text = "Date,Time,Ail,Ele,Rud,Thr\r\n";
  int k = 0;
  for (const char* stamp : stamps) {
    ++k;
    text += "2026-05-12,10:00:" + std::string(stamp) + "," + std::to_string(100 * k) + ",0,0,0\r\n";
  }
  return text;
}

TEST_F(RadioLogTest, TimedLogTicksAtItsOwnStepsScaledByTheSpeed) {
  const std::string log = WriteFile("timed.csv", TimedLog());
  struct Step {
    int record;  // shown after the tick
    std::uint32_t step_ms;
    const char* time;
  };
  // Playback halts on the tick that would show the last record (7).
  const Step steps[] = {{1, 100, "00:00,1"}, {2, 300, "00:00,4"}, {3, 0, "00:00,4"},
                        {4, 100, "00:00,5"}, {5, 100, "00:00,6"}, {6, 1000, "00:01,6"},
                        {0, 100, "00:00,0"}};
  for (const int speed : {100, 50, 200, 1}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    Open(log);
    ASSERT_TRUE(LogLoaded);
    EXPECT_EQ(LastFrame, 7);
    EXPECT_EQ(form().TrackBar2->Max(), 7);
    form().TrackBar1->UserNotify(speed);
    EXPECT_EQ(form().Edit1->Text(), "00:00,0");
    EXPECT_EQ(form().Edit2->Text(), "00:01,8");
    Play();
    int shown = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE("to record " + std::to_string(step.record));
      const std::uint32_t interval = std::max<std::uint32_t>(1, step.step_ms * speed / 100);
      ASSERT_EQ(form().Timer1->Interval(), interval);
      ASSERT_TRUE(form().Timer1->Running());
      Advance(interval - 1);
      EXPECT_EQ(CurrentFrame, shown);
      Advance(1);
      shown = step.record;
      EXPECT_EQ(CurrentFrame, shown);
      EXPECT_EQ(form().TrackBar2->Position(), shown);
      EXPECT_EQ(form().Edit1->Text(), step.time);
      EXPECT_EQ(form().Edit2->Text(), "00:01,8");
      EXPECT_EQ(StickValues[0], -Travel(100 * (shown + 1)));
    }
    // Halted on record 0, ready for the step to record 1.
    EXPECT_FALSE(form().Timer1->Enabled());
    EXPECT_EQ(form().Button2->Caption(), "Play");
    EXPECT_EQ(form().Timer1->Interval(), std::max<std::uint32_t>(1, speed));
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(RadioLogTest, TimedLogSeeksStopsAndStandsAtSpeedZero) {
  Open(WriteFile("timed.csv", TimedLog()));
  Play();
  // A seek reads the record's own time and paces the next tick from it.
  form().TrackBar2->UserNotify(5);
  EXPECT_EQ(form().Edit1->Text(), "00:00,6");
  EXPECT_EQ(form().Timer1->Interval(), 1000u);
  // The last record lasts one median step.
  form().TrackBar2->UserNotify(7);
  EXPECT_EQ(form().Edit1->Text(), "00:01,7");
  EXPECT_EQ(form().Timer1->Interval(), 100u);
  form().TrackBar2->UserNotify(1);
  EXPECT_EQ(form().Timer1->Interval(), 300u);

  // At speed 0 the timer stands, as for every log, and the read-out keeps
  // the log's times.
  form().TrackBar1->UserNotify(0);
  EXPECT_EQ(form().Timer1->Interval(), 0u);
  EXPECT_FALSE(form().Timer1->Running());
  EXPECT_EQ(form().Edit1->Text(), "00:00,1");
  EXPECT_EQ(form().Edit2->Text(), "00:01,8");
  Advance(5000);
  EXPECT_EQ(CurrentFrame, 1);
  form().TrackBar1->UserNotify(100);
  EXPECT_TRUE(form().Timer1->Running());
  Advance(300);
  EXPECT_EQ(CurrentFrame, 2);

  // Stop goes back to record 0 and its step.
  form().Button3->UserClick();
  EXPECT_EQ(CurrentFrame, 0);
  EXPECT_EQ(form().Edit1->Text(), "00:00,0");
  EXPECT_EQ(form().Timer1->Interval(), 100u);
  EXPECT_TRUE(Boxes().empty());
}

// Without usable stamps, or in a semicolon log, a record lasts the speed
// slider's value, as it always has; a log opened after a timed one too.
TEST_F(RadioLogTest, LogsWithoutOwnTimesPlayAtTheSlidersPeriod) {
  const std::string timed = WriteFile("timed.csv", TimedLog());
  std::string semicolons = TimedLog();
  std::replace(semicolons.begin(), semicolons.end(), ',', ';');
  // A Time column of record numbers, not times of day.
  std::string untimed = "Date,Time,Ail,Ele,Rud,Thr\r\n";
  for (int r = 0; r < 8; ++r) {
    untimed += "2026-05-12," + std::to_string(r * 100) + ",0,0,0,0\r\n";
  }
  const std::string others[] = {WriteFile("semicolons.csv", semicolons),
                                WriteFile("untimed.csv", untimed)};
  for (const std::string& other : others) {
    SCOPED_TRACE(other);
    Open(timed);
    form().TrackBar2->UserNotify(5);
    ASSERT_EQ(form().Timer1->Interval(), 1000u);
    Open(other);
    ASSERT_TRUE(LogLoaded);
    EXPECT_EQ(form().Timer1->Interval(), 100u);
    EXPECT_EQ(form().Edit2->Text(), time_text(7, 100, ','));
    Play();
    Advance(300);
    EXPECT_EQ(CurrentFrame, 3);
    EXPECT_EQ(form().Edit1->Text(), "00:00,3");
    form().TrackBar1->UserNotify(50);
    EXPECT_EQ(form().Timer1->Interval(), 50u);
    EXPECT_EQ(form().Edit1->Text(), time_text(3, 50, ','));
    EXPECT_EQ(form().Edit2->Text(), time_text(7, 50, ','));
  }
}

// A real EdgeTX log of a plane, a record a second: the window selects the
// columns the header names Ail, Ele, Rud and Thr and plays the flight at
// its stamps. Every expectation is read from the file here.
TEST_F(RadioLogTest, RealEdgeTxLogOpensOnItsSticksAndPlaysAtItsStamps) {
  std::ifstream in(kSeawind, std::ios::binary);
  ASSERT_TRUE(in) << kSeawind;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    rows.push_back(Fields(line));
  }
  ASSERT_GT(rows.size(), 3u);
  const std::vector<std::string>& header = rows[0];
  ASSERT_EQ(header[0], "Date");
  // Selector item k names header field k + 1.
  const auto item = [&](const std::string& name) {
    const auto found = std::find(header.begin(), header.end(), name);
    EXPECT_NE(found, header.end()) << name;
    return static_cast<int>(found - header.begin()) - 1;
  };
  const Indices sticks = {item("Ail"), item("Ele"), item("Rud"), item("Thr")};
  const std::size_t time = static_cast<std::size_t>(item("Time")) + 1;
  std::vector<std::int64_t> stamps;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    stamps.push_back(Stamp(rows[r][time]));
  }
  std::vector<std::int64_t> steps;
  for (std::size_t r = 1; r < stamps.size(); ++r) {
    ASSERT_GT(stamps[r], stamps[r - 1]);
    steps.push_back(stamps[r] - stamps[r - 1]);
  }
  std::vector<std::int64_t> sorted = steps;
  std::sort(sorted.begin(), sorted.end());
  const std::int64_t median = sorted[(sorted.size() - 1) / 2];
  const std::int64_t length = stamps.back() - stamps.front() + median;
  // The facts of SOURCES.md: a second a record, one flight of 6 min 25 s.
  EXPECT_EQ(median, 1000);
  EXPECT_EQ(elapsed_time_text(static_cast<std::uint32_t>(length), ','), "06:25,0");

  Open(kSeawind);
  ASSERT_TRUE(LogLoaded);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(LastFrame, stamps.size() - 1);
  EXPECT_EQ(Selected(), sticks);
  EXPECT_EQ(Checked(), (Boxes4{true, false, false, false}));
  EXPECT_TRUE(registry_.writes.empty());
  EXPECT_EQ(form().Edit2->Text(), elapsed_time_text(static_cast<std::uint32_t>(length), ','));

  // The first steps, at speed 100 and at speed 25, each record at its own
  // time after the first.
  const auto shown = [&](std::size_t r) {
    SCOPED_TRACE("record " + std::to_string(r));
    EXPECT_EQ(CurrentFrame, r);
    EXPECT_EQ(form().Edit1->Text(),
              elapsed_time_text(static_cast<std::uint32_t>(stamps[r] - stamps[0]), ','));
    // Right aileron shows as the right knob moving right: a roll of the
    // opposite sign; nick, yaw and gas follow Ele, Rud and Thr.
    const std::vector<std::string>& row = rows[r + 1];
    const auto stick = [&](std::size_t c) {
      return Travel(std::stoi(row[static_cast<std::size_t>(sticks[c]) + 1]));
    };
    EXPECT_EQ(StickValues, (StickPositions{-stick(0), stick(1), stick(2), stick(3)}));
  };
  Play();
  std::size_t r = 0;
  for (const int speed : {100, 25}) {
    form().TrackBar1->UserNotify(speed);
    for (int tick = 0; tick < 3; ++tick, ++r) {
      ASSERT_EQ(form().Timer1->Interval(), static_cast<std::uint32_t>(steps[r] * speed / 100));
      Advance(form().Timer1->Interval());
      shown(r + 1);
    }
  }
}

}  // namespace
}  // namespace davrinex::testing
