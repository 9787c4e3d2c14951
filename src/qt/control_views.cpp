#include "qt/control_views.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <limits>

#include "presentation/changed_squares.h"
#include "qt/cp1250.h"
#include "qt/window_font.h"
#include "ui/control_kinds.h"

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
  if (!ui::TakesFocus(control)) {
    return Qt::NoFocus;
  }
  return control.TabStop() ? Qt::StrongFocus : Qt::ClickFocus;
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

// The stick view compares and repaints its picture in squares of this
// many pixels.
constexpr int kSquare = 16;

// Posted to the stick view when its picture changed.
const auto kTakePicture = static_cast<QEvent::Type>(QEvent::registerEventType());

// Copies `rect` of a picture in blue-green-red bytes into the same place of
// an image in Format_RGB32 of the same size.
void convert_to_rgb32(const Bitmap& picture, const QRect& rect, QImage& image) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const std::uint8_t* in = picture.data() + static_cast<std::size_t>(y) * picture.stride() +
                             static_cast<std::size_t>(rect.left()) * 3;
    QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y)) + rect.left();
    for (int x = 0; x < rect.width(); ++x, in += 3) {
      out[x] = qRgb(in[2], in[1], in[0]);
    }
  }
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
    combo_.UserEditText(to_8bit(text, encoding_));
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
  // Only the entries added since the last look go in, so that filling the
  // list costs time linear in its length; all of them again only when the
  // list was cleared or its encoding turned.
  const std::vector<std::string>& items = combo_.Items();
  if (shown_clearing_ != combo_.ItemsCleared() ||
      static_cast<std::size_t>(count()) > items.size()) {
    clear();
    shown_clearing_ = combo_.ItemsCleared();
    followed_ = {};
  }
  followed_.follow(items);
  // An empty list keeps the encoding of the names it held, for the text
  // that its field keeps.
  if (!items.empty() && followed_.encoding() != encoding_) {
    encoding_ = followed_.encoding();
    clear();
  }
  if (static_cast<std::size_t>(count()) < items.size()) {
    addItems(item_texts(items, static_cast<std::size_t>(count()), encoding_));
  }
  if (currentIndex() != combo_.ItemIndex()) {
    setCurrentIndex(combo_.ItemIndex());
  }
  // An editable QComboBox empties its field when nothing is selected, and
  // selecting puts the entry's text in with the caret at the end; the
  // control keeps its text, so the field takes it after the index.
  restore_field(field, from_8bit(combo_.Text(), encoding_), typed, cursor, selection_start,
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
  if (tickInterval() != track_.Frequency()) {
    setTickInterval(track_.Frequency());
  }
}

QRect TrackBarView::handle_rect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TrackBarView::sliderChange(SliderChange change) {
  if (change != SliderValueChange || !isVisible()) {
    QSlider::sliderChange(change);
    return;
  }
  // A new value changes the thumb and, in some styles, the groove beside
  // it up to the thumb: all within the columns from the old place of the
  // thumb to the new one.
  const QRect handle = handle_rect();
  if (handle == shown_handle_) {
    return;
  }
  const QRect columns = shown_handle_.isValid() ? shown_handle_.united(handle) : handle;
  update(QRect(columns.left(), 0, columns.width(), height()));
  shown_handle_ = handle;
}

const QPixmap& TrackBarView::tick_row(const QStyleOptionSlider& option) {
  const TickLook look{
      option.rect,
      option.minimum,
      option.maximum,
      option.tickInterval,
      option.singleStep,
      option.pageStep,
      static_cast<int>(option.tickPosition),
      option.upsideDown,
      option.state & ~(QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Sunken),
      option.palette.cacheKey(),
      option.palette.currentColorGroup(),
      style(),
      devicePixelRatioF()};
  if (tick_rows_drawn_ > 0 && look == tick_look_) {
    return tick_row_;
  }
  tick_row_ = QPixmap(option.rect.size() * look.pixel_ratio);
  tick_row_.setDevicePixelRatio(look.pixel_ratio);
  tick_row_.fill(Qt::transparent);
  QPainter painter(&tick_row_);
  QStyleOptionSlider marks = option;
  marks.subControls = QStyle::SC_SliderTickmarks;
  marks.activeSubControls = QStyle::SC_None;
  style()->drawComplexControl(QStyle::CC_Slider, &marks, &painter, this);
  tick_look_ = look;
  ++tick_rows_drawn_;
  return tick_row_;
}

void TrackBarView::paintEvent(QPaintEvent* /*event*/) {
  // The order of the style's own drawing: groove, tick marks, thumb.
  QPainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_SliderGroove;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
  if (tickPosition() != NoTicks) {
    painter.drawPixmap(0, 0, tick_row(option));
  }
  option.subControls = QStyle::SC_SliderHandle;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
  shown_handle_ =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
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
  if (!picture_pending_) {
    picture_pending_ = true;
    QCoreApplication::postEvent(this, new QEvent(kTakePicture));
  }
}

bool PictureView::event(QEvent* event) {
  if (event->type() == kTakePicture) {
    take_picture();
    return true;
  }
  return QWidget::event(event);
}

void PictureView::take_picture() {
  if (!picture_pending_) {
    return;
  }
  picture_pending_ = false;
  const Bitmap* picture = image_.Picture();
  if (picture == nullptr || picture->empty()) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (!shown_.empty()) {
      shown_ = Bitmap();
      frame_ = QImage();
      update();
    }
    return;
  }
  // A picture that covers the whole control hides what lies below it, so
  // that need not be painted first.
  setAttribute(Qt::WA_OpaquePaintEvent,
               picture->width() >= width() && picture->height() >= height());
  if (picture->width() != shown_.width() || picture->height() != shown_.height()) {
    shown_ = *picture;
    frame_ = QImage(picture->width(), picture->height(), QImage::Format_RGB32);
    convert_to_rgb32(shown_, QRect(0, 0, shown_.width(), shown_.height()), frame_);
    update();
    return;
  }
  const QRegion changed = take_changes(*picture);
  if (!changed.isEmpty()) {
    update(changed);
  }
}

QRegion PictureView::take_changes(const Bitmap& picture) {
  QRegion region;
  for (const Box& square : changed_squares(shown_, picture, kSquare)) {
    copy_box(picture, shown_, square);
    const QRect rect(square.left, square.top, square.right - square.left,
                     square.bottom - square.top);
    convert_to_rgb32(shown_, rect, frame_);
    region += rect;
  }
  return region;
}

void PictureView::paintEvent(QPaintEvent* /*event*/) {
  // A paint that comes first (a grab of the window) shows the new picture
  // too; the squares outside this paint are repainted after it.
  take_picture();
  if (frame_.isNull()) {
    return;
  }
  // Clipped to the region being painted.
  QPainter painter(this);
  painter.drawImage(0, 0, frame_);
}

}  // namespace davrinex::qt
