#include "qt/track_bar_view.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionSlider>

#include "qt/view_basics.h"

namespace davrinex::qt {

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

}  // namespace davrinex::qt
