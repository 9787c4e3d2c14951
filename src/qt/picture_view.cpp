#include "qt/picture_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QRegion>

#include "presentation/changed_squares.h"
#include "qt/view_basics.h"

namespace davrinex::qt {
namespace {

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
  const Bitmap none;
  const Bitmap& now = picture != nullptr ? *picture : none;
  // A picture that covers the whole control hides what lies below it, so
  // that need not be painted first.
  setAttribute(Qt::WA_OpaquePaintEvent,
               !now.empty() && now.width() >= width() && now.height() >= height());
  const PictureChanges changes = take_changes(shown_, now);
  if (changes.whole) {
    frame_ = QImage();
    if (!shown_.empty()) {
      frame_ = QImage(shown_.width(), shown_.height(), QImage::Format_RGB32);
      convert_to_rgb32(shown_, QRect(0, 0, shown_.width(), shown_.height()), frame_);
    }
    update();
    return;
  }
  QRegion changed;
  for (const Box& square : changes.squares) {
    const QRect rect(square.left, square.top, square.right - square.left,
                     square.bottom - square.top);
    convert_to_rgb32(shown_, rect, frame_);
    changed += rect;
  }
  if (!changed.isEmpty()) {
    update(changed);
  }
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
