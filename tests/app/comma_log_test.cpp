// Comma-separated radio logs in the window: their names fill the selectors,
// the saved mapping applies as for any log, and seeking and playback decode
// the records at commas, at the records' own times. Semicolon logs that hold
// commas read as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "presentation/stick_view.h"
#include "presentation/time_text.h"

namespace davrinex::testing {
namespace {

const std::string kRadioExample = std::string(DAVRINEX_EXAMPLES_DIR) + "/flight-radio.csv";

// The fields of a line divided at `separator`, read without the program.
std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(line + separator);
  std::string field;
  while (std::getline(stream, field, separator)) {
    fields.push_back(field);
  }
  return fields;
}

// The lines of the example, read without the program: LF ends each line.
std::vector<std::string> ExampleLines() {
  std::ifstream in(kRadioExample, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

int Stick(const std::string& field) {
  return std::clamp((std::stoi(field) - 1500) / 4, -110, 110);
}

// A Time field hh:mm:ss.mmm in milliseconds, read without the program.
std::int64_t Stamp(const std::string& field) {
  return ((std::stoll(field.substr(0, 2)) * 60 + std::stoll(field.substr(3, 2))) * 60 +
          std::stoll(field.substr(6, 2))) *
             1000 +
         std::stoll(field.substr(9, 3));
}

class CommaLogTest : public WindowTest {
 protected:
  int IndexOf(const std::string& name) {
    const std::vector<std::string>& items = form().ComboBox1->Items();
    const auto found = std::find(items.begin(), items.end(), name);
    EXPECT_NE(found, items.end()) << name;
    return static_cast<int>(found - items.begin());
  }
  std::vector<int> Indices() {
    return {form().ComboBox1->ItemIndex(), form().ComboBox2->ItemIndex(),
            form().ComboBox3->ItemIndex(), form().ComboBox4->ItemIndex()};
  }
  // What the decoder gives for record r with the selectors and boxes as
  // they stand, and the picture drawn from it.
  StickPositions Decoded(int r, char separator) {
    ChannelMapping mapping;
    mapping.selector_index = {form().ComboBox1->ItemIndex(), form().ComboBox2->ItemIndex(),
                              form().ComboBox3->ItemIndex(), form().ComboBox4->ItemIndex()};
    mapping.reversed = {form().CheckBox1->Checked(), form().CheckBox2->Checked(),
                        form().CheckBox3->Checked(), form().CheckBox4->Checked()};
    return decode_record(LogLines[static_cast<std::size_t>(r) + 1], mapping, {}, separator);
  }
  void ExpectShown(int r, char separator) {
    SCOPED_TRACE("record " + std::to_string(r));
    EXPECT_EQ(CurrentFrame, r);
    EXPECT_EQ(StickValues, Decoded(r, separator));
    ASSERT_NE(form().Img2->Picture(), nullptr);
    EXPECT_EQ(*form().Img2->Picture(), drawstick(*form().Img1->Picture(), StickValues));
    EXPECT_EQ(form().Edit1->Text(), elapsed_time_text(static_cast<std::uint32_t>(Offset(r)), ','));
  }
  // Record r's own time after record 0, from the example's Time column.
  std::int64_t Offset(int r) {
    return Stamp(Fields(lines_[static_cast<std::size_t>(r) + 1], ',')[1]) -
           Stamp(Fields(lines_[1], ',')[1]);
  }
  // Selects CH1(us) to CH4(us) as the user does: roll CH1, nick CH2, yaw
  // CH4, gas CH3.
  void PickChannels() {
    form().ComboBox1->UserSelect(IndexOf("CH1(us)"));
    form().ComboBox2->UserSelect(IndexOf("CH2(us)"));
    form().ComboBox3->UserSelect(IndexOf("CH4(us)"));
    form().ComboBox4->UserSelect(IndexOf("CH3(us)"));
  }

  std::vector<std::string> lines_ = ExampleLines();
};

TEST_F(CommaLogTest, ExampleOpensMapsSeeksAndPlays) {
  const std::vector<std::string>& lines = lines_;
  ASSERT_GT(lines.size(), 1700u);
  const std::vector<std::string> header = Fields(lines[0], ',');
  ASSERT_EQ(header[0], "Date");

  CreateWindow();
  Open(kRadioExample);
  ASSERT_TRUE(LogLoaded);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(LastFrame, lines.size() - 2);
  // The names start at Time, field 1; the UTF-8 name keeps its bytes.
  const std::vector<std::string> names(header.begin() + 1, header.end());
  for (ui::TComboBox* selector :
       {form().ComboBox1, form().ComboBox2, form().ComboBox3, form().ComboBox4}) {
    EXPECT_EQ(selector->Items(), names);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "Hdg(\xC2\xB0)"), names.end());
  // The log's own times: three minutes, its last stamp one record period
  // (100 ms) short of them, and the timer set to the step to record 1.
  EXPECT_EQ(Offset(LastFrame) + 100, 180'000);
  EXPECT_EQ(form().Edit2->Text(), "03:00,0");
  EXPECT_EQ(form().Timer1->Interval(), static_cast<std::uint32_t>(Offset(1)));
  // No saved mapping: the radio's sticks, roll reversed; nothing saved.
  EXPECT_EQ(Indices(),
            (std::vector<int>{IndexOf("Ail"), IndexOf("Ele"), IndexOf("Rud"), IndexOf("Thr")}));
  EXPECT_TRUE(form().CheckBox1->Checked());
  EXPECT_TRUE(registry_.writes.empty());
  // On the ground: sticks centred, the throttle at -1024.
  EXPECT_EQ(StickValues, (StickPositions{0, 0, 0, -110}));

  // The user's choice of the channels saves the mapping, the roll box still
  // checked from the defaults.
  PickChannels();
  EXPECT_EQ(registry_.dword(settings::kMappingKey, "roll_rev"), 1);
  EXPECT_EQ(registry_.dword(settings::kMappingKey, "roll_pos"), IndexOf("CH1(us)"));
  EXPECT_EQ(registry_.dword(settings::kMappingKey, "yaw_pos"), IndexOf("CH4(us)"));
  EXPECT_EQ(registry_.dword(settings::kMappingKey, "gas_pos"), IndexOf("CH3(us)"));
  ExpectShown(0, ',');
  // On the ground the throttle is at idle, 988 us.
  EXPECT_EQ(StickValues, (StickPositions{0, 0, 0, -110}));

  const int middle = LastFrame / 2;
  form().TrackBar2->UserNotify(middle);
  ExpectShown(middle, ',');
  // The same values from the example's own fields.
  const std::vector<std::string> record = Fields(lines[static_cast<std::size_t>(middle) + 1], ',');
  const auto field = [&](const char* name) {
    return record[static_cast<std::size_t>(IndexOf(name)) + 1];
  };
  EXPECT_EQ(StickValues, (StickPositions{-Stick(field("CH1(us)")), Stick(field("CH2(us)")),
                                         Stick(field("CH4(us)")), Stick(field("CH3(us)"))}));
  EXPECT_NE(StickValues, (StickPositions{0, 0, 0, -110}));

  form().Button2->UserClick();
  EXPECT_EQ(form().Button2->Caption(), "Pause");
  for (int tick = 1; tick <= 5; ++tick) {
    // Each tick comes after the step to the next record's own time.
    EXPECT_EQ(form().Timer1->Interval(),
              static_cast<std::uint32_t>(Offset(middle + tick) - Offset(middle + tick - 1)));
    Tick();
    ExpectShown(middle + tick, ',');
  }
  // From the last record the next tick shows record 0 and halts.
  form().TrackBar2->UserNotify(LastFrame);
  ExpectShown(LastFrame, ',');
  Tick();
  ExpectShown(0, ',');
  EXPECT_FALSE(form().Timer1->Enabled());
  EXPECT_EQ(form().Button2->Caption(), "Play");
}

TEST_F(CommaLogTest, SavedMappingAppliesBelowTheSeparatorCount) {
  const std::string log = WriteFile("radio.csv",
                                    "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)\r\n"
                                    "2026-05-12,10:00:00.000,1600,1400,1100,1520\r\n"
                                    "2026-05-12,10:00:00.100,1300,1700,1900,1480\r\n");
  // Roll CH1, nick CH2, yaw CH4, gas CH3; gas reversed.
  const int saved[] = {1, 2, 4, 3};
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    registry_.set_dword(settings::kMappingKey, settings::kPosValues[c], saved[c]);
    registry_.set_dword(settings::kMappingKey, settings::kRevValues[c], c == 3 ? 1 : 0);
  }
  CreateWindow();
  Open(log);
  ASSERT_TRUE(LogLoaded);
  EXPECT_EQ(Indices(), (std::vector<int>{1, 2, 4, 3}));
  EXPECT_TRUE(form().CheckBox4->Checked());
  EXPECT_EQ(StickValues, (StickPositions{25, -25, 5, 100}));
  form().TrackBar2->UserNotify(1);
  EXPECT_EQ(StickValues, (StickPositions{-50, 50, -5, -100}));

  // Five separators: a saved index of 5 applies to no selector.
  registry_.set_dword(settings::kMappingKey, "yaw_pos", 5);
  Open(log);
  EXPECT_EQ(Indices(), (std::vector<int>{1, 2, -1, 3}));
}

// The window keeps the separator of the log it opened, and a semicolon log
// after a comma log reads at semicolons again.
TEST_F(CommaLogTest, EachLogIsReadAtItsOwnSeparator) {
  SaveHeaderOrderMapping();
  CreateWindow();
  std::string semicolons = "Time;Roll,deg;Nick;Yaw;Gas\r\n";
  std::string commas = "Time,Roll,Nick,Yaw,Gas\r\n";
  for (int r = 0; r < 10; ++r) {
    semicolons += record_line(r) + "\r\n";
    std::string line = record_line(r);
    std::replace(line.begin(), line.end(), ';', ',');
    commas += line + "\r\n";
  }
  const std::string semicolon_log = WriteFile("semicolons.csv", semicolons);
  const std::string comma_log = WriteFile("commas.csv", commas);
  for (int round = 0; round < 2; ++round) {
    Open(comma_log);
    EXPECT_EQ(form().ComboBox1->Items(), (std::vector<std::string>{"Roll", "Nick", "Yaw", "Gas"}));
    form().TrackBar2->UserNotify(7);
    EXPECT_EQ(StickValues, record_values(7));
    Open(semicolon_log);
    EXPECT_EQ(form().ComboBox1->Items(),
              (std::vector<std::string>{"Roll,deg", "Nick", "Yaw", "Gas"}));
    form().TrackBar2->UserNotify(7);
    EXPECT_EQ(StickValues, record_values(7));
  }
  // A comma inside a semicolon log's field is part of the field: no number.
  Open(
      WriteFile("decimal.csv", "Time;Roll;Nick;Yaw;Gas\r\n0;1600;1,5;1600,0;900\r\n1;2;3;4;5\r\n"));
  form().TrackBar2->UserNotify(0);
  EXPECT_EQ(StickValues, (StickPositions{25, 0, 0, 110}));
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace davrinex::testing
