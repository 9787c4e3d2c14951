// The window as created: every control's place, caption, focus order and
// start state, the wiring, and the first tick after start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "presentation/stick_view.h"

namespace davrinex::testing {
namespace {

struct LayoutRow {
  std::string name;
  std::string parent;  // empty: the window
  int left, top, width, height;
  std::string caption;
  int tab_order;  // -1: takes no focus
  bool enabled;
  bool visible;
};

const std::vector<LayoutRow> kLayout = {
    {"Img1", "", 220, 12, 637, 210, "", -1, true, false},
    {"Img2", "", 220, 12, 637, 210, "", -1, true, true},
    {"Button1", "", 16, 8, 65, 25, "Open", 0, true, true},
    {"Button3", "", 16, 72, 65, 25, "Stop", 1, false, true},
    {"GroupBox1", "", 16, 104, 185, 121, "Dr\xB9\xBFki", 2, true, true},
    {"GroupBox2", "", 88, 8, 113, 89, "Czas/Szybko\x9C\xE6", 3, true, true},
    {"TrackBar2", "", 8, 232, 857, 33, "", 4, true, true},
    {"Button2", "", 16, 40, 65, 25, "Play", 5, false, true},
    {"Label2", "GroupBox1", 8, 20, 33, 13, "ROLL", -1, true, true},
    {"Label1", "GroupBox1", 8, 44, 30, 13, "NICK", -1, true, true},
    {"Label3", "GroupBox1", 8, 68, 29, 13, "YAW", -1, true, true},
    {"Label4", "GroupBox1", 8, 92, 26, 13, "GAS", -1, true, true},
    {"Label5", "GroupBox1", 144, 8, 34, 13, "Revers", -1, true, true},
    {"ComboBox1", "GroupBox1", 48, 16, 97, 21, "", 0, true, true},
    {"ComboBox2", "GroupBox1", 48, 40, 97, 21, "", 1, true, true},
    {"ComboBox3", "GroupBox1", 48, 64, 97, 21, "", 2, true, true},
    {"ComboBox4", "GroupBox1", 48, 88, 97, 21, "", 3, true, true},
    {"CheckBox1", "GroupBox1", 156, 20, 15, 17, "CheckBox1", 4, true, true},
    {"CheckBox2", "GroupBox1", 156, 43, 15, 17, "CheckBox1", 5, true, true},
    {"CheckBox3", "GroupBox1", 156, 66, 15, 17, "CheckBox1", 6, true, true},
    {"CheckBox4", "GroupBox1", 156, 90, 15, 17, "CheckBox1", 7, true, true},
    {"Edit1", "GroupBox2", 5, 24, 45, 21, "", 0, true, true},
    {"TrackBar1", "GroupBox2", 2, 56, 106, 28, "", 1, true, true},
    {"Edit2", "GroupBox2", 61, 24, 45, 21, "", 2, true, true},
    {"StaticText1", "GroupBox2", 53, 24, 9, 24, "/", 3, true, true},
};

class LayoutTest : public WindowTest {
 protected:
  LayoutTest() { CreateWindow(); }

  ui::TControl* Control(const std::string& name) {
    for (const auto& component : form().Components()) {
      if (component->Name() == name) {
        return dynamic_cast<ui::TControl*>(component.get());
      }
    }
    return nullptr;
  }
};

TEST_F(LayoutTest, EveryControlSitsWhereTheLayoutPutsIt) {
  for (const LayoutRow& row : kLayout) {
    SCOPED_TRACE(row.name);
    ui::TControl* control = Control(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Parent(), row.parent.empty() ? nullptr : Control(row.parent));
    EXPECT_EQ(control->Left(), row.left);
    EXPECT_EQ(control->Top(), row.top);
    EXPECT_EQ(control->Width(), row.width);
    EXPECT_EQ(control->Height(), row.height);
    EXPECT_EQ(control->Caption(), row.caption);
    EXPECT_EQ(control->Enabled(), row.enabled);
    EXPECT_EQ(control->Visible(), row.visible);
    if (row.tab_order >= 0) {
      EXPECT_EQ(control->TabOrder(), row.tab_order);
    }
    // Group boxes, labels, images and the static text take no focus.
    const bool focusable =
        row.tab_order >= 0 && row.name.rfind("GroupBox", 0) != 0 && row.name != "StaticText1";
    EXPECT_EQ(control->TabStop(), focusable);
  }
}

TEST_F(LayoutTest, ComponentsAreCreatedInTheStackingOrderOfTheLayout) {
  std::vector<std::string> names;
  for (const auto& component : form().Components()) {
    names.push_back(component->Name());
  }
  const std::vector<std::string> expected = {
      "Img1",      "Img2",        "Button1",   "Button3",   "GroupBox1", "GroupBox2",  "TrackBar2",
      "Button2",   "OpenDialog1", "Timer1",    "Label2",    "Label1",    "Label3",     "Label4",
      "Label5",    "ComboBox1",   "ComboBox2", "ComboBox3", "ComboBox4", "CheckBox1",  "CheckBox2",
      "CheckBox3", "CheckBox4",   "Edit1",     "TrackBar1", "Edit2",     "StaticText1"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(names.size(), 27u);
}

TEST_F(LayoutTest, WindowFontsAndDialog) {
  EXPECT_EQ(form().Caption(), "Davrinex V1.0");
  EXPECT_EQ(form().ClientWidth(), 871);
  EXPECT_EQ(form().ClientHeight(), 265);
  EXPECT_EQ(form().Left(), 225);
  EXPECT_EQ(form().Top(), 321);
  EXPECT_EQ(Form1, &form());

  const ui::TFont regular;
  for (ui::TLabel* label : {form().Label1, form().Label2, form().Label3, form().Label4}) {
    ui::TFont bold = regular;
    bold.Bold = true;
    EXPECT_EQ(label->Font(), bold) << label->Name();
  }
  EXPECT_EQ(form().Label5->Font(), regular);
  ui::TFont slash = regular;
  slash.Height = 16;
  slash.Bold = true;
  EXPECT_EQ(form().StaticText1->Font(), slash);
  ui::TFont black = regular;
  black.Colour = ui::FontColour::black;
  EXPECT_EQ(form().Button2->Font(), black);
  EXPECT_EQ(form().Button1->Font(), regular);
  EXPECT_EQ(form().OpenDialog1->Filter(), "CSV files|*csv");
}

// Open lists the names ending in csv: the layout's one filter entry
// reaches the dialog.
TEST_F(LayoutTest, TheOpenDialogListsTheNamesEndingInCsv) {
  OpenCancelled();
  ASSERT_EQ(platform_.dialog().filters().size(), 1u);
  EXPECT_EQ(platform_.dialog().filters()[0], (std::vector<ui::FileFilter>{{"CSV files", "*csv"}}));
}

TEST_F(LayoutTest, StartState) {
  TForm1& f = form();
  EXPECT_EQ(f.Edit1->Text(), "00:00,0");
  EXPECT_EQ(f.Edit2->Text(), "00:00,0");
  EXPECT_EQ(f.TrackBar1->Min(), 0);
  EXPECT_EQ(f.TrackBar1->Max(), 220);
  EXPECT_EQ(f.TrackBar1->Position(), 110);
  EXPECT_EQ(f.TrackBar1->ThumbLength(), 15);
  EXPECT_EQ(f.TrackBar1->Frequency(), 10);
  EXPECT_EQ(f.TrackBar2->Min(), 0);
  EXPECT_EQ(f.TrackBar2->Max(), 1000);
  EXPECT_EQ(f.TrackBar2->Position(), 0);
  EXPECT_EQ(f.TrackBar2->ThumbLength(), 18);
  EXPECT_EQ(f.TrackBar2->Frequency(), 10);
  // The slider stands at 110 while the period is 100: no handler ran.
  EXPECT_TRUE(f.Timer1->Enabled());
  EXPECT_EQ(f.Timer1->Interval(), 100u);
  EXPECT_TRUE(f.Timer1->Running());
  for (ui::TComboBox* selector : {f.ComboBox1, f.ComboBox2, f.ComboBox3, f.ComboBox4}) {
    EXPECT_TRUE(selector->Items().empty());
    EXPECT_EQ(selector->ItemIndex(), -1);
    EXPECT_EQ(selector->Text(), "");
  }
  for (ui::TCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4}) {
    EXPECT_FALSE(box->Checked());
  }
  ASSERT_NE(f.Img1->Picture(), nullptr);
  EXPECT_EQ(f.Img1->Picture()->width(), 640);
  EXPECT_EQ(f.Img1->Picture()->height(), 222);
  EXPECT_EQ(f.Img2->Picture(), nullptr);
  EXPECT_EQ(CurrentFrame, 0);
  EXPECT_EQ(LastFrame, 0);
  EXPECT_FALSE(LogLoaded);
  EXPECT_EQ(StickValues, (StickPositions{0, 0, 0, 0}));
}

TEST_F(LayoutTest, EveryEventIsWired) {
  TForm1& f = form();
  EXPECT_TRUE(f.Button1->OnClick);
  EXPECT_TRUE(f.Button2->OnClick);
  EXPECT_TRUE(f.Button3->OnClick);
  EXPECT_TRUE(f.TrackBar1->OnChange);
  EXPECT_TRUE(f.TrackBar2->OnChange);
  for (ui::TComboBox* selector : {f.ComboBox1, f.ComboBox2, f.ComboBox3, f.ComboBox4}) {
    EXPECT_TRUE(selector->OnChange);
  }
  for (ui::TCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4}) {
    EXPECT_TRUE(box->OnClick);
  }

  // Each event reaches its own handler: every one leaves its own trace.
  OpenCancelled();  // Open: the dialog runs
  EXPECT_EQ(platform_.dialog().shown().size(), 1u);
  ASSERT_TRUE(Boxes().empty());
  f.TrackBar1->UserNotify(50);  // the speed: the timer's interval
  EXPECT_EQ(f.Timer1->Interval(), 50u);
  EXPECT_EQ(CurrentFrame, 0);
  Open(WriteLog("twenty.csv", 20));
  ASSERT_TRUE(LogLoaded);
  f.TrackBar2->UserNotify(5);  // the position: the record shown
  EXPECT_EQ(CurrentFrame, 5);
  EXPECT_EQ(f.Timer1->Interval(), 100u);
  f.Button2->UserClick();  // Play
  EXPECT_EQ(f.Button2->Caption(), "Pause");
  EXPECT_TRUE(f.Timer1->Running());
  Tick();  // the timer's tick: the next record
  EXPECT_EQ(CurrentFrame, 6);
  f.Button3->UserClick();  // Stop
  EXPECT_EQ(CurrentFrame, 0);
  EXPECT_EQ(f.Button2->Caption(), "Play");
  EXPECT_FALSE(f.Timer1->Enabled());
  // Selectors and boxes: RegUpdate saves all eight values.
  std::size_t writes = registry_.writes.size();
  for (ui::TComboBox* selector : {f.ComboBox1, f.ComboBox2, f.ComboBox3, f.ComboBox4}) {
    selector->UserSelect(2);
    EXPECT_EQ(registry_.writes.size(), writes + 8) << selector->Name();
    writes = registry_.writes.size();
  }
  for (ui::TCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4}) {
    box->UserClick();
    EXPECT_EQ(registry_.writes.size(), writes + 8) << box->Name();
    writes = registry_.writes.size();
  }
}

TEST_F(LayoutTest, FirstTickFindsNoLogStopsAndDrawsCentredKnobs) {
  // The layout's texts use a comma whatever the regional settings; the
  // first tick writes the time of record 0 with the user's separator.
  DecimalSeparator = '.';
  Advance(99);
  EXPECT_EQ(form().Img2->Picture(), nullptr);
  Advance(1);
  EXPECT_FALSE(form().Timer1->Enabled());
  EXPECT_FALSE(form().Timer1->Running());
  EXPECT_EQ(form().Button2->Caption(), "Play");
  EXPECT_EQ(form().Edit1->Text(), "00:00.0");
  EXPECT_EQ(form().Edit2->Text(), "00:00,0");
  EXPECT_EQ(CurrentFrame, 0);
  EXPECT_EQ(StickValues, (StickPositions{0, 0, 0, 0}));
  const Bitmap* frame = form().Img2->Picture();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->pixel(121, 105), kKnobBlack);
  EXPECT_EQ(frame->pixel(522, 105), kKnobBlack);
  // The outer ring's grey lies within the 12-pixel radius.
  EXPECT_EQ(frame->pixel(121 - 9, 105), kKnobGray);
  // The background itself keeps no knob.
  EXPECT_NE(*frame, *form().Img1->Picture());
  EXPECT_TRUE(Boxes().empty());
  // Nothing ticks after the stop.
  Advance(1000);
  EXPECT_EQ(form().Img2->Picture(), frame);
}

TEST_F(WindowTest, DestroyingTheWindowClearsForm1) {
  CreateWindow();
  EXPECT_EQ(Form1, &form());
  window_.reset();
  EXPECT_EQ(Form1, nullptr);
}

TEST_F(WindowTest, RefusedTimerEndsTheCreationOfTheWindow) {
  platform_.refuse_timer_starts(1);
  EXPECT_THROW(CreateWindow(), ui::EOutOfResources);
  EXPECT_EQ(Form1, nullptr);
}

}  // namespace
}  // namespace davrinex::testing
