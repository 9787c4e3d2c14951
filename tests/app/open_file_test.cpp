// A file handed to the window without the dialog (dropped onto it, or named
// on the command line) runs the Open command with that name in place of the
// dialog's answer. Each scenario runs twice on a fresh window, once through
// the dialog and once with the file handed over, and both runs must end in
// the same state, also a second later.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.h"

namespace davrinex::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the window shows and holds, as named texts, so that a difference
// prints readably; the stick view's picture apart.
struct WindowState {
  std::vector<std::pair<std::string, std::string>> values;
  std::optional<Bitmap> picture;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    joined += "[" + text + "]";
  }
  return joined;
}

WindowState StateOf(TForm1& f, FakePlatform& platform, const MemoryRegistry& registry) {
  WindowState state;
  auto add = [&](std::string name, std::string value) {
    state.values.emplace_back(std::move(name), std::move(value));
  };
  add("LogLoaded", LogLoaded ? "true" : "false");
  add("LastFrame", std::to_string(LastFrame));
  add("CurrentFrame", std::to_string(CurrentFrame));
  add("StickValues", std::to_string(StickValues[0]) + " " + std::to_string(StickValues[1]) + " " +
                         std::to_string(StickValues[2]) + " " + std::to_string(StickValues[3]));
  add("LogLines 0 to 2", Joined({LogLines[0], LogLines[1], LogLines[2]}));
  add("Timer1",
      std::string(f.Timer1->Enabled() ? "on " : "off ") + std::to_string(f.Timer1->Interval()));
  add("Button2", f.Button2->Caption() + (f.Button2->Enabled() ? " enabled" : " disabled"));
  add("Button3", f.Button3->Enabled() ? "enabled" : "disabled");
  for (const ui::TComboBox* selector : {f.ComboBox1, f.ComboBox2, f.ComboBox3, f.ComboBox4}) {
    add(selector->Name(), Joined(selector->Items()) + " index " +
                              std::to_string(selector->ItemIndex()) + " text " + selector->Text());
  }
  for (const ui::TCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4}) {
    add(box->Name(), box->Checked() ? "checked" : "unchecked");
  }
  add("Edit1", f.Edit1->Text());
  add("Edit2", f.Edit2->Text());
  add("TrackBar1", std::to_string(f.TrackBar1->Position()));
  add("TrackBar2",
      std::to_string(f.TrackBar2->Position()) + " of " + std::to_string(f.TrackBar2->Max()));
  add("OpenDialog1 file name", f.OpenDialog1->FileName());
  add("error boxes", Joined(platform.boxes().texts()));
  std::string writes;
  for (const auto& [name, value] : registry.writes) {
    writes += name + "=" + std::to_string(value) + " ";
  }
  add("registry writes", writes);
  if (f.Img2->Picture() != nullptr) {
    state.picture = *f.Img2->Picture();
  }
  return state;
}

void PrintTo(const WindowState& state, std::ostream* out) {
  for (const auto& [name, value] : state.values) {
    *out << "\n  " << name << ": " << value;
  }
  *out << "\n  picture: " << (state.picture ? "drawn" : "none");
}

// One way in to the Open command.
enum class Way { dialog, handed_over };

class OpenFileTest : public WindowTest {
 protected:
  // What a scenario does before the Open command, on the fresh window.
  using Prepare = std::function<void()>;

  // Runs the scenario on a fresh window: `prepare`, then the Open command
  // with `path` the chosen way. The state right after and one second later.
  std::pair<WindowState, WindowState> Run(Way way, const std::string& path,
                                          const Prepare& prepare) {
    ResetProcessValues();
    DecimalSeparator = ',';
    registry_ = MemoryRegistry();
    platform_.boxes().clear();
    if (saved_mapping_) {
      saved_mapping_(registry_);
    }
    CreateWindow();
    if (prepare) {
      prepare();
    }
    registry_.writes.clear();
    if (way == Way::dialog) {
      Open(path);
    } else {
      EXPECT_TRUE(form().UserOpenFile(path));
    }
    std::pair<WindowState, WindowState> states;
    states.first = StateOf(form(), platform_, registry_);
    Advance(1000);
    states.second = StateOf(form(), platform_, registry_);
    window_.reset();
    return states;
  }

  // Both ways must agree; the state of the handed-over file is returned.
  WindowState ExpectBothWaysAlike(const std::string& path, const Prepare& prepare = {}) {
    const auto by_dialog = Run(Way::dialog, path, prepare);
    const auto handed_over = Run(Way::handed_over, path, prepare);
    EXPECT_EQ(handed_over.first, by_dialog.first) << "right after the Open command";
    EXPECT_EQ(handed_over.second, by_dialog.second) << "one second later";
    return handed_over.first;
  }

  static std::string Value(const WindowState& state, const std::string& name) {
    for (const auto& [n, value] : state.values) {
      if (n == name) {
        return value;
      }
    }
    return "(no such value)";
  }

  std::function<void(MemoryRegistry&)> saved_mapping_;
};

TEST_F(OpenFileTest, GoodLogOnTheFreshWindow) {
  const WindowState state = ExpectBothWaysAlike(WriteLog("five.csv", 5));
  EXPECT_EQ(Value(state, "LogLoaded"), "true");
  EXPECT_EQ(Value(state, "error boxes"), "");
}

TEST_F(OpenFileTest, GoodLogWhileAnEarlierLogPlaysBeyondItsEnd) {
  const std::string shorter = WriteLog("five.csv", 5);
  const std::string longer = WriteLog("fifty.csv", 50);
  const WindowState state = ExpectBothWaysAlike(shorter, [&] {
    Open(longer);
    form().TrackBar2->UserNotify(30);
    form().TrackBar1->UserNotify(60);
    form().Button2->UserClick();
    Advance(300);
  });
  EXPECT_EQ(Value(state, "CurrentFrame"), "4");
}

TEST_F(OpenFileTest, MissingFile) {
  const std::string earlier = WriteLog("five.csv", 5);
  const WindowState state = ExpectBothWaysAlike((folder_ / "no such file.csv").string(), [&] {
    Open(earlier);
    form().Button2->UserClick();
  });
  EXPECT_EQ(Value(state, "error boxes"), "[File not found.]");
}

TEST_F(OpenFileTest, MissingFileOnTheFreshWindow) {
  const WindowState state = ExpectBothWaysAlike((folder_ / "absent.csv").string());
  EXPECT_EQ(Value(state, "error boxes"), "[File not found.]");
}

TEST_F(OpenFileTest, Folder) {
  const WindowState state = ExpectBothWaysAlike(folder_.string());
  EXPECT_EQ(Value(state, "LogLoaded"), "false");
  EXPECT_NE(Value(state, "error boxes"), "");
}

TEST_F(OpenFileTest, FileOfOneLine) {
  const std::string earlier = WriteLog("five.csv", 5);
  const WindowState state = ExpectBothWaysAlike(
      WriteFile("header.csv", "Time;Roll;Nick;Yaw;Gas\r\n"), [&] { Open(earlier); });
  EXPECT_EQ(Value(state, "LogLoaded"), "false");
  EXPECT_EQ(Value(state, "error boxes"), "");
}

TEST_F(OpenFileTest, LogWhileASavedMappingApplies) {
  saved_mapping_ = [](MemoryRegistry& registry) {
    const std::int32_t positions[] = {3, 2, 1, 0};
    const std::int32_t reversed[] = {1, 0, 1, 0};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      registry.set_dword(settings::kMappingKey, settings::kPosValues[c], positions[c]);
      registry.set_dword(settings::kMappingKey, settings::kRevValues[c], reversed[c]);
    }
  };
  const WindowState state = ExpectBothWaysAlike(WriteLog("five.csv", 5));
  EXPECT_EQ(Value(state, "ComboBox1"), "[Roll][Nick][Yaw][Gas] index 3 text Gas");
  EXPECT_EQ(Value(state, "CheckBox3"), "checked");
}

TEST_F(OpenFileTest, TheNextDialogStartsFromTheHandedOverName) {
  CreateWindow();
  const std::string log = WriteLog("five.csv", 5);
  ASSERT_TRUE(form().UserOpenFile(log));
  OpenCancelled();
  EXPECT_THAT(platform_.dialog().shown(), ElementsAre(log));
}

TEST_F(OpenFileTest, IgnoredWhileTheFileDialogIsOpen) {
  CreateWindow();
  const std::string dropped = WriteLog("dropped.csv", 5);
  const std::string chosen = WriteLog("chosen.csv", 7);
  bool taken = true;
  platform_.dialog().accept(chosen, [&] {
    EXPECT_FALSE(form().AcceptsFiles());
    taken = form().UserOpenFile(dropped);
  });
  form().Button1->UserClick();
  EXPECT_FALSE(taken);
  EXPECT_EQ(form().OpenDialog1->FileName(), chosen);
  EXPECT_EQ(LastFrame, 6);
  EXPECT_TRUE(form().AcceptsFiles());
}

TEST_F(OpenFileTest, IgnoredWhileAnErrorBoxIsOpen) {
  CreateWindow();
  const std::string dropped = WriteLog("dropped.csv", 5);
  bool taken = true;
  platform_.boxes().while_open = [&](const CapturedMessageBox::Box&) {
    taken = form().UserOpenFile(dropped);
  };
  ASSERT_TRUE(form().UserOpenFile((folder_ / "absent.csv").string()));
  EXPECT_THAT(Boxes(), ElementsAre("File not found."));
  EXPECT_FALSE(taken);
  EXPECT_FALSE(LogLoaded);
  EXPECT_EQ(form().OpenDialog1->FileName(), (folder_ / "absent.csv").string());
  EXPECT_THAT(form().ComboBox1->Items(), IsEmpty());
}

}  // namespace
}  // namespace davrinex::testing
