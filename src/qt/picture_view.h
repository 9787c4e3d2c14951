// The view of a TImage: the stick view's picture, repainted in the squares
// that changed.
#pragma once

#include <QImage>
#include <QWidget>

#include "presentation/bitmap.h"
#include "ui/controls.h"

namespace davrinex::qt {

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

  ui::TImage& image_;
  Bitmap shown_;                  // the picture shown now; empty for none
  QImage frame_;                  // the same in the screen's format
  bool picture_pending_ = false;  // a new picture waits to be taken over
};

}  // namespace davrinex::qt
