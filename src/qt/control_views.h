// One Qt widget per kind of control. Each shows its control's whole state
// again on state_changed(), with its signals blocked, so that changes made
// by program code never come back into the layer; the user's input goes
// into the layer's User...() calls, after which the widget shows the state
// the layer then holds. A view must not outlive its control.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>
#include <cstdint>

#include "ui/controls.h"

namespace davrinex::qt {

// Place, size, visibility, enabled state and font, which every kind shares.
void show_control_basics(QWidget& widget, const ui::TControl& control);

// The widget for `control`, made as a child of `parent` and attached to the
// control as its view; nullptr for a kind that has no widget.
QWidget* make_control_view(ui::TControl& control, QWidget* parent);

// Whether the user can put the focus on this kind of widget.
bool takes_focus(const ui::TControl& control);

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
  std::uint64_t shown_clearing_ = 0;  // the list's clearing whose entries are shown
};

class CheckBoxView : public QCheckBox, public ui::ControlView {
 public:
  CheckBoxView(ui::TCheckBox& check, QWidget* parent);
  ~CheckBoxView() override;
  void state_changed() override;

 private:
  ui::TCheckBox& check_;
};

class TrackBarView : public QSlider, public ui::ControlView {
 public:
  TrackBarView(ui::TTrackBar& track, QWidget* parent);
  ~TrackBarView() override;
  void state_changed() override;

 private:
  void notify();

  ui::TTrackBar& track_;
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
class PictureView : public QWidget, public ui::ControlView {
 public:
  PictureView(ui::TImage& image, QWidget* parent);
  ~PictureView() override;
  void state_changed() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ui::TImage& image_;
};

}  // namespace davrinex::qt
