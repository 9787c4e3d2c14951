// The view of a TTrackBar: a QSlider that shows the layer's range,
// position and tick marks, and turns the user's moves into UserNotify().
#pragma once

#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QSlider>
#include <QStyle>

#include "ui/controls.h"

class QStyleOptionSlider;

namespace davrinex::qt {

// The style draws the groove and the thumb at every paint, but the tick
// marks only once, into a row kept until the range, the size or the look
// changes: with a tick every 10 units on a range of 65,000 the marks are
// far more than the pixels they fall on, and a paint then costs no more
// than one without them. A move of the thumb repaints only the columns of
// its old and new places, and nothing when it stays on the same pixels.
class TrackBarView : public QSlider, public ui::ControlView {
 public:
  TrackBarView(ui::TTrackBar& track, QWidget* parent);
  ~TrackBarView() override;
  void state_changed() override;

  // How often the row of tick marks has been drawn.
  int tick_rows_drawn() const { return tick_rows_drawn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void sliderChange(SliderChange change) override;

 private:
  // What the tick marks' picture depends on.
  struct TickLook {
    QRect rect;
    int minimum = 0;
    int maximum = 0;
    int interval = 0;
    int single_step = 0;
    int page_step = 0;
    int position = 0;  // where the marks are (above, below, both)
    bool upside_down = false;
    QStyle::State state;
    qint64 palette_key = 0;
    QPalette::ColorGroup colour_group = QPalette::Active;
    const QStyle* style = nullptr;
    qreal pixel_ratio = 1;
    friend bool operator==(const TickLook&, const TickLook&) = default;
  };

  void notify();
  QRect handle_rect() const;
  const QPixmap& tick_row(const QStyleOptionSlider& option);

  ui::TTrackBar& track_;
  QPixmap tick_row_;
  TickLook tick_look_;
  int tick_rows_drawn_ = 0;
  QRect shown_handle_;  // where the thumb was last shown
};

}  // namespace davrinex::qt
