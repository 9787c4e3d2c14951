#include "ui/controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace davrinex::ui {
namespace {

using davrinex::testing::CountingView;
using davrinex::testing::FakePlatform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A window on the fake platform, titled as the program titles it.
class ControlsTest : public ::testing::Test {
 protected:
  ControlsTest() { application.SetTitle("Davrinex"); }

  // The texts of the error boxes shown so far.
  std::vector<std::string> Boxes() { return platform.boxes().texts(); }

  FakePlatform platform;
  TApplication application{platform};
  TForm form{application};
};

// --- The default error box --------------------------------------------------

TEST_F(ControlsTest, AnErrorInAnEventShowsTheBoxAfterCancellingTheCapture) {
  auto* button = form.Create<TButton>("Button1");
  button->OnClick = [](TObject*) { throw std::runtime_error("File not found"); };

  button->UserClick();

  ASSERT_EQ(platform.boxes().shown().size(), 1u);
  const auto& box = platform.boxes().shown()[0];
  EXPECT_EQ(box.text, "File not found.");
  EXPECT_EQ(box.title, "Davrinex");
  EXPECT_EQ(box.icon, MessageIcon::stop);
  EXPECT_EQ(box.captures_cancelled, 1);
}

TEST_F(ControlsTest, StateReachedBeforeAnErrorStays) {
  auto* button = form.Create<TButton>("Button1");
  auto* edit = form.Create<TEdit>("Edit1");
  button->OnClick = [&](TObject*) {
    edit->SetText("before");
    button->SetCaption("Pause");
    throw std::runtime_error("Failed to set data for 'roll_pos'");
  };

  button->UserClick();

  EXPECT_EQ(edit->Text(), "before");
  EXPECT_EQ(button->Caption(), "Pause");
  EXPECT_THAT(Boxes(), ElementsAre("Failed to set data for 'roll_pos'"));
}

TEST_F(ControlsTest, AnEmptyMessageShowsAnEmptyBox) {
  application.RunEvent([] { throw std::runtime_error(""); });
  ASSERT_EQ(platform.boxes().shown().size(), 1u);
  EXPECT_EQ(platform.boxes().shown()[0].text, "");
  EXPECT_EQ(platform.boxes().shown()[0].title, "Davrinex");
}

TEST_F(ControlsTest, AnErrorOfNoKnownKindIsShownToo) {
  application.RunEvent([] { throw 42; });
  EXPECT_EQ(platform.boxes().shown().size(), 1u);
}

TEST_F(ControlsTest, AnEventWithoutErrorShowsNothing) {
  bool ran = false;
  application.RunEvent([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(platform.boxes().captures_cancelled(), 0);
}

// --- Common control state ---------------------------------------------------

TEST_F(ControlsTest, EverySetterThatChangesStateTellsTheView) {
  auto* label = form.Create<TLabel>("Label1");
  auto* group = form.Create<TGroupBox>("GroupBox1");
  CountingView view;
  label->SetView(&view);

  label->SetBounds(1, 2, 3, 4);
  label->SetParent(group);
  label->SetVisible(false);
  label->SetEnabled(false);
  label->SetCaption("ROLL");
  TFont bold;
  bold.Bold = true;
  label->SetFont(bold);
  EXPECT_EQ(view.changes, 6);

  // The same values again change nothing.
  label->SetBounds(1, 2, 3, 4);
  label->SetParent(group);
  label->SetVisible(false);
  label->SetEnabled(false);
  label->SetCaption("ROLL");
  label->SetFont(bold);
  EXPECT_EQ(view.changes, 6);

  EXPECT_EQ(label->Left(), 1);
  EXPECT_EQ(label->Height(), 4);
  EXPECT_EQ(label->Parent(), group);
  EXPECT_FALSE(label->Visible());
  EXPECT_FALSE(label->Enabled());
  EXPECT_EQ(label->Caption(), "ROLL");
  EXPECT_TRUE(label->Font().Bold);
}

TEST_F(ControlsTest, TheFormOwnsItsComponentsInOrderOfCreation) {
  auto* button = form.Create<TButton>("Button1");
  auto* timer = form.Create<TTimer>("Timer1");
  EXPECT_EQ(&form.Owner(), &form);
  EXPECT_EQ(&button->Owner(), &form);
  ASSERT_EQ(form.Components().size(), 2u);
  EXPECT_EQ(form.Components()[0].get(), button);
  EXPECT_EQ(form.Components()[1].get(), timer);
  EXPECT_EQ(timer->Name(), "Timer1");

  form.SetClientSize(871, 265);
  EXPECT_EQ(form.ClientWidth(), 871);
  EXPECT_EQ(form.ClientHeight(), 265);
}

// --- Push button ------------------------------------------------------------

TEST_F(ControlsTest, TheClickOperationRunsAlsoWhenDisabledTheUserClickDoesNot) {
  auto* button = form.Create<TButton>("Button3");
  std::vector<TObject*> senders;
  button->OnClick = [&](TObject* sender) { senders.push_back(sender); };

  button->UserClick();
  button->SetEnabled(false);
  button->UserClick();
  button->Click();

  EXPECT_THAT(senders, ElementsAre(button, button));
}

TEST_F(ControlsTest, AButtonWithoutHandlerDoesNothing) {
  auto* button = form.Create<TButton>("Button1");
  button->Click();
  button->UserClick();
  EXPECT_THAT(Boxes(), IsEmpty());
}

// --- Edit box ---------------------------------------------------------------

TEST_F(ControlsTest, AnEditBoxTakesTheUsersTextUntilTheProgramSetsIt) {
  auto* edit = form.Create<TEdit>("Edit1");
  CountingView view;
  edit->SetView(&view);

  edit->UserEdit("typed");
  EXPECT_EQ(edit->Text(), "typed");
  EXPECT_EQ(view.changes, 0);

  edit->SetText("00:00,0");
  EXPECT_EQ(edit->Text(), "00:00,0");
  EXPECT_EQ(view.changes, 1);
}

// --- Reverse box ------------------------------------------------------------

struct CheckCase {
  bool from;
  bool to;
  int clicks;
};

class CheckBoxSetTest : public ControlsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckBoxSetTest, ProgramCodeRunsTheClickHandlerOnlyOnAChange) {
  auto* box = form.Create<TCheckBox>("CheckBox1");
  box->SetChecked(GetParam().from);
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };

  box->SetChecked(GetParam().to);

  EXPECT_EQ(box->Checked(), GetParam().to);
  EXPECT_EQ(clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(States, CheckBoxSetTest,
                         ::testing::Values(CheckCase{false, true, 1}, CheckCase{true, false, 1},
                                           CheckCase{false, false, 0}, CheckCase{true, true, 0}));

TEST_F(ControlsTest, TheClickHandlerSeesTheNewStateAlreadyShown) {
  auto* box = form.Create<TCheckBox>("CheckBox1");
  CountingView view;
  box->SetView(&view);
  std::vector<std::string> order;
  view.on_change = [&] { order.push_back("shown"); };
  box->OnClick = [&](TObject*) { order.push_back(box->Checked() ? "click checked" : "click"); };

  box->SetChecked(true);

  EXPECT_THAT(order, ElementsAre("shown", "click checked"));
}

TEST_F(ControlsTest, AUserClickTogglesAndRunsTheHandler) {
  auto* box = form.Create<TCheckBox>("CheckBox2");
  std::vector<bool> seen;
  box->OnClick = [&](TObject*) { seen.push_back(box->Checked()); };

  box->UserClick();
  box->UserClick();
  box->SetEnabled(false);
  box->UserClick();

  EXPECT_THAT(seen, ElementsAre(true, false));
  EXPECT_FALSE(box->Checked());
}

TEST_F(ControlsTest, AnErrorInTheClickHandlerKeepsTheToggledState) {
  auto* box = form.Create<TCheckBox>("CheckBox4");
  box->OnClick = [](TObject*) { throw std::runtime_error("Failed to set data for 'gas_rev'"); };

  box->UserClick();

  EXPECT_TRUE(box->Checked());
  EXPECT_THAT(Boxes(), ElementsAre("Failed to set data for 'gas_rev'"));
}

// --- Column selector --------------------------------------------------------

struct IndexCase {
  std::vector<std::string> items;
  int from;  // set first, with the text then typed by the user
  int to;
  int index;
  std::string text;
};

class ComboBoxIndexTest : public ControlsTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(ComboBoxIndexTest, SettingTheIndexSelectsAnEntryOrNothingAndNeverRunsOnChange) {
  const IndexCase& c = GetParam();
  auto* combo = form.Create<TComboBox>("ComboBox1");
  for (const std::string& item : c.items) {
    combo->AddItem(item);
  }
  combo->SetItemIndex(c.from);
  if (c.from < 0) {
    combo->UserEditText("typed");
  }
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };

  combo->SetItemIndex(c.to);

  EXPECT_EQ(combo->ItemIndex(), c.index);
  EXPECT_EQ(combo->Text(), c.text);
  EXPECT_EQ(changes, 0);
}

const std::vector<std::string> kColumns = {"Time", "Roll", "Nick"};

INSTANTIATE_TEST_SUITE_P(
    Indices, ComboBoxIndexTest,
    ::testing::Values(IndexCase{kColumns, -1, 1, 1, "Roll"},    // names an entry
                      IndexCase{kColumns, 1, 2, 2, "Nick"},     // another entry
                      IndexCase{kColumns, 2, 0, 0, "Time"},     // the first
                      IndexCase{kColumns, 1, 3, -1, "Roll"},    // past the last entry
                      IndexCase{kColumns, 1, -1, -1, "Roll"},   // none
                      IndexCase{kColumns, 1, -7, -1, "Roll"},   // negative
                      IndexCase{kColumns, -1, 5, -1, "typed"},  // past the end, text kept
                      IndexCase{{}, -1, 0, -1, "typed"},        // the list is empty
                      IndexCase{{}, -1, -1, -1, "typed"}));     // the same value

TEST_F(ControlsTest, SettingTheSameIndexDoesNothing) {
  auto* combo = form.Create<TComboBox>("ComboBox1");
  CountingView view;
  combo->SetView(&view);
  combo->SetItemIndex(-1);
  combo->AddItem("Roll");
  combo->SetItemIndex(0);
  EXPECT_EQ(view.changes, 2);  // the entry and the selection

  combo->SetItemIndex(0);

  EXPECT_EQ(view.changes, 2);
  EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(ControlsTest, EntriesAreAppendedUnsortedAndClearingKeepsTheText) {
  auto* combo = form.Create<TComboBox>("ComboBox2");
  for (const char* item : {"z", "a", "m", "a"}) {
    combo->AddItem(item);
  }
  EXPECT_THAT(combo->Items(), ElementsAre("z", "a", "m", "a"));
  combo->SetItemIndex(2);

  combo->ClearItems();

  EXPECT_THAT(combo->Items(), IsEmpty());
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "m");
}

TEST_F(ControlsTest, PickingAnEntryTakesItsTextThenRunsOnChange) {
  auto* combo = form.Create<TComboBox>("ComboBox3");
  combo->AddItem("Roll");
  combo->AddItem("Yaw");
  std::vector<std::pair<int, std::string>> seen;
  combo->OnChange = [&](TObject*) { seen.emplace_back(combo->ItemIndex(), combo->Text()); };

  combo->UserSelect(1);
  combo->UserSelect(1);  // picking the selected entry again still reports it
  combo->SetEnabled(false);
  combo->UserSelect(0);

  EXPECT_THAT(seen, ElementsAre(std::pair<int, std::string>{1, "Yaw"},
                                std::pair<int, std::string>{1, "Yaw"}));
}

struct TypedCase {
  std::string typed;
  int index;
};

class ComboBoxTypingTest : public ControlsTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(ComboBoxTypingTest, TypingSelectsTheEntryOfExactlyThatTextAndRunsOnChange) {
  auto* combo = form.Create<TComboBox>("ComboBox4");
  for (const char* item : {"Roll", "roll", "Gas", "Gas"}) {
    combo->AddItem(item);
  }
  combo->SetItemIndex(0);
  std::vector<int> seen;
  combo->OnChange = [&](TObject*) { seen.push_back(combo->ItemIndex()); };

  combo->UserEditText(GetParam().typed);

  EXPECT_EQ(combo->Text(), GetParam().typed);
  EXPECT_THAT(seen, ElementsAre(GetParam().index));
}

INSTANTIATE_TEST_SUITE_P(Texts, ComboBoxTypingTest,
                         ::testing::Values(TypedCase{"roll", 1},   // case counts
                                           TypedCase{"Roll", 0},   // unchanged text too
                                           TypedCase{"Gas", 2},    // the first of equal entries
                                           TypedCase{"Ga", -1},    // a prefix is no match
                                           TypedCase{"Gas ", -1},  // nor a longer text
                                           TypedCase{"", -1}));    // all deleted

// --- Slider -----------------------------------------------------------------

struct SliderCase {
  const char* what;
  std::function<void(TTrackBar&)> act;
  int min;
  int max;
  int position;
  int changes;
};

class TrackBarTest : public ControlsTest, public ::testing::WithParamInterface<SliderCase> {};

// Every case starts from 0..1000 at 500.
TEST_P(TrackBarTest, KeepsThePositionInRangeAndRunsOnChangeOnlyOnAChange) {
  const SliderCase& c = GetParam();
  auto* slider = form.Create<TTrackBar>("TrackBar2");
  slider->SetMax(1000);
  slider->SetPosition(500);
  std::vector<int> seen;
  slider->OnChange = [&](TObject*) { seen.push_back(slider->Position()); };

  c.act(*slider);

  EXPECT_EQ(slider->Min(), c.min) << c.what;
  EXPECT_EQ(slider->Max(), c.max) << c.what;
  EXPECT_EQ(slider->Position(), c.position) << c.what;
  EXPECT_EQ(static_cast<int>(seen.size()), c.changes) << c.what;
  for (int position : seen) {
    EXPECT_EQ(position, c.position) << c.what << ": the handler sees the stored position";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Setters, TrackBarTest,
    ::testing::Values(
        SliderCase{"a position inside", [](TTrackBar& s) { s.SetPosition(10); }, 0, 1000, 10, 1},
        SliderCase{"the same position", [](TTrackBar& s) { s.SetPosition(500); }, 0, 1000, 500, 0},
        SliderCase{"above the maximum", [](TTrackBar& s) { s.SetPosition(5000); }, 0, 1000, 1000,
                   1},
        SliderCase{"below the minimum", [](TTrackBar& s) { s.SetPosition(-3); }, 0, 1000, 0, 1},
        SliderCase{"a maximum below the position", [](TTrackBar& s) { s.SetMax(10); }, 0, 10, 10,
                   1},
        SliderCase{"a maximum at the position", [](TTrackBar& s) { s.SetMax(500); }, 0, 500, 500,
                   0},
        SliderCase{"a maximum above the position", [](TTrackBar& s) { s.SetMax(2000); }, 0, 2000,
                   500, 0},
        SliderCase{"a maximum below the minimum", [](TTrackBar& s) { s.SetMax(-1); }, 0, 1000, 500,
                   0},
        SliderCase{"a maximum equal to the minimum", [](TTrackBar& s) { s.SetMax(0); }, 0, 0, 0, 1},
        SliderCase{"a minimum above the position", [](TTrackBar& s) { s.SetMin(600); }, 600, 1000,
                   600, 1},
        SliderCase{"a minimum above the maximum", [](TTrackBar& s) { s.SetMin(1001); }, 0, 1000,
                   500, 0},
        SliderCase{"a minimum below the position", [](TTrackBar& s) { s.SetMin(-100); }, -100, 1000,
                   500, 0},
        SliderCase{"a user step to a new position", [](TTrackBar& s) { s.UserNotify(501); }, 0,
                   1000, 501, 1},
        SliderCase{"a user notification in place", [](TTrackBar& s) { s.UserNotify(500); }, 0, 1000,
                   500, 1},
        SliderCase{"a user notification beyond the end", [](TTrackBar& s) { s.UserNotify(1200); },
                   0, 1000, 1000, 1}));

TEST_F(ControlsTest, TheSliderIsShownBeforeItsHandlerRuns) {
  auto* slider = form.Create<TTrackBar>("TrackBar1");
  slider->SetMax(220);
  CountingView view;
  slider->SetView(&view);
  int handled = 0;
  std::vector<int> handled_when_shown;
  view.on_change = [&] { handled_when_shown.push_back(handled); };
  slider->OnChange = [&](TObject*) { ++handled; };

  slider->SetPosition(110);
  slider->UserNotify(110);

  EXPECT_THAT(handled_when_shown, ElementsAre(0, 1));
  EXPECT_EQ(handled, 2);
}

TEST_F(ControlsTest, AHandlerThatSetsItsSliderAgainNestsOneLevel) {
  // The shape of the position slider's handler: it sets the slider to the
  // position it already holds, which runs nothing more.
  auto* slider = form.Create<TTrackBar>("TrackBar2");
  slider->SetMax(1000);
  int depth = 0;
  int deepest = 0;
  int calls = 0;
  slider->OnChange = [&](TObject*) {
    ++calls;
    ++depth;
    deepest = std::max(deepest, depth);
    slider->SetPosition(slider->Position());
    --depth;
  };

  slider->SetPosition(7);  // inside the setter
  slider->SetMax(3);       // lowering the maximum moves it: inside SetMax
  slider->UserNotify(3);   // unchanged, still handled

  EXPECT_EQ(calls, 3);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(slider->Position(), 3);
}

TEST_F(ControlsTest, AHandlerThatMovesItsSliderRunsOnceMoreInside) {
  auto* slider = form.Create<TTrackBar>("TrackBar2");
  slider->SetMax(100);
  std::vector<int> seen;
  slider->OnChange = [&](TObject*) {
    seen.push_back(slider->Position());
    if (slider->Position() == 50) {
      slider->SetPosition(20);
    }
  };

  slider->SetPosition(50);

  EXPECT_THAT(seen, ElementsAre(50, 20));
  EXPECT_EQ(slider->Position(), 20);
}

TEST_F(ControlsTest, AnErrorInTheSliderHandlerKeepsTheNewPosition) {
  auto* slider = form.Create<TTrackBar>("TrackBar2");
  slider->SetMax(10);
  slider->OnChange = [](TObject*) { throw std::runtime_error("File not found"); };

  slider->UserNotify(4);

  EXPECT_EQ(slider->Position(), 4);
  EXPECT_THAT(Boxes(), ElementsAre("File not found."));
  EXPECT_EQ(platform.boxes().captures_cancelled(), 1);
}

// --- Image ------------------------------------------------------------------

TEST_F(ControlsTest, AnImageShowsNothingUntilAPictureIsSet) {
  auto* image = form.Create<TImage>("Img2");
  CountingView view;
  image->SetView(&view);
  EXPECT_EQ(image->Picture(), nullptr);

  image->SetPicture(Bitmap(637, 210, Rgb{1, 2, 3}));

  ASSERT_NE(image->Picture(), nullptr);
  EXPECT_EQ(image->Picture()->width(), 637);
  EXPECT_EQ(image->Picture()->pixel(636, 209), (Rgb{1, 2, 3}));
  EXPECT_EQ(view.changes, 1);
}

// --- File dialog ------------------------------------------------------------

TEST_F(ControlsTest, TheDialogRemembersTheLastAcceptedName) {
  auto* dialog = form.Create<TOpenDialog>("OpenDialog1");
  platform.dialog().accept("/logs/flight.csv");
  platform.dialog().cancel();
  platform.dialog().accept("/logs/other.csv");

  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FileName(), "/logs/flight.csv");
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(dialog->FileName(), "/logs/flight.csv");
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FileName(), "/logs/other.csv");

  EXPECT_THAT(platform.dialog().shown(), ElementsAre("", "/logs/flight.csv", "/logs/flight.csv"));
}

// The backend gets the filter as the layer splits it, as it stands at each
// run; one without entries lists every name.
TEST_F(ControlsTest, TheDialogIsShownWithTheFilterItHoldsThen) {
  auto* dialog = form.Create<TOpenDialog>("OpenDialog1");
  platform.dialog().cancel();
  platform.dialog().cancel();
  platform.dialog().cancel();

  EXPECT_FALSE(dialog->Execute());
  dialog->SetFilter("CSV files|*csv|All files|*.*");
  EXPECT_FALSE(dialog->Execute());
  dialog->SetFilter("CSV files|*csv");
  EXPECT_FALSE(dialog->Execute());

  using Entries = std::vector<FileFilter>;
  EXPECT_THAT(platform.dialog().filters(),
              ElementsAre(Entries{}, Entries{{"CSV files", "*csv"}, {"All files", "*.*"}},
                          Entries{{"CSV files", "*csv"}}));
}

// --- Files handed to the window ---------------------------------------------

TEST_F(ControlsTest, AFileHandedOverRunsTheHandlerAsOneEvent) {
  EXPECT_FALSE(form.AcceptsFiles());
  EXPECT_FALSE(form.UserOpenFile("/logs/flight.csv"));  // no handler

  std::vector<std::string> names;
  form.OnOpenFile = [&](TObject* sender, const std::string& name) {
    EXPECT_EQ(sender, &form);
    names.push_back(name);
    throw std::runtime_error("File not found");
  };
  EXPECT_TRUE(form.AcceptsFiles());
  EXPECT_TRUE(form.UserOpenFile("/logs/flight.csv"));
  EXPECT_THAT(names, ElementsAre("/logs/flight.csv"));
  EXPECT_THAT(Boxes(), ElementsAre("File not found."));
}

TEST_F(ControlsTest, NoFileIsTakenWhileTheDialogOrABoxIsOpen) {
  auto* dialog = form.Create<TOpenDialog>("OpenDialog1");
  int handled = 0;
  form.OnOpenFile = [&](TObject*, const std::string&) { ++handled; };
  std::vector<bool> taken;
  platform.dialog().cancel([&] {
    EXPECT_TRUE(application.ModalOpen());
    taken.push_back(form.UserOpenFile("/logs/a.csv"));
    // A box inside the dialog, and the dialog still open after it.
    application.ShowException(std::runtime_error("inner"));
    taken.push_back(form.UserOpenFile("/logs/b.csv"));
  });
  platform.boxes().while_open = [&](const davrinex::testing::CapturedMessageBox::Box&) {
    taken.push_back(form.AcceptsFiles());
  };
  EXPECT_FALSE(dialog->Execute());
  EXPECT_THAT(taken, ElementsAre(false, false, false));
  EXPECT_EQ(handled, 0);
  EXPECT_FALSE(application.ModalOpen());
  EXPECT_TRUE(form.UserOpenFile("/logs/c.csv"));
  EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace davrinex::ui
