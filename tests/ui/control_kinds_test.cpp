#include "ui/control_kinds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace davrinex::ui {
namespace {

using davrinex::testing::FakePlatform;
using ::testing::ElementsAre;

class ControlKindsTest : public ::testing::Test {
 protected:
  std::vector<std::string> Names(const std::vector<TControl*>& controls) {
    std::vector<std::string> names;
    for (const TControl* control : controls) {
      names.push_back(control->Name());
    }
    return names;
  }

  FakePlatform platform;
  TApplication application{platform};
  TForm form{application};
};

// What each control is handed to the visitor as, and whether it takes the
// focus.
TEST_F(ControlKindsTest, EachControlIsVisitedAsItsOwnClass) {
  const auto name_of = Overloaded{
      [](TButton&) { return std::string("button"); },
      [](TLabel&) { return std::string("label"); },
      [](TGroupBox&) { return std::string("group box"); },
      [](TStaticText&) { return std::string("static text"); },
      [](TEdit&) { return std::string("edit"); },
      [](TCheckBox&) { return std::string("check box"); },
      [](TComboBox&) { return std::string("combo box"); },
      [](TTrackBar&) { return std::string("track bar"); },
      [](TImage&) { return std::string("image"); },
  };
  struct Case {
    TControl* control;
    const char* visited_as;
    bool takes_focus;
  };
  const Case cases[] = {
      {form.Create<TButton>("b"), "button", true},
      {form.Create<TLabel>("l"), "label", false},
      {form.Create<TGroupBox>("g"), "group box", false},
      {form.Create<TStaticText>("s"), "static text", false},
      {form.Create<TEdit>("e"), "edit", true},
      {form.Create<TCheckBox>("c"), "check box", true},
      {form.Create<TComboBox>("x"), "combo box", true},
      {form.Create<TTrackBar>("t"), "track bar", true},
      {form.Create<TImage>("i"), "image", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visit_control(*c.control, name_of), c.visited_as) << c.control->Name();
    EXPECT_EQ(takes_focus(*c.control), c.takes_focus) << c.control->Name();
  }
  EXPECT_FALSE(takes_focus(form));
  EXPECT_THROW(visit_control(form, name_of), std::logic_error);
}

// Equal tab orders keep the order of creation; no place (-1) comes last.
TEST_F(ControlKindsTest, ChildrenComeByTabOrder) {
  auto* group = form.Create<TGroupBox>("group");
  const auto add = [&](const char* name, int order, TControl* parent) {
    auto* button = form.Create<TButton>(name);
    button->SetTabOrder(order);
    button->SetParent(parent);
  };
  group->SetTabOrder(1);
  add("none", -1, nullptr);
  add("third", 2, nullptr);
  add("first", 0, nullptr);
  add("inner", 0, group);
  add("second_a", 1, nullptr);
  add("second_b", 1, nullptr);
  EXPECT_THAT(Names(children_in_tab_order(form, nullptr)),
              ElementsAre("first", "group", "second_a", "second_b", "third", "none"));
  EXPECT_THAT(Names(children_in_tab_order(form, group)), ElementsAre("inner"));
}

// Tab walks into a group box in its place, and skips the controls that
// are no tab stops and those that take no focus.
TEST_F(ControlKindsTest, TabChainWalksIntoContainers) {
  auto* group = form.Create<TGroupBox>("group");
  group->SetTabOrder(1);
  auto* open = form.Create<TButton>("open");
  open->SetTabOrder(0);
  open->SetTabStop(true);
  auto* label = form.Create<TLabel>("label");
  label->SetParent(group);
  auto* selector = form.Create<TComboBox>("selector");
  selector->SetParent(group);
  selector->SetTabOrder(1);
  selector->SetTabStop(true);
  auto* box = form.Create<TCheckBox>("box");
  box->SetParent(group);
  box->SetTabOrder(0);
  box->SetTabStop(true);
  auto* skipped = form.Create<TEdit>("skipped");
  skipped->SetTabOrder(2);
  skipped->SetTabStop(false);
  auto* slider = form.Create<TTrackBar>("slider");
  slider->SetTabOrder(3);
  slider->SetTabStop(true);
  EXPECT_THAT(Names(tab_chain(form)), ElementsAre("open", "box", "selector", "slider"));
}

TEST_F(ControlKindsTest, SelectorListShowsEightEntries) {
  EXPECT_EQ(form.Create<TComboBox>("x")->DropDownCount(), 8);
}

}  // namespace
}  // namespace davrinex::ui
