// One Qt widget per kind of control. Each shows its control's whole state
// again on state_changed(), with its signals blocked, so that changes made
// by program code never come back into the layer; the user's input goes
// into the layer's User...() calls, after which the widget shows the state
// the layer then holds. A view must not outlive its control.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QSlider>
#include <QStyle>
#include <QWidget>
#include <cstdint>

#include "ui/controls.h"
#include "ui/item_text.h"

namespace davrinex::qt {

// Place, size, visibility, enabled state and font, which every kind shares.
void show_control_basics(QWidget& widget, const ui::TControl& control);

// The widget for `control`, made as a child of `parent` and attached to the
// control as its view.
QWidget* make_control_view(ui::TControl& control, QWidget* parent);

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
  ui::TextEncoding encoding_ = ui::TextEncoding::cp1250;  // how the entries show
  std::uint64_t shown_clearing_ = 0;  // the list's clearing whose entries are shown
  ui::ItemEncoding followed_;         // the encoding of the entries since then
};

class CheckBoxView : public QCheckBox, public ui::ControlView {
 public:
  CheckBoxView(ui::TCheckBox& check, QWidget* parent);
  ~CheckBoxView() override;
  void state_changed() override;

 private:
  ui::TCheckBox& check_;
};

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

// Shows the image's picture at its own size from the top-left corner,
// clipped to the control; nothing while there is no picture.
//
// The view keeps the picture it shows, also in the screen's pixel format.
// A new picture is compared with it in squares: only the squares that
// differ are taken over and repainted, so a frame in which the knobs move
// repaints the knobs, not the whole transmitter. The comparison waits for
// the event loop (or the next paint), so pictures set one after another
// in one handler are compared once.
class PictureView : public QWidget, public ui::ControlView {
 public:
  PictureView(ui::TImage& image, QWidget* parent);
  ~PictureView() override;
  void state_changed() override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Takes over what changed in the image's picture and repaints that.
  void take_picture();
  // Takes over the squares of `picture` that differ from the one shown;
  // gives where they lie.
  QRegion take_changes(const Bitmap& picture);

  ui::TImage& image_;
  Bitmap shown_;                  // the picture shown now; empty for none
  QImage frame_;                  // the same in the screen's format
  bool picture_pending_ = false;  // a new picture waits to be taken over
};

}  // namespace davrinex::qt
