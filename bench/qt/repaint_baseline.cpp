// The baseline of playback_window: a minimal Qt program that shows the
// 640 x 222 transmitter picture and repaints it at every tick of a 1 ms
// precise QTimer, nothing else. Same display, same measurement.
//
//   repaint_baseline [SECONDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "assets.h"
#include "process_cpu.h"

namespace {

class Picture : public QWidget {
 public:
  explicit Picture(QImage image) : image_(std::move(image)) { setFixedSize(image_.size()); }
  long long paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
    ++paints;
  }

 private:
  QImage image_;
};

}  // namespace

int main(int argc, char* argv[]) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  QApplication application(argc, argv);
  const auto bytes = davrinex::assets::transmitter_bmp();
  Picture picture(QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"));
  picture.show();

  long long ticks = 0;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    picture.update();
  });

  QElapsedTimer clock;
  double cpu_start = 0;
  long long paints_start = 0;
  QTimer::singleShot(300, [&] {
    timer.start(1);
    paints_start = picture.paints;
    cpu_start = davrinex::bench::process_cpu_seconds();
    clock.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), [&] { QApplication::quit(); });
  });
  QApplication::exec();
  const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  davrinex::bench::report_run("repaint_baseline", ticks, picture.paints - paints_start,
                              davrinex::bench::process_cpu_seconds() - cpu_start, elapsed);
  return 0;
}
