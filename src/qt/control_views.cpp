#include "qt/control_views.h"

#include <QAbstractItemView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <limits>

#include "qt/cp1250.h"
#include "qt/window_font.h"

namespace davrinex::qt {
namespace {

// A view detaches itself from its control when it goes, unless the control
// has a newer view by then.
void detach(ui::TControl& control, const ui::ControlView* view) {
  if (control.View() == view) {
    control.SetView(nullptr);
  }
}

void set_text_if_changed(QLineEdit& edit, const QString& text) {
  // Setting the same text again would move the cursor to the end under the
  // user's typing.
  if (edit.text() != text) {
    edit.setText(text);
  }
}

Qt::FocusPolicy focus_policy(const ui::TControl& control) {
  if (!takes_focus(control)) {
    return Qt::NoFocus;
  }
  return control.TabStop() ? Qt::StrongFocus : Qt::ClickFocus;
}

// The entries from `first` on.
QStringList item_texts(const std::vector<std::string>& items, std::size_t first) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(items.size() - first));
  for (std::size_t i = first; i < items.size(); ++i) {
    texts.append(from_cp1250(items[i]));
  }
  return texts;
}

}  // namespace

void show_control_basics(QWidget& widget, const ui::TControl& control) {
  const QRect bounds(control.Left(), control.Top(), control.Width(), control.Height());
  if (widget.geometry() != bounds) {
    widget.setGeometry(bounds);
  }
  const QFont font = to_qfont(control.Font());
  if (widget.font() != font) {
    widget.setFont(font);
  }
  if (control.Font().Colour == ui::FontColour::black) {
    // Disabled text stays greyed, whatever colour the font asks for.
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        palette.setColor(group, role, Qt::black);
      }
    }
    widget.setPalette(palette);
  }
  widget.setFocusPolicy(focus_policy(control));
  widget.setEnabled(control.Enabled());
  widget.setVisible(control.Visible());
}

bool takes_focus(const ui::TControl& control) {
  return dynamic_cast<const ui::TButton*>(&control) != nullptr ||
         dynamic_cast<const ui::TComboBox*>(&control) != nullptr ||
         dynamic_cast<const ui::TCheckBox*>(&control) != nullptr ||
         dynamic_cast<const ui::TTrackBar*>(&control) != nullptr ||
         dynamic_cast<const ui::TEdit*>(&control) != nullptr;
}

QWidget* make_control_view(ui::TControl& control, QWidget* parent) {
  if (auto* button = dynamic_cast<ui::TButton*>(&control)) {
    return new ButtonView(*button, parent);
  }
  if (auto* combo = dynamic_cast<ui::TComboBox*>(&control)) {
    return new ComboBoxView(*combo, parent);
  }
  if (auto* check = dynamic_cast<ui::TCheckBox*>(&control)) {
    return new CheckBoxView(*check, parent);
  }
  if (auto* track = dynamic_cast<ui::TTrackBar*>(&control)) {
    return new TrackBarView(*track, parent);
  }
  if (auto* edit = dynamic_cast<ui::TEdit*>(&control)) {
    return new EditView(*edit, parent);
  }
  if (auto* group = dynamic_cast<ui::TGroupBox*>(&control)) {
    return new GroupBoxView(*group, parent);
  }
  if (auto* image = dynamic_cast<ui::TImage*>(&control)) {
    return new PictureView(*image, parent);
  }
  if (dynamic_cast<ui::TLabel*>(&control) != nullptr ||
      dynamic_cast<ui::TStaticText*>(&control) != nullptr) {
    return new LabelView(control, parent);
  }
  return nullptr;
}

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
  setMaxVisibleItems(8);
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
    combo_.UserEditText(to_cp1250(text));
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
  // Only the entries added since the last look go in, so that filling the
  // list costs time linear in its length.
  const std::vector<std::string>& items = combo_.Items();
  if (shown_clearing_ != combo_.ItemsCleared() ||
      static_cast<std::size_t>(count()) > items.size()) {
    clear();
    shown_clearing_ = combo_.ItemsCleared();
  }
  if (static_cast<std::size_t>(count()) < items.size()) {
    addItems(item_texts(items, static_cast<std::size_t>(count())));
  }
  if (currentIndex() != combo_.ItemIndex()) {
    setCurrentIndex(combo_.ItemIndex());
  }
  // An editable QComboBox empties its field when nothing is selected; the
  // control keeps its text, so the field takes it after the index.
  set_text_if_changed(*lineEdit(), from_cp1250(combo_.Text()));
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

TrackBarView::TrackBarView(ui::TTrackBar& track, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), track_(track) {
  setTickPosition(QSlider::TicksAbove);
  setSingleStep(1);
  setPageStep(1);
  // Every step of a drag, a click on the track and a key come as an
  // action, with sliderPosition() already at the new value; the release at
  // the end of a drag comes on its own.
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { notify(); });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] { notify(); });
  track_.SetView(this);
  state_changed();
}

TrackBarView::~TrackBarView() {
  detach(track_, this);
}

void TrackBarView::notify() {
  track_.UserNotify(sliderPosition());
  state_changed();
}

void TrackBarView::state_changed() {
  const QSignalBlocker blocker(this);
  show_control_basics(*this, track_);
  setRange(track_.Min(), track_.Max());
  setValue(track_.Position());
  setTickInterval(track_.Frequency());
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

PictureView::PictureView(ui::TImage& image, QWidget* parent) : QWidget(parent), image_(image) {
  image_.SetView(this);
  state_changed();
}

PictureView::~PictureView() {
  detach(image_, this);
}

void PictureView::state_changed() {
  show_control_basics(*this, image_);
  update();
}

void PictureView::paintEvent(QPaintEvent* /*event*/) {
  const Bitmap* picture = image_.Picture();
  if (picture == nullptr || picture->empty()) {
    return;
  }
  // The rows are blue, green, red, top row first: QImage reads them in
  // place, without a copy, for as long as this paint lasts.
  const QImage frame(picture->data(), picture->width(), picture->height(),
                     static_cast<qsizetype>(picture->stride()), QImage::Format_BGR888);
  QPainter painter(this);
  painter.drawImage(0, 0, frame);
}

}  // namespace davrinex::qt
