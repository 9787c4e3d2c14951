#include "ui/control_kinds.h"

#include <algorithm>

namespace davrinex::ui {
namespace {

void append_tab_chain(const TForm& form, const TControl* parent, std::vector<TControl*>& chain) {
  for (TControl* child : children_in_tab_order(form, parent)) {
    if (takes_focus(*child)) {
      if (child->TabStop()) {
        chain.push_back(child);
      }
    } else {
      append_tab_chain(form, child, chain);
    }
  }
}

}  // namespace

bool takes_focus(const TControl& control) {
  switch (control.Kind()) {
    case ControlKind::button:
    case ControlKind::edit:
    case ControlKind::check_box:
    case ControlKind::combo_box:
    case ControlKind::track_bar:
      return true;
    case ControlKind::label:
    case ControlKind::group_box:
    case ControlKind::static_text:
    case ControlKind::image:
    case ControlKind::form:
      return false;
  }
  return false;
}

std::vector<TControl*> children_in_tab_order(const TForm& form, const TControl* parent) {
  std::vector<TControl*> children;
  for (const auto& component : form.Components()) {
    auto* control = dynamic_cast<TControl*>(component.get());
    if (control != nullptr && control->Parent() == parent) {
      children.push_back(control);
    }
  }
  std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
    const int left = a->TabOrder();
    const int right = b->TabOrder();
    if ((left < 0) != (right < 0)) {
      return right < 0;
    }
    return left < right;
  });
  return children;
}

std::vector<TControl*> tab_chain(const TForm& form) {
  std::vector<TControl*> chain;
  append_tab_chain(form, nullptr, chain);
  return chain;
}

}  // namespace davrinex::ui
