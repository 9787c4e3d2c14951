// What a playback tick repaints in the real window, and the sliders' view:
// the same picture as the style's own slider, at a range whose tick marks
// lie pixels apart and at one where many marks fall on each pixel; a paint
// that costs the same at any range; a thumb move that repaints only its own
// columns; a tick that repaints only the knobs, the time and the thumb.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QRegion>
#include <QSlider>
#include <memory>
#include <vector>

#include "Unit1.h"
#include "file_dialog_driver.h"
#include "qt/track_bar_view.h"
#include "qt_window_fixture.h"

namespace davrinex::qt {
namespace {

// A paint device that draws nothing and counts what it is asked to draw.
class CountingEngine : public QPaintEngine {
 public:
  CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return User; }

  void drawLines(const QLine*, int count) override { lines += count; }
  void drawLines(const QLineF*, int count) override { lines += count; }
  void drawPoints(const QPointF*, int count) override { other += count; }
  void drawPoints(const QPoint*, int count) override { other += count; }
  void drawRects(const QRect*, int count) override { other += count; }
  void drawRects(const QRectF*, int count) override { other += count; }
  void drawEllipse(const QRectF&) override { ++other; }
  void drawPath(const QPainterPath&) override { ++other; }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++other; }
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++other; }
  void drawTextItem(const QPointF&, const QTextItem&) override { ++other; }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++other; }
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++other; }
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    ++other;
  }

  int lines = 0;
  int other = 0;  // every other drawing command
};

class CountingDevice : public QPaintDevice {
 public:
  explicit CountingDevice(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &engine; }
  mutable CountingEngine engine;

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return QPaintDevice::metric(metric);
    }
  }

 private:
  QSize size_;
};

// Gathers the regions that the widgets of a window paint, in the window's
// coordinates.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* window) : window_(window) {
    watch(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
      watch(child);
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = static_cast<QWidget*>(watched);
      const QRegion region = static_cast<QPaintEvent*>(event)->region();
      painted += region.translated(widget->mapTo(window_, QPoint(0, 0)));
      widgets.push_back(widget);
    }
    return false;
  }
  QRegion painted;
  std::vector<QWidget*> widgets;

 private:
  void watch(QWidget* widget) { widget->installEventFilter(this); }
  QWidget* window_;
};

class TrackBarViewTest : public QtWindowTest {
 protected:
  void SetUp() override {
    ShowWindow();
    // The first tick, which stops the timer, so that nothing else changes.
    ASSERT_TRUE(WaitUntil([&] { return form().Img2->Picture() != nullptr; }));
    view_ = widget_as<TrackBarView>(form().TrackBar2);
    ASSERT_NE(view_, nullptr);
  }

  // The style's own slider beside the view, set up the same way.
  std::unique_ptr<QSlider> Reference() {
    auto slider = std::make_unique<QSlider>(Qt::Horizontal, view_->parentWidget());
    slider->setGeometry(view_->geometry());
    slider->setFont(view_->font());
    slider->setPalette(view_->palette());
    slider->setFocusPolicy(view_->focusPolicy());
    slider->setTickPosition(view_->tickPosition());
    slider->setTickInterval(view_->tickInterval());
    slider->setSingleStep(view_->singleStep());
    slider->setPageStep(view_->pageStep());
    slider->setRange(view_->minimum(), view_->maximum());
    slider->setValue(view_->value());
    slider->lower();
    slider->show();
    return slider;
  }

  QRect InWindow(const QWidget* widget, const QRect& rect) {
    return rect.translated(widget->mapTo(&window(), QPoint(0, 0)));
  }

  TrackBarView* view_ = nullptr;
};

TEST_F(TrackBarViewTest, LooksAsTheStylesOwnSliderWhereverTheMarksFall) {
  struct Case {
    int max;
    int position;
  };
  // Marks 8 pixels apart; then about 7.6 marks on each pixel.
  for (const Case c : {Case{100, 0}, Case{100, 37}, Case{100, 100}, Case{65000, 0},
                       Case{65000, 32123}, Case{65000, 65000}}) {
    form().TrackBar2->SetMax(c.max);
    form().TrackBar2->SetPosition(c.position);
    const auto reference = Reference();
    const QImage expected = reference->grab().toImage();
    const QImage shown = view_->grab().toImage();
    EXPECT_EQ(shown, expected) << "range 0 to " << c.max << ", at " << c.position;
  }
}

TEST_F(TrackBarViewTest, APaintAtARangeOf65000DrawsNoMoreLinesThanThereArePixels) {
  form().TrackBar2->SetMax(65000);
  const auto reference = Reference();
  CountingDevice own_device(view_->size());
  reference->render(&own_device);
  // The style's own slider: a line for every mark, 6,501 of them.
  EXPECT_GT(own_device.engine.lines, 6000);

  const int rows_before = view_->tick_rows_drawn();
  for (int position = 0; position < 65000; position += 650) {
    form().TrackBar2->SetPosition(position);
    CountingDevice device(view_->size());
    view_->render(&device);
    EXPECT_LE(device.engine.lines, view_->width()) << "at " << position;
    EXPECT_LE(device.engine.other, 40) << "at " << position;
  }
  // The row of marks was drawn once for the new range, then reused.
  EXPECT_LE(view_->tick_rows_drawn() - rows_before, 1);
}

TEST_F(TrackBarViewTest, AThumbMoveRepaintsOnlyTheColumnsOfItsOldAndNewPlaces) {
  form().TrackBar2->SetMax(65000);
  form().TrackBar2->SetPosition(32000);
  QTest::qWait(20);
  const QRect slider = InWindow(view_, view_->rect());
  const QRect old_thumb = InWindow(view_, thumb_rect(view_));
  PaintRecorder recorder(&window());

  // One unit on 65,000 is far less than a pixel: nothing to repaint.
  form().TrackBar2->SetPosition(32001);
  QTest::qWait(20);
  EXPECT_TRUE(recorder.painted.intersected(slider).isEmpty());

  form().TrackBar2->SetPosition(34000);
  QTest::qWait(20);
  const QRect new_thumb = InWindow(view_, thumb_rect(view_));
  ASSERT_NE(new_thumb, old_thumb);
  const QRect painted = recorder.painted.intersected(slider).boundingRect();
  EXPECT_EQ(painted.left(), old_thumb.left());
  EXPECT_EQ(painted.right(), new_thumb.right());
}

TEST_F(TrackBarViewTest, TicksRepaintOnlyTheKnobsTheTimeAndTheThumb) {
  AnswerFileDialog(QStringLiteral(DAVRINEX_EXAMPLES_DIR "/flight.csv"));
  QTest::mouseClick(widget(form().Button1), Qt::LeftButton);
  ASSERT_TRUE(LogLoaded);
  form().TrackBar2->SetPosition(900);
  QTest::qWait(20);
  auto* time = widget(form().Edit1);
  auto* view = widget(form().Img2);
  const QRect old_thumb = InWindow(view_, thumb_rect(view_));
  PaintRecorder recorder(&window());

  // Ten ticks as the timer delivers them: each shows the next record.
  for (int tick = 0; tick < 10; ++tick) {
    form().Timer1->Tick();
    QTest::qWait(5);
  }
  ASSERT_EQ(CurrentFrame, 910);
  const QRect new_thumb = InWindow(view_, thumb_rect(view_));
  const QRegion changed = QRegion(InWindow(time, time->rect())) + InWindow(view, view->rect()) +
                          QRect(old_thumb.left(), InWindow(view_, view_->rect()).top(),
                                new_thumb.right() - old_thumb.left() + 1, view_->height());
  EXPECT_FALSE(recorder.painted.isEmpty());
  // Of the stick view, only the squares around the knobs; and it shows
  // the frame of the record reached.
  int view_area = 0;
  for (const QRect& part : recorder.painted.intersected(InWindow(view, view->rect()))) {
    view_area += part.width() * part.height();
  }
  EXPECT_LT(view_area, view->width() * view->height() / 4);
  const Bitmap& frame = *form().Img2->Picture();
  const QImage expected(frame.data(), frame.width(), frame.height(),
                        static_cast<qsizetype>(frame.stride()), QImage::Format_BGR888);
  EXPECT_EQ(view->grab().toImage().convertToFormat(QImage::Format_RGB32),
            expected.copy(view->rect()).convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(recorder.painted.subtracted(changed), QRegion())
      << "painted outside: "
      << ::testing::PrintToString(recorder.painted.subtracted(changed).boundingRect());
}

}  // namespace
}  // namespace davrinex::qt
