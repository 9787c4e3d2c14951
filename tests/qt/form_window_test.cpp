// The real window on real widgets: every control's place, caption, font,
// state and tab order as shown, and QTest input on the widgets reaching the
// control layer and its handlers.
#include "qt/form_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qt/window_font.h"
#include "qt_window_fixture.h"
#include "support/column_names.h"

namespace davrinex::qt {
namespace {

struct Shown {
  const char* name;
  const char* parent;  // nullptr: the window
  QRect bounds;
  QString caption;  // what the widget shows
  int pixel_size;
  bool bold;
  bool enabled;
  bool visible;
};

const std::vector<Shown> kShown = {
    {"Img1", nullptr, {220, 12, 637, 210}, {}, 11, false, true, false},
    {"Img2", nullptr, {220, 12, 637, 210}, {}, 11, false, true, true},
    {"Button1", nullptr, {16, 8, 65, 25}, "Open", 11, false, true, true},
    {"Button3", nullptr, {16, 72, 65, 25}, "Stop", 11, false, false, true},
    {"GroupBox1", nullptr, {16, 104, 185, 121}, QStringLiteral(u"Drążki"), 11, false, true, true},
    {"GroupBox2",
     nullptr,
     {88, 8, 113, 89},
     QStringLiteral(u"Czas/Szybkość"),
     11,
     false,
     true,
     true},
    {"TrackBar2", nullptr, {8, 232, 857, 33}, {}, 11, false, true, true},
    {"Button2", nullptr, {16, 40, 65, 25}, "Play", 11, false, false, true},
    {"Label2", "GroupBox1", {8, 20, 33, 13}, "ROLL", 11, true, true, true},
    {"Label1", "GroupBox1", {8, 44, 30, 13}, "NICK", 11, true, true, true},
    {"Label3", "GroupBox1", {8, 68, 29, 13}, "YAW", 11, true, true, true},
    {"Label4", "GroupBox1", {8, 92, 26, 13}, "GAS", 11, true, true, true},
    {"Label5", "GroupBox1", {144, 8, 34, 13}, "Revers", 11, false, true, true},
    {"ComboBox1", "GroupBox1", {48, 16, 97, 21}, "", 11, false, true, true},
    {"ComboBox2", "GroupBox1", {48, 40, 97, 21}, "", 11, false, true, true},
    {"ComboBox3", "GroupBox1", {48, 64, 97, 21}, "", 11, false, true, true},
    {"ComboBox4", "GroupBox1", {48, 88, 97, 21}, "", 11, false, true, true},
    {"CheckBox1", "GroupBox1", {156, 20, 15, 17}, "CheckBox1", 11, false, true, true},
    {"CheckBox2", "GroupBox1", {156, 43, 15, 17}, "CheckBox1", 11, false, true, true},
    {"CheckBox3", "GroupBox1", {156, 66, 15, 17}, "CheckBox1", 11, false, true, true},
    {"CheckBox4", "GroupBox1", {156, 90, 15, 17}, "CheckBox1", 11, false, true, true},
    {"Edit1", "GroupBox2", {5, 24, 45, 21}, "00:00,0", 11, false, true, true},
    {"TrackBar1", "GroupBox2", {2, 56, 106, 28}, {}, 11, false, true, true},
    {"Edit2", "GroupBox2", {61, 24, 45, 21}, "00:00,0", 11, false, true, true},
    {"StaticText1", "GroupBox2", {53, 24, 9, 24}, "/", 16, true, true, true},
};

QString shown_caption(QWidget* widget) {
  if (auto* button = dynamic_cast<QPushButton*>(widget)) {
    return button->text();
  }
  if (auto* check = dynamic_cast<QCheckBox*>(widget)) {
    return check->text();
  }
  if (auto* group = dynamic_cast<QGroupBox*>(widget)) {
    return group->title();
  }
  if (auto* label = dynamic_cast<QLabel*>(widget)) {
    return label->text();
  }
  if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
    return combo->currentText();
  }
  if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
    return edit->text();
  }
  return {};
}

class FormWindowTest : public QtWindowTest {
 protected:
  ui::TControl* control(const std::string& name) {
    for (const auto& component : form().Components()) {
      if (component->Name() == name) {
        return dynamic_cast<ui::TControl*>(component.get());
      }
    }
    ADD_FAILURE() << "no control " << name;
    return nullptr;
  }

  // The layout's name of the control whose widget holds `widget` (a
  // selector's field belongs to the selector).
  std::string name_of(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
      for (const auto& component : form().Components()) {
        auto* c = dynamic_cast<ui::TControl*>(component.get());
        if (c != nullptr && this->widget(c) == widget) {
          return c->Name();
        }
      }
    }
    return "(none)";
  }

  // Counts the runs of a handler while keeping the wired one running.
  static void Count(ui::TNotifyEvent& handler, int& runs) {
    handler = [wired = handler, &runs](ui::TObject* sender) {
      ++runs;
      if (wired) {
        wired(sender);
      }
    };
  }
};

TEST_F(FormWindowTest, TheWindowHasItsCaptionFixedClientAreaPlaceAndIcon) {
  ShowWindow();
  EXPECT_EQ(window().windowTitle(), "Davrinex V1.0");
  EXPECT_EQ(window().size(), QSize(871, 265));
  EXPECT_EQ(window().minimumSize(), QSize(871, 265));
  EXPECT_EQ(window().maximumSize(), QSize(871, 265));
  EXPECT_EQ(window().pos(), QPoint(225, 321));
  EXPECT_FALSE(window().windowIcon().isNull());
  EXPECT_EQ(window().palette().color(QPalette::Window), window().palette().color(QPalette::Button));
}

TEST_F(FormWindowTest, EveryControlShowsItsPlaceCaptionFontAndState) {
  ShowWindow();
  const QString family = window_font_family();
  if (QFile::exists(QString::fromLatin1(kWineSansSerifFile))) {
    EXPECT_EQ(family, "MS Sans Serif");
    EXPECT_EQ(QFontInfo(widget(form().Button1)->font()).family(), "MS Sans Serif");
  }
  for (const Shown& expected : kShown) {
    SCOPED_TRACE(expected.name);
    ui::TControl* c = control(expected.name);
    ASSERT_NE(c, nullptr);
    QWidget* w = widget(c);
    ASSERT_NE(w, nullptr);
    QWidget* parent = expected.parent != nullptr ? widget(control(expected.parent)) : &window();
    EXPECT_EQ(w->parentWidget(), parent);
    EXPECT_EQ(w->geometry(), expected.bounds);
    EXPECT_EQ(shown_caption(w), expected.caption);
    EXPECT_EQ(w->font().pixelSize(), expected.pixel_size);
    EXPECT_EQ(w->font().bold(), expected.bold);
    // The bitmaps of the loaded font come in one size; other heights come
    // from the sans-serif stand-in.
    const int loaded_height = window_font_character_height();
    const bool loaded_fits =
        !family.isEmpty() && (loaded_height == 0 || loaded_height == expected.pixel_size);
    EXPECT_EQ(w->font().family(), loaded_fits ? family : QString("Sans Serif"));
    EXPECT_EQ(w->isEnabled(), expected.enabled);
    EXPECT_EQ(w->isVisible(), expected.visible);
  }
  // Play's caption is black, and greyed while the button is disabled.
  const QPalette play = widget(form().Button2)->palette();
  EXPECT_EQ(play.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
  EXPECT_NE(play.color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black));
}

TEST_F(FormWindowTest, SlidersAndSelectorsAreSetUpAsTheLayoutSays) {
  ShowWindow();
  auto* position = widget_as<QSlider>(form().TrackBar2);
  auto* speed = widget_as<QSlider>(form().TrackBar1);
  ASSERT_NE(position, nullptr);
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(position->orientation(), Qt::Horizontal);
  EXPECT_EQ(position->maximum(), 1000);
  EXPECT_EQ(speed->maximum(), 220);
  EXPECT_EQ(speed->value(), 110);
  for (QSlider* slider : {position, speed}) {
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(slider->tickInterval(), 10);
    EXPECT_EQ(slider->singleStep(), 1);
    EXPECT_EQ(slider->pageStep(), 1);
  }
  auto* selector = widget_as<QComboBox>(form().ComboBox3);
  ASSERT_NE(selector, nullptr);
  EXPECT_TRUE(selector->isEditable());
  EXPECT_EQ(selector->insertPolicy(), QComboBox::NoInsert);
  EXPECT_EQ(selector->maxVisibleItems(), 8);
  EXPECT_EQ(selector->count(), 0);
  EXPECT_EQ(selector->currentIndex(), -1);
}

TEST_F(FormWindowTest, FocusStartsOnOpenAndTabFollowsTheLayoutSkippingDisabledControls) {
  ShowWindow();
  EXPECT_EQ(name_of(QApplication::focusWidget()), "Button1");

  const auto tab_round = [&] {
    std::vector<std::string> visited;
    widget(form().Button1)->setFocus(Qt::TabFocusReason);
    do {
      visited.push_back(name_of(QApplication::focusWidget()));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } while (name_of(QApplication::focusWidget()) != "Button1" && visited.size() < 30);
    return visited;
  };
  const std::vector<std::string> at_start = {
      "Button1",   "ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "CheckBox1", "CheckBox2",
      "CheckBox3", "CheckBox4", "Edit1",     "TrackBar1", "Edit2",     "TrackBar2"};
  EXPECT_EQ(tab_round(), at_start);

  form().Button2->SetEnabled(true);
  form().Button3->SetEnabled(true);
  const std::vector<std::string> all = {"Button1",   "Button3",   "ComboBox1", "ComboBox2",
                                        "ComboBox3", "ComboBox4", "CheckBox1", "CheckBox2",
                                        "CheckBox3", "CheckBox4", "Edit1",     "TrackBar1",
                                        "Edit2",     "TrackBar2", "Button2"};
  EXPECT_EQ(tab_round(), all);
}

TEST_F(FormWindowTest, ClickSpaceAndEnterOnAButtonRunItsHandler) {
  ShowWindow();
  form().Timer1->SetEnabled(false);
  form().Button2->SetEnabled(true);
  auto* play = widget_as<QPushButton>(form().Button2);
  ASSERT_TRUE(play->isEnabled());

  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_TRUE(form().Timer1->Enabled());
  EXPECT_EQ(play->text(), "Pause");

  play->setFocus();
  QTest::keyClick(play, Qt::Key_Space);
  EXPECT_FALSE(form().Timer1->Enabled());
  EXPECT_EQ(play->text(), "Play");

  QTest::keyClick(play, Qt::Key_Return);
  EXPECT_TRUE(form().Timer1->Enabled());
  EXPECT_EQ(play->text(), "Pause");
}

TEST_F(FormWindowTest, ADisabledButtonTakesNoClick) {
  ShowWindow();
  int runs = 0;
  Count(form().Button3->OnClick, runs);
  QTest::mouseClick(widget(form().Button3), Qt::LeftButton);
  EXPECT_EQ(runs, 0);
}

TEST_F(FormWindowTest, EveryStepOfADragAndItsReleaseRunTheChangeHandler) {
  ShowWindow();
  form().Timer1->SetEnabled(false);
  int runs = 0;
  Count(form().TrackBar1->OnChange, runs);
  auto* speed = widget_as<QSlider>(form().TrackBar1);
  const QPoint start = thumb_centre(speed);

  QTest::mousePress(speed, Qt::LeftButton, {}, start);
  EXPECT_EQ(runs, 0);
  QTest::mouseMove(speed, start + QPoint(10, 0));
  const int first_step = form().TrackBar1->Position();
  EXPECT_GT(first_step, 110);
  EXPECT_EQ(runs, 1);
  QTest::mouseMove(speed, start + QPoint(20, 0));
  const int second_step = form().TrackBar1->Position();
  EXPECT_GT(second_step, first_step);
  EXPECT_EQ(runs, 2);
  QTest::mouseRelease(speed, Qt::LeftButton, {}, start + QPoint(20, 0));
  EXPECT_EQ(runs, 3);  // the release, at an unchanged position
  EXPECT_EQ(form().TrackBar1->Position(), second_step);
  EXPECT_EQ(speed->value(), second_step);
  // The speed slider's handler set the frame period.
  EXPECT_EQ(form().Timer1->Interval(), static_cast<std::uint32_t>(second_step));
}

TEST_F(FormWindowTest, KeysAndTrackClicksStepByOneAndAlwaysRunTheChangeHandler) {
  ShowWindow();
  form().Timer1->SetEnabled(false);
  int runs = 0;
  Count(form().TrackBar1->OnChange, runs);
  auto* speed = widget_as<QSlider>(form().TrackBar1);
  speed->setFocus();

  QTest::keyClick(speed, Qt::Key_Left);
  EXPECT_EQ(form().TrackBar1->Position(), 109);
  EXPECT_EQ(runs, 1);
  QTest::keyClick(speed, Qt::Key_PageUp);
  EXPECT_EQ(form().TrackBar1->Position(), 110);
  EXPECT_EQ(runs, 2);
  QTest::keyClick(speed, Qt::Key_Home);
  EXPECT_EQ(form().TrackBar1->Position(), 0);
  EXPECT_EQ(runs, 3);
  QTest::keyClick(speed, Qt::Key_Left);  // already at the minimum
  EXPECT_EQ(form().TrackBar1->Position(), 0);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(form().Timer1->Interval(), 0u);

  // A click on the track beside the thumb moves by one.
  const QPoint thumb = thumb_centre(speed);
  QTest::mouseClick(speed, Qt::LeftButton, {}, thumb + QPoint(30, 0));
  EXPECT_EQ(form().TrackBar1->Position(), 1);
  EXPECT_EQ(runs, 5);
}

TEST_F(FormWindowTest, ProgramChangesReachTheWidgetsWithoutFeedingBack) {
  ShowWindow();
  form().Timer1->SetEnabled(false);
  int slider_runs = 0;
  int selector_runs = 0;
  Count(form().TrackBar2->OnChange, slider_runs);
  Count(form().ComboBox1->OnChange, selector_runs);

  form().TrackBar2->SetMax(50);
  form().TrackBar2->SetPosition(40);
  EXPECT_EQ(slider_runs, 1);  // the layer's own rule: the position changed once
  EXPECT_EQ(widget_as<QSlider>(form().TrackBar2)->maximum(), 50);
  EXPECT_EQ(widget_as<QSlider>(form().TrackBar2)->value(), 40);

  form().ComboBox1->AddItem("Roll");
  form().ComboBox1->AddItem("Gaz \xBF");
  form().ComboBox1->SetItemIndex(1);
  auto* selector = widget_as<QComboBox>(form().ComboBox1);
  EXPECT_EQ(selector->count(), 2);
  EXPECT_EQ(selector->currentText(), QStringLiteral(u"Gaz ż"));
  form().ComboBox1->ClearItems();
  EXPECT_EQ(selector->count(), 0);
  EXPECT_EQ(selector->lineEdit()->text(), QStringLiteral(u"Gaz ż"));  // the field keeps it
  EXPECT_EQ(selector_runs, 0);

  form().Edit2->SetText("01:02,5");
  EXPECT_EQ(widget_as<QLineEdit>(form().Edit2)->text(), "01:02,5");
  form().Img1->SetVisible(true);
  EXPECT_TRUE(widget(form().Img1)->isVisible());
}

// Each name added goes into the widget's list once: filling a selector with
// many names inserts each row once instead of building the whole list anew.
TEST_F(FormWindowTest, AddingNamesInsertsEachRowOnce) {
  ShowWindow();
  auto* selector = widget_as<QComboBox>(form().ComboBox4);
  int inserted = 0;
  int removed = 0;
  QObject::connect(selector->model(), &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
  QObject::connect(selector->model(), &QAbstractItemModel::rowsRemoved,
                   [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
  constexpr int kNames = 500;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kNames; ++i) {
      // Built by appending: g++ 12 at -O3 warns (-Wrestrict) on a literal
      // plus a std::string.
      std::string name = "c";
      name += std::to_string(i);
      form().ComboBox4->AddItem(std::move(name));
    }
    EXPECT_EQ(inserted, kNames);
    EXPECT_EQ(removed, 0);
    ASSERT_EQ(selector->count(), kNames);
    EXPECT_EQ(selector->itemText(kNames - 1), QString("c%1").arg(kNames - 1));
    form().ComboBox4->ClearItems();
    EXPECT_EQ(selector->count(), 0);
    EXPECT_EQ(removed, kNames);
    inserted = 0;
    removed = 0;
  }
  // The same names again after a clearing are shown anew.
  form().ComboBox4->AddItem("a");
  form().ComboBox4->ClearItems();
  form().ComboBox4->AddItem("b");
  ASSERT_EQ(selector->count(), 1);
  EXPECT_EQ(selector->itemText(0), "b");
}

TEST_F(FormWindowTest, PickingAnEntryByKeyOrMouseRunsTheChangeHandler) {
  ShowWindow();
  int runs = 0;
  Count(form().ComboBox2->OnChange, runs);
  for (const char* name : {"Time", "Roll", "Nick"}) {
    form().ComboBox2->AddItem(name);
  }
  auto* selector = widget_as<QComboBox>(form().ComboBox2);
  selector->setFocus();

  QTest::keyClick(selector, Qt::Key_Down);
  EXPECT_EQ(form().ComboBox2->ItemIndex(), 0);
  EXPECT_EQ(form().ComboBox2->Text(), "Time");
  EXPECT_EQ(runs, 1);
  QTest::keyClick(selector, Qt::Key_Down);
  EXPECT_EQ(form().ComboBox2->ItemIndex(), 1);
  EXPECT_EQ(selector->lineEdit()->text(), "Roll");
  EXPECT_EQ(runs, 2);

  selector->showPopup();
  QAbstractItemView* list = selector->view();
  ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
  const QRect entry = list->visualRect(list->model()->index(2, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
  ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }));
  EXPECT_EQ(form().ComboBox2->ItemIndex(), 2);
  EXPECT_EQ(form().ComboBox2->Text(), "Nick");
  EXPECT_EQ(runs, 3);
}

TEST_F(FormWindowTest, TypingDeletingAndPastingInASelectorRunTheChangeHandler) {
  ShowWindow();
  int runs = 0;
  Count(form().ComboBox4->OnChange, runs);
  form().ComboBox4->AddItem("Gas");
  form().ComboBox4->AddItem("Gaz \xBF");
  auto* selector = widget_as<QComboBox>(form().ComboBox4);
  QLineEdit* field = selector->lineEdit();
  field->setFocus();

  QTest::keyClicks(field, "Ga");
  EXPECT_EQ(runs, 2);  // one change per typed character
  EXPECT_EQ(form().ComboBox4->Text(), "Ga");
  EXPECT_EQ(form().ComboBox4->ItemIndex(), -1);
  QTest::keyClick(field, 's');
  EXPECT_EQ(form().ComboBox4->ItemIndex(), 0);  // the exact text of an entry
  EXPECT_EQ(runs, 3);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(form().ComboBox4->Text(), "Ga");
  EXPECT_EQ(form().ComboBox4->ItemIndex(), -1);
  EXPECT_EQ(runs, 4);

  // Letters of the code page arrive as its bytes.
  field->selectAll();
  QTest::keyClicks(field, "Gaz ");
  QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral(u"ż"), Qt::NoModifier);
  EXPECT_EQ(form().ComboBox4->Text(), "Gaz \xBF");
  EXPECT_EQ(form().ComboBox4->ItemIndex(), 1);

  // A text that differs from an entry only in case selects nothing, not
  // even when the field loses the focus.
  field->selectAll();
  QTest::keyClicks(field, "gas");
  widget(form().Button1)->setFocus();
  EXPECT_EQ(form().ComboBox4->ItemIndex(), -1);
  EXPECT_EQ(field->text(), "gas");

  QGuiApplication::clipboard()->setText("Gas");
  field->setFocus();
  field->selectAll();
  const int before_paste = runs;
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form().ComboBox4->Text(), "Gas");
  EXPECT_EQ(form().ComboBox4->ItemIndex(), 0);
  EXPECT_EQ(runs, before_paste + 1);
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(form().ComboBox4->Text(), "");
  EXPECT_EQ(form().ComboBox4->ItemIndex(), -1);
  EXPECT_EQ(runs, before_paste + 2);
}

// The re-show after each typed change keeps the text, the caret and the
// selection where the user left them, also when the typing selects an
// entry or leaves none selected.
TEST_F(FormWindowTest, TypingInASelectorKeepsTheCaretAndTheSelection) {
  ShowWindow();
  form().ComboBox1->AddItem("Roll");
  form().ComboBox1->AddItem("Rxoll");
  auto* selector = widget_as<QComboBox>(form().ComboBox1);
  QLineEdit* field = selector->lineEdit();
  field->setFocus();
  const struct {
    int position;
    const char* typed;
    const char* text;  // after typing
    int item_index;
  } cases[] = {
      {0, "x", "xRoll", -1},   {0, "xy", "xyRoll", -1}, {2, "x", "Roxll", -1},
      {2, "xy", "Roxyll", -1}, {1, "x", "Rxoll", 1},  // the text of the second entry
      {4, "x", "Rollx", -1},   {4, "xy", "Rollxy", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.position));
    form().ComboBox1->SetItemIndex(-1);
    form().ComboBox1->SetItemIndex(0);
    ASSERT_EQ(field->text(), "Roll");
    field->setCursorPosition(c.position);
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(form().ComboBox1->Text(), c.text);
    EXPECT_EQ(form().ComboBox1->ItemIndex(), c.item_index);
    EXPECT_EQ(field->cursorPosition(), c.position + static_cast<int>(std::strlen(c.typed)));
  }

  // A re-show by program code (an entry added) keeps a selection made
  // backwards as it is: Shift+Left then grows it further.
  form().ComboBox1->SetItemIndex(0);
  field->setCursorPosition(2);
  QTest::keyClicks(field, "x");
  QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
  form().ComboBox1->AddItem("Yaw");
  EXPECT_EQ(field->text(), "Roxll");
  EXPECT_EQ(field->selectedText(), "ox");
  EXPECT_EQ(field->cursorPosition(), 1);
  QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(field->selectedText(), "Rox");
}

// Column names show as Windows-1250, or as UTF-8 when every name is valid
// UTF-8 with letters beyond ASCII; the control keeps the bytes it was given.
TEST_F(FormWindowTest, ColumnNamesShowInTheirEncoding) {
  ShowWindow();
  auto* selector = widget_as<QComboBox>(form().ComboBox2);
  for (const auto& c : davrinex::testing::column_names_cases()) {
    SCOPED_TRACE(c.name);
    form().ComboBox2->ClearItems();
    for (const std::string& name : c.names) {
      form().ComboBox2->AddItem(name);
    }
    ASSERT_EQ(selector->count(), static_cast<int>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(selector->itemText(static_cast<int>(i)), QString::fromStdString(c.shown_utf8[i]));
    }
    form().ComboBox2->SetItemIndex(1);
    EXPECT_EQ(selector->lineEdit()->text(), QString::fromStdString(c.shown_utf8[1]));
    EXPECT_EQ(form().ComboBox2->Items(), c.names);

    // The name typed again as it shows selects that entry.
    QLineEdit* field = selector->lineEdit();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown,
                        QString::fromStdString(c.shown_utf8[0]), Qt::NoModifier);
    EXPECT_EQ(form().ComboBox2->Text(), c.names[0]);
    EXPECT_EQ(form().ComboBox2->ItemIndex(), 0);
  }
}

TEST_F(FormWindowTest, AClickOnAReverseBoxTogglesItAndRunsItsHandler) {
  ShowWindow();
  int runs = 0;
  Count(form().CheckBox3->OnClick, runs);
  auto* box = widget_as<QCheckBox>(form().CheckBox3);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, 8));
  EXPECT_TRUE(form().CheckBox3->Checked());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(runs, 1);
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(form().CheckBox3->Checked());
  EXPECT_EQ(runs, 2);
  form().CheckBox3->SetChecked(true);  // program code: the box's own rule runs it too
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(runs, 3);
}

TEST_F(FormWindowTest, AnErrorInAHandlerShowsTheDefaultErrorBox) {
  ShowWindow();
  form().Timer1->SetEnabled(false);
  form().Button2->SetEnabled(true);
  form().Button2->OnClick = [](ui::TObject*) { throw std::runtime_error("File not found"); };
  QTest::mouseClick(widget(form().Button2), Qt::LeftButton);
  ASSERT_EQ(box().shown().size(), 1u);
  EXPECT_EQ(box().shown()[0].text, "File not found.");
  EXPECT_EQ(box().shown()[0].title, "Davrinex");
  EXPECT_EQ(box().shown()[0].icon, ui::MessageIcon::stop);

  // In the middle of a drag, the box comes after the capture is cancelled.
  form().TrackBar1->OnChange = [](ui::TObject*) {
    throw std::runtime_error("Failed to set data for 'yaw_rev'");
  };
  auto* speed = widget_as<QSlider>(form().TrackBar1);
  const QPoint start = thumb_centre(speed);
  QTest::mousePress(speed, Qt::LeftButton, {}, start);
  QTest::mouseMove(speed, start + QPoint(10, 0));
  QTest::mouseRelease(speed, Qt::LeftButton, {}, start + QPoint(10, 0));
  ASSERT_GE(box().shown().size(), 2u);
  EXPECT_EQ(box().shown()[1].text, "Failed to set data for 'yaw_rev'");
  EXPECT_EQ(box().shown()[1].captures_cancelled, 2);  // one before each box
}

TEST_F(FormWindowTest, TheViewIsEmptyUntilTheFirstTickDrawsBothKnobsCentred) {
  ShowWindow();
  QWidget* view = widget(form().Img2);
  if (form().Img2->Picture() == nullptr) {
    const QImage empty = view->grab().toImage();
    EXPECT_EQ(empty.pixelColor(101, 93), window().palette().color(QPalette::Window));
  }
  ASSERT_TRUE(WaitUntil([&] { return form().Img2->Picture() != nullptr; }));
  EXPECT_FALSE(form().Timer1->Enabled());
  const QImage shown = window().grab().toImage();
  EXPECT_EQ(shown.pixelColor(220 + 121, 12 + 105), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(220 + 522, 12 + 105), QColor(Qt::black));
  // Picture pixel (0, 0) lies at the view's corner.
  const Rgb corner = form().Img2->Picture()->pixel(0, 0);
  EXPECT_EQ(shown.pixelColor(220, 12), QColor(corner.r, corner.g, corner.b));
}

}  // namespace
}  // namespace davrinex::qt
