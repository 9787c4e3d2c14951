#include "qt/form_window.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <algorithm>

#include "assets.h"
#include "qt/control_views.h"
#include "qt/cp1250.h"
#include "qt/open_file.h"
#include "qt/window_font.h"
#include "ui/control_kinds.h"

namespace davrinex::qt {
namespace {

QIcon program_icon() {
  const auto bytes = assets::davrinex_ico();
  const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "ICO");
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace

FormWindow::FormWindow(ui::TForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setWindowIcon(program_icon());
  setFont(to_qfont(form_.Font()));
  // The window shows the button-face colour wherever no control covers it.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);

  // Every widget is made on the window first and then moved under its
  // parent, so that a parent made after its child still works; moving them
  // in the order of creation keeps that order from bottom to top.
  std::vector<std::pair<ui::TControl*, QWidget*>> made;
  for (const auto& component : form_.Components()) {
    auto* control = dynamic_cast<ui::TControl*>(component.get());
    if (control == nullptr) {
      continue;  // the timer and the dialog have no place on the window
    }
    if (QWidget* widget = make_control_view(*control, this)) {
      widgets_[control] = widget;
      made.emplace_back(control, widget);
    }
  }
  for (const auto& [control, widget] : made) {
    QWidget* parent_widget = control->Parent() != nullptr ? widget_for(*control->Parent()) : this;
    widget->setParent(parent_widget != nullptr ? parent_widget : this);
    widget->raise();
    dynamic_cast<ui::ControlView*>(widget)->state_changed();
  }

  for (ui::TControl* control : ui::tab_chain(form_)) {
    tab_widgets_.push_back(widget_for(*control));
  }
  for (std::size_t i = 1; i < tab_widgets_.size(); ++i) {
    QWidget::setTabOrder(tab_widgets_[i - 1], tab_widgets_[i]);
  }

  move(form_.Left(), form_.Top());
  sizing_ = frame_sizing();
  form_.SetView(this);
  state_changed();

  // The edit fields take drops of their own (text); the other controls
  // leave drops to the window.
  setAcceptDrops(true);
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->acceptDrops()) {
      child->installEventFilter(this);
    }
  }
}

FormWindow::~FormWindow() {
  if (form_.View() == this) {
    form_.SetView(nullptr);
  }
}

void FormWindow::state_changed() {
  setWindowTitle(from_cp1250(form_.Caption()));
  const QSize client(form_.ClientWidth(), form_.ClientHeight());
  if (sizing_ == FrameSizing::maximizable) {
    // The frame offers maximize, and the window manager was asked not to
    // let it be dragged (window_frame.h); never smaller than the layout.
    // Maximized, the controls keep their places and the added area shows
    // the window's colour.
    setMinimumSize(client);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!isMaximized() && !isFullScreen() && size() != client) {
      resize(client);
    }
    return;
  }
  // A fixed client size: the window cannot be resized by dragging its
  // frame, and window managers then offer no maximize either.
  setFixedSize(client);
}

QWidget* FormWindow::widget_for(const ui::TControl& control) const {
  const auto found = widgets_.find(&control);
  return found != widgets_.end() ? found->second : nullptr;
}

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_before_) {
    shown_before_ = true;
    if (sizing_ == FrameSizing::maximizable) {
      ask_for_maximizable_frame(*this);  // before the window manager sees it
    }
    focus_first_control();
  }
}

void FormWindow::focus_first_control() {
  for (QWidget* widget : tab_widgets_) {
    if (widget->isEnabled() && widget->isVisibleTo(this) &&
        (widget->focusPolicy() & Qt::TabFocus) != 0) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void FormWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange && on_locale_change_) {
    on_locale_change_();
  }
  QWidget::changeEvent(event);
}

void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
  answer_drag(event);
}

void FormWindow::dragMoveEvent(QDragMoveEvent* event) {
  answer_drag(event);
}

void FormWindow::dropEvent(QDropEvent* event) {
  take_drop(event);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // Other drags (text onto an edit field) stay the control's.
      if (drag->mimeData() != nullptr && dropped_file(*drag->mimeData())) {
        answer_drag(drag);
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (drop->mimeData() != nullptr && dropped_file(*drop->mimeData())) {
        take_drop(drop);
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// The file of a drag that the form takes now, with the action to accept it
// by: a copy or a link, never a move, which would let the program the file
// came from delete it.
std::optional<std::string> acceptable_file(const QDropEvent& event, const ui::TForm& form) {
  if (event.mimeData() == nullptr || !form.AcceptsFiles() ||
      (event.possibleActions() & (Qt::CopyAction | Qt::LinkAction)) == 0) {
    return std::nullopt;
  }
  return dropped_file(*event.mimeData());
}

void accept_without_moving(QDropEvent& event) {
  event.setDropAction((event.possibleActions() & Qt::CopyAction) != 0 ? Qt::CopyAction
                                                                      : Qt::LinkAction);
  event.accept();
}

}  // namespace

void FormWindow::answer_drag(QDragMoveEvent* event) {
  if (!acceptable_file(*event, form_)) {
    event->ignore();
    return;
  }
  accept_without_moving(*event);
}

void FormWindow::take_drop(QDropEvent* event) {
  const std::optional<std::string> file = acceptable_file(*event, form_);
  if (!file) {
    event->ignore();
    return;
  }
  accept_without_moving(*event);
  QMetaObject::invokeMethod(
      this, [this, name = *file] { form_.UserOpenFile(name); }, Qt::QueuedConnection);
}

}  // namespace davrinex::qt
