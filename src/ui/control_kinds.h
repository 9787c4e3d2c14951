// The rules that every binding shows the controls by, kept here once: the
// one dispatch on a control's kind, which kinds take the focus, and the
// order in which Tab walks the controls. A binding translates them into
// its toolkit's terms and decides nothing of them itself.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/controls.h"

namespace davrinex::ui {

// A set of lambdas as one visitor: Overloaded{[](TButton&) {...}, ...}.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Not every compiler deduces the lambdas' types for an aggregate yet.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Calls `visitor` with the control as its own class. The visitor takes each
// kind of control that a form holds (all but the form), so a binding that
// forgets a kind, or a kind added here, fails to compile; every call must
// give the same type.
template <class Visitor>
auto visit_control(TControl& control, Visitor&& visitor)
    -> decltype(visitor(std::declval<TButton&>())) {
  switch (control.Kind()) {
    case ControlKind::button:
      return visitor(static_cast<TButton&>(control));
    case ControlKind::label:
      return visitor(static_cast<TLabel&>(control));
    case ControlKind::group_box:
      return visitor(static_cast<TGroupBox&>(control));
    case ControlKind::static_text:
      return visitor(static_cast<TStaticText&>(control));
    case ControlKind::edit:
      return visitor(static_cast<TEdit&>(control));
    case ControlKind::check_box:
      return visitor(static_cast<TCheckBox&>(control));
    case ControlKind::combo_box:
      return visitor(static_cast<TComboBox&>(control));
    case ControlKind::track_bar:
      return visitor(static_cast<TTrackBar&>(control));
    case ControlKind::image:
      return visitor(static_cast<TImage&>(control));
    case ControlKind::form:
      break;
  }
  throw std::logic_error("a form is no control on a form");
}

// Whether the user can put the focus on a control of this kind: buttons,
// selectors, boxes, sliders and edit fields. The others (labels, group
// boxes, images) never take it; a group box passes Tab on to its controls.
bool takes_focus(const TControl& control);

// The controls whose parent is `parent` (nullptr: the form itself), by tab
// order; equal orders keep the order of creation, and those without a
// place in it (-1) come last.
std::vector<TControl*> children_in_tab_order(const TForm& form, const TControl* parent);

// The controls that Tab walks, in order: the children of the form by tab
// order, each container's controls in its place. Only controls that take
// the focus and are tab stops are in it.
std::vector<TControl*> tab_chain(const TForm& form);

}  // namespace davrinex::ui
