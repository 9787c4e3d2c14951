// Saving the column mapping on every change and restoring it on Open,
// through the window's selectors and reverse boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "memory_registry.h"
#include "support/registry_contract.h"
#if !defined(_WIN32)
#include "platform/file_registry.h"
#endif

namespace davrinex::testing {
namespace {

using Writes = std::vector<std::pair<std::string, std::int32_t>>;

// The store the window tests save into keeps the contract of the real ones.
TEST(MemoryRegistry, KeepsTheRegistryContract) {
  MemoryRegistry registry;
  settings::check_registry_contract(registry);
}

class MappingTest : public WindowTest {
 protected:
  void OpenLog() {
    Open(WriteLog("twenty.csv", 20));
    ASSERT_TRUE(LogLoaded);
  }
  std::vector<int> Indices() {
    return {form().ComboBox1->ItemIndex(), form().ComboBox2->ItemIndex(),
            form().ComboBox3->ItemIndex(), form().ComboBox4->ItemIndex()};
  }
};

TEST_F(MappingTest, ReverseClickWritesAllEightValuesInOrderAndRedraws) {
  SaveHeaderOrderMapping();
  CreateWindow();
  OpenLog();
  const Bitmap* frame = form().Img2->Picture();
  form().CheckBox2->UserClick();
  EXPECT_EQ(registry_.writes, (Writes{{"roll_pos", 0},
                                      {"nick_pos", 1},
                                      {"yaw_pos", 2},
                                      {"gas_pos", 3},
                                      {"roll_rev", 0},
                                      {"nick_rev", 1},
                                      {"yaw_rev", 0},
                                      {"gas_rev", 0}}));
  StickPositions reversed = record_values(0);
  reversed[1] = -reversed[1];
  EXPECT_EQ(StickValues, reversed);
  EXPECT_NE(form().Img2->Picture(), frame);
}

TEST_F(MappingTest, SelectorChangeSavesAndDecodesWithTheNewColumn) {
  SaveHeaderOrderMapping();
  CreateWindow();
  OpenLog();
  // Roll now reads the yaw column.
  form().ComboBox1->UserSelect(2);
  ASSERT_EQ(registry_.writes.size(), 8u);
  EXPECT_EQ(registry_.dword(settings::kMappingKey, "roll_pos"), 2);
  EXPECT_EQ(StickValues[0], record_values(0)[2]);
  // Typed text that names no entry leaves no selection: -1 is saved and
  // roll reads field 0, the time column (0 ms for record 0).
  form().ComboBox1->UserEditText("Rol");
  EXPECT_EQ(registry_.dword(settings::kMappingKey, "roll_pos"), -1);
  EXPECT_EQ(StickValues[0], 0);
}

TEST_F(MappingTest, NothingIsSavedOrDrawnBeforeALogIsLoaded) {
  CreateWindow();
  form().CheckBox1->UserClick();
  form().ComboBox2->UserEditText("abc");
  EXPECT_TRUE(form().CheckBox1->Checked());
  EXPECT_TRUE(registry_.writes.empty());
  EXPECT_FALSE(registry_.has_key(settings::kMappingKey));
  EXPECT_EQ(form().Img2->Picture(), nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MappingTest, NoSavedKeySelectsTheFirstNameEverywhereAndKeepsTheBoxes) {
  CreateWindow();
  form().CheckBox3->UserClick();
  OpenLog();
  EXPECT_EQ(Indices(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(form().CheckBox3->Checked());
  EXPECT_FALSE(registry_.has_key(settings::kMappingKey));
  // Every channel reads the roll column; yaw is reversed.
  const int roll = record_values(0)[0];
  EXPECT_EQ(StickValues, (StickPositions{roll, roll, -roll, roll}));
}

TEST_F(MappingTest, RestoreSetsTheBoxesThroughTheirHandlersWithoutSaving) {
  SaveHeaderOrderMapping();
  registry_.set_dword(settings::kMappingKey, "roll_rev", 1);
  registry_.set_dword(settings::kMappingKey, "gas_rev", 7);
  CreateWindow();
  form().CheckBox2->UserClick();  // nick_rev 0 is saved: the box goes off
  OpenLog();
  EXPECT_TRUE(form().CheckBox1->Checked());
  EXPECT_FALSE(form().CheckBox2->Checked());
  EXPECT_FALSE(form().CheckBox3->Checked());
  EXPECT_TRUE(form().CheckBox4->Checked());
  EXPECT_TRUE(registry_.writes.empty());
  const StickPositions plain = record_values(0);
  EXPECT_EQ(StickValues, (StickPositions{-plain[0], plain[1], plain[2], -plain[3]}));
}

TEST_F(MappingTest, SavedIndexBeyondTheHeaderLeavesThatSelectorWithoutSelection) {
  registry_.set_dword(settings::kMappingKey, "roll_pos", 1);
  registry_.set_dword(settings::kMappingKey, "nick_pos", 2);
  registry_.set_dword(settings::kMappingKey, "yaw_pos", 5);
  registry_.set_dword(settings::kMappingKey, "gas_pos", 0);
  CreateWindow();
  Open(WriteFile("three.csv", "Time;A;B;C\r\n0;1;2;3\r\n1;1;2;3\r\n"));
  EXPECT_TRUE(LogLoaded);
  EXPECT_EQ(Indices(), (std::vector<int>{1, 2, -1, 0}));
  EXPECT_EQ(form().ComboBox3->Items().size(), 3u);
  // After a first Open its text field is still empty.
  EXPECT_EQ(form().ComboBox3->Text(), "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MappingTest, HeaderWithoutSeparatorsLeavesEverySelectorWithoutSelection) {
  SaveHeaderOrderMapping();
  CreateWindow();
  Open(WriteFile("one-column.csv", "Time\r\n1100\r\n1600\r\n"));
  EXPECT_TRUE(LogLoaded);
  EXPECT_EQ(Indices(), (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_EQ(form().ComboBox1->Items(), (std::vector<std::string>{"Time"}));
  // Every channel reads field 0.
  EXPECT_EQ(StickValues, (StickPositions{-100, -100, -100, -100}));
}

TEST_F(MappingTest, RefusedWritesShowTheBoxAndKeepTheOldDrawing) {
  SaveHeaderOrderMapping();
  CreateWindow();
  OpenLog();
  const Bitmap* frame = form().Img2->Picture();
  const StickPositions shown = StickValues;
  registry_.refuse_writes = true;
  form().CheckBox1->UserClick();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Failed to set data for 'roll_pos'"}));
  EXPECT_EQ(registry_.writes, (Writes{{"roll_pos", 0}}));
  EXPECT_TRUE(form().CheckBox1->Checked());
  EXPECT_EQ(StickValues, shown);
  EXPECT_EQ(form().Img2->Picture(), frame);
  // The change shows at the next redraw, a seek here.
  form().TrackBar2->UserNotify(0);
  EXPECT_EQ(StickValues[0], -shown[0]);
}

TEST_F(MappingTest, KeyThatCannotBeCreatedFailsAtTheFirstValue) {
  SaveHeaderOrderMapping();
  CreateWindow();
  OpenLog();
  registry_.refuse_create = true;
  form().ComboBox4->UserSelect(0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Failed to set data for 'roll_pos'"}));
}

struct UnreadableCase {
  std::string name;
  std::string value;
  std::uint32_t type;
  std::vector<std::uint8_t> bytes;
  std::string message;
  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadableValueTest : public MappingTest,
                            public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableValueTest, IsShownCountsAsAbsentAndTheOpenCompletes) {
  const UnreadableCase& c = GetParam();
  SaveHeaderOrderMapping();
  registry_.set_dword(settings::kMappingKey, "gas_rev", 1);
  registry_.set_raw(settings::kMappingKey, c.value, c.type, c.bytes);
  CreateWindow();
  OpenLog();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{c.message}));
  EXPECT_TRUE(form().Button2->Enabled());
  EXPECT_TRUE(form().Button3->Enabled());
  EXPECT_EQ(form().TrackBar1->Position(), 100);
  // The values after the bad one were still applied.
  EXPECT_TRUE(form().CheckBox4->Checked());
  // The next save rewrites the bad value.
  form().CheckBox4->UserClick();
  EXPECT_EQ(registry_.writes.size(), 8u);
  EXPECT_TRUE(registry_.dword(settings::kMappingKey, c.value).has_value());
}

INSTANTIATE_TEST_SUITE_P(Values, UnreadableValueTest,
                         ::testing::Values(UnreadableCase{"string",
                                                          "roll_pos",
                                                          settings::reg_type::sz,
                                                          {'a', 'b', 'c', 'd', 'e', 'f', 0},
                                                          "Failed to get data for 'roll_pos'"},
                                           UnreadableCase{"binary",
                                                          "roll_pos",
                                                          settings::reg_type::binary,
                                                          {1, 0, 0, 0},
                                                          "Invalid data type for 'roll_pos'"},
                                           UnreadableCase{"reverse flag",
                                                          "nick_rev",
                                                          settings::reg_type::sz,
                                                          {'1', 0},
                                                          "Invalid data type for 'nick_rev'"}),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') {
                               ch = '_';
                             }
                           }
                           return name;
                         });

// The store file exists only where there is no Windows registry.
#if !defined(_WIN32)
TEST_F(WindowTest, MappingSurvivesInTheStoreFileBetweenRuns) {
  const std::filesystem::path file = folder_ / "config" / "davrinex" / "registry.reg";
  platform::FileRegistry store(file);
  const std::string log = WriteLog("twenty.csv", 20);
  {
    TForm1 first(application_, store);
    platform_.dialog().accept(log);
    first.Button1->UserClick();
    ASSERT_TRUE(LogLoaded);
    first.ComboBox1->UserSelect(3);
    first.CheckBox2->UserClick();
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  ResetProcessValues();
  DecimalSeparator = ',';
  TForm1 second(application_, store);
  platform_.dialog().accept(log);
  second.Button1->UserClick();
  EXPECT_EQ(second.ComboBox1->ItemIndex(), 3);
  EXPECT_EQ(second.ComboBox2->ItemIndex(), 0);
  EXPECT_TRUE(second.CheckBox2->Checked());
  EXPECT_TRUE(Boxes().empty());
}
#endif

}  // namespace
}  // namespace davrinex::testing
