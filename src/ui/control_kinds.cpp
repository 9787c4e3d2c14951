#include "ui/control_kinds.h"

#include <algorithm>

namespace davrinex::ui {
namespace {

void AppendTabChain(const TForm& form, const TControl* parent, std::vector<TControl*>& chain) {
  for (TControl* child : ChildrenInTabOrder(form, parent)) {
    if (TakesFocus(*child)) {
      if (child->TabStop()) {
        chain.push_back(child);
      }
    } else {
      AppendTabChain(form, child, chain);
    }
  }
}

}  // namespace

bool TakesFocus(const TControl& control) {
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

std::vector<TControl*> ChildrenInTabOrder(const TForm& form, const TControl* parent) {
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

std::vector<TControl*> TabChain(const TForm& form) {
  std::vector<TControl*> chain;
  AppendTabChain(form, nullptr, chain);
  return chain;
}

}  // namespace davrinex::ui
