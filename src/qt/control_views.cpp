#include "qt/control_views.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <limits>

#include "qt/cp1250.h"
#include "qt/picture_view.h"
#include "qt/track_bar_view.h"
#include "qt/view_basics.h"
#include "qt/window_font.h"
#include "ui/control_kinds.h"
#include "ui/item_text.h"

namespace davrinex::qt {
namespace {

void set_text_if_changed(QLineEdit& edit, const QString& text) {
  // Setting the same text again would move the cursor to the end under the
  // user's typing.
  if (edit.text() != text) {
    edit.setText(text);
  }
}

// The entries from `first` on.
QStringList item_texts(const std::vector<std::string>& items, std::size_t first,
                       ui::TextEncoding encoding) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(items.size() - first));
  for (std::size_t i = first; i < items.size(); ++i) {
    texts.append(from_8bit(items[i], encoding));
  }
  return texts;
}

// Shows `text` in the field. When the field held that text already before
// the re-show (the user's own typing, which the list's update may have
// emptied), the caret and the selection go back where the user left them.
void restore_field(QLineEdit& field, const QString& text, const QString& typed, int cursor,
                   int selection_start, int selection_length) {
  if (field.text() != text) {
    field.setText(text);
  }
  if (text != typed) {
    return;
  }
  if (selection_length <= 0) {
    field.setCursorPosition(cursor);
  } else if (cursor == selection_start) {
    field.setSelection(selection_start + selection_length, -selection_length);
  } else {
    field.setSelection(selection_start, selection_length);
  }
}

class ButtonView : public QPushButton, public ui::ControlView {
 public:
  ButtonView(ui::TButton& button, QWidget* parent);
  ~ButtonView() override;
  void state_changed() override;

 protected:
  // Enter clicks the focused button, as the space bar does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ui::TButton& button_;
};

class ComboBoxView : public QComboBox, public ui::ControlView {
 public:
  ComboBoxView(ui::TComboBox& combo, QWidget* parent);
  ~ComboBoxView() override;
  void state_changed() override;

 private:
  ui::TComboBox& combo_;
  ui::ItemListSync list_;  // the entries the list shows, and how
};

class CheckBoxView : public QCheckBox, public ui::ControlView {
 public:
  CheckBoxView(ui::TCheckBox& check, QWidget* parent);
  ~CheckBoxView() override;
  void state_changed() override;

 private:
  ui::TCheckBox& check_;
};

class EditView : public QLineEdit, public ui::ControlView {
 public:
  EditView(ui::TEdit& edit, QWidget* parent);
  ~EditView() override;
  void state_changed() override;

 private:
  ui::TEdit& edit_;
};

// The labels and the static text. The window's bitmap font has no bold
// face, so bold text in it is struck twice, one pixel apart, as the
// system does for bitmap fonts.
class LabelView : public QLabel, public ui::ControlView {
 public:
  LabelView(ui::TControl& control, QWidget* parent);
  ~LabelView() override;
  void state_changed() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ui::TControl& control_;
};

// An etched frame whose top edge runs through the middle of the caption,
// so that the children keep their places from the box's top-left corner
// as the layout gives them.
class GroupBoxView : public QGroupBox, public ui::ControlView {
 public:
  GroupBoxView(ui::TGroupBox& group, QWidget* parent);
  ~GroupBoxView() override;
  void state_changed() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ui::TGroupBox& group_;
};

ButtonView::ButtonView(ui::TButton& button, QWidget* parent)
    : QPushButton(parent), button_(button) {
  // No button is the window's default button.
  setAutoDefault(false);
  setDefault(false);
  connect(this, &QPushButton::clicked, this, [this] {
    button_.UserClick();
    state_changed();
  });
  button_.SetView(this);
  state_changed();
}

ButtonView::~ButtonView() {
  detach(button_, this);
}

void ButtonView::state_changed() {
  const QSignalBlocker blocker(this);
  show_control_basics(*this, button_);
  setText(from_cp1250(button_.Caption()));
}

void ButtonView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

ComboBoxView::ComboBoxView(ui::TComboBox& combo, QWidget* parent)
    : QComboBox(parent), combo_(combo) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(combo_.DropDownCount());
  setDuplicatesEnabled(true);
  // The field shows exactly what the user types: no completion, and no
  // case-blind match that picks an entry when editing ends.
  setCompleter(nullptr);
  QLineEdit* field = lineEdit();
  field->setMaxLength(std::numeric_limits<int>::max());
  disconnect(field, &QLineEdit::editingFinished, nullptr, nullptr);
  connect(this, &QComboBox::activated, this, [this](int index) {
    combo_.UserSelect(index);
    state_changed();
  });
  connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
    combo_.UserEditText(to_8bit(text, list_.encoding()));
    state_changed();
  });
  combo_.SetView(this);
  state_changed();
}

ComboBoxView::~ComboBoxView() {
  detach(combo_, this);
}

void ComboBoxView::state_changed() {
  const QSignalBlocker blocker(this);
  const QSignalBlocker field_blocker(lineEdit());
  show_control_basics(*this, combo_);
  QLineEdit& field = *lineEdit();
  const QString typed = field.text();
  const int cursor = field.cursorPosition();
  const int selection_start = field.selectionStart();
  const int selection_length = field.selectionLength();
  const std::vector<std::string>& items = combo_.Items();
  const ui::ListUpdate update = list_.update(items, combo_.ItemsCleared());
  if (update.reset) {
    clear();
  }
  if (update.first_new < items.size()) {
    addItems(item_texts(items, update.first_new, update.encoding));
  }
  if (currentIndex() != combo_.ItemIndex()) {
    setCurrentIndex(combo_.ItemIndex());
  }
  // An editable QComboBox empties its field when nothing is selected, and
  // selecting puts the entry's text in with the caret at the end; the
  // control keeps its text, so the field takes it after the index.
  restore_field(field, from_8bit(combo_.Text(), list_.encoding()), typed, cursor, selection_start,
                selection_length);
}

CheckBoxView::CheckBoxView(ui::TCheckBox& check, QWidget* parent)
    : QCheckBox(parent), check_(check) {
  connect(this, &QCheckBox::clicked, this, [this] {
    check_.UserClick();
    state_changed();
  });
  check_.SetView(this);
  state_changed();
}

CheckBoxView::~CheckBoxView() {
  detach(check_, this);
}

void CheckBoxView::state_changed() {
  const QSignalBlocker blocker(this);
  show_control_basics(*this, check_);
  setText(from_cp1250(check_.Caption()));
  setChecked(check_.Checked());
}

EditView::EditView(ui::TEdit& edit, QWidget* parent) : QLineEdit(parent), edit_(edit) {
  setMaxLength(std::numeric_limits<int>::max());
  connect(this, &QLineEdit::textEdited, this,
          [this](const QString& text) { edit_.UserEdit(to_cp1250(text)); });
  edit_.SetView(this);
  state_changed();
}

EditView::~EditView() {
  detach(edit_, this);
}

void EditView::state_changed() {
  const QSignalBlocker blocker(this);
  show_control_basics(*this, edit_);
  set_text_if_changed(*this, from_cp1250(edit_.Text()));
}

LabelView::LabelView(ui::TControl& control, QWidget* parent) : QLabel(parent), control_(control) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  control_.SetView(this);
  state_changed();
}

LabelView::~LabelView() {
  detach(control_, this);
}

void LabelView::state_changed() {
  const QSignalBlocker blocker(this);
  show_control_basics(*this, control_);
  setText(from_cp1250(control_.Caption()));
}

void LabelView::paintEvent(QPaintEvent* event) {
  if (!drawn_in_bitmap_bold(font())) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect area = contentsRect();
  for (const int dx : {0, 1}) {
    style()->drawItemText(&painter, area.translated(dx, 0), static_cast<int>(alignment()),
                          palette(), isEnabled(), text(), foregroundRole());
  }
}

GroupBoxView::GroupBoxView(ui::TGroupBox& group, QWidget* parent)
    : QGroupBox(parent), group_(group) {
  group_.SetView(this);
  state_changed();
}

GroupBoxView::~GroupBoxView() {
  detach(group_, this);
}

void GroupBoxView::state_changed() {
  const QSignalBlocker blocker(this);
  show_control_basics(*this, group_);
  setTitle(from_cp1250(group_.Caption()));
}

void GroupBoxView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.adjusted(1, 1, 0, 0));
  if (title().isEmpty()) {
    return;
  }
  // The caption stands on the window's colour, with a little room either
  // side, 8 pixels in from the left edge.
  const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
  painter.fillRect(caption, palette().color(QPalette::Window));
  style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                        isEnabled(), title(), QPalette::WindowText);
}

}  // namespace

QWidget* make_control_view(ui::TControl& control, QWidget* parent) {
  return ui::visit_control(
      control,
      ui::Overloaded{
          [&](ui::TButton& button) -> QWidget* { return new ButtonView(button, parent); },
          [&](ui::TComboBox& combo) -> QWidget* { return new ComboBoxView(combo, parent); },
          [&](ui::TCheckBox& check) -> QWidget* { return new CheckBoxView(check, parent); },
          [&](ui::TTrackBar& track) -> QWidget* { return new TrackBarView(track, parent); },
          [&](ui::TEdit& edit) -> QWidget* { return new EditView(edit, parent); },
          [&](ui::TGroupBox& group) -> QWidget* { return new GroupBoxView(group, parent); },
          [&](ui::TImage& image) -> QWidget* { return new PictureView(image, parent); },
          [&](ui::TLabel& label) -> QWidget* { return new LabelView(label, parent); },
          [&](ui::TStaticText& text) -> QWidget* { return new LabelView(text, parent); },
      });
}

}  // namespace davrinex::qt
