// The whole program on real widgets, as a user drives it: open an example
// log through the real file dialog, map the columns, seek, play for real
// ticks, pause, read the knobs off the window's picture, stop.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "file_dialog_driver.h"
#include "platform/file_registry.h"
#include "presentation/stick_view.h"
#include "qt_window_fixture.h"

namespace davrinex::qt {
namespace {

class OpenPlayTest : public QtWindowTest {
 protected:
  void Pick(const ui::TComboBox* selector, int presses) {
    QWidget* w = widget(selector);
    w->setFocus();
    for (int i = 0; i < presses; ++i) {
      QTest::keyClick(w, Qt::Key_Down);
    }
  }
  QImage Shown() { return window().grab().toImage(); }
};

TEST_F(OpenPlayTest, OpenMapSeekPlayPauseAndStopAnExampleLog) {
  ShowWindow();
  ASSERT_TRUE(WaitUntil([&] { return form().Img2->Picture() != nullptr; }));  // first tick

  const QString log = QStringLiteral(DAVRINEX_EXAMPLES_DIR "/flight.csv");
  AnswerFileDialog(log);
  QTest::mouseClick(widget(form().Button1), Qt::LeftButton);
  ASSERT_TRUE(LogLoaded) << "opened " << form().OpenDialog1->FileName() << ", boxes "
                         << ::testing::PrintToString(box().texts());
  EXPECT_EQ(form().OpenDialog1->FileName(), log.toStdString());
  EXPECT_EQ(LastFrame, 1799);
  ASSERT_TRUE(widget(form().Button2)->isEnabled());
  EXPECT_EQ(form().ComboBox1->Items().size(), 4u);

  // The user maps Roll, Nick, Yaw and Gas, which saves the mapping.
  Pick(form().ComboBox1, 1);
  Pick(form().ComboBox2, 2);
  Pick(form().ComboBox3, 3);
  Pick(form().ComboBox4, 4);
  EXPECT_EQ(form().ComboBox4->Text(), "Gas");
  EXPECT_TRUE(std::filesystem::exists(platform::default_store_path()));
  EXPECT_EQ(
      platform::default_store_path().string().rfind(qgetenv("XDG_CONFIG_HOME").toStdString(), 0),
      0u);

  // Seek by dragging the position slider about half way.
  auto* position = widget_as<QSlider>(form().TrackBar2);
  const QPoint thumb = thumb_centre(position);
  QTest::mousePress(position, Qt::LeftButton, {}, thumb);
  QTest::mouseMove(position, thumb + QPoint(200, 0));
  QTest::mouseMove(position, thumb + QPoint(400, 0));
  QTest::mouseRelease(position, Qt::LeftButton, {}, thumb + QPoint(400, 0));
  const int seeked = CurrentFrame;
  ASSERT_GT(seeked, 600);
  ASSERT_LT(seeked, 1200);

  // Play for real ticks at 100 ms, then pause.
  auto* play = widget_as<QPushButton>(form().Button2);
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(play->text(), "Pause");
  ASSERT_TRUE(WaitUntil([&] { return CurrentFrame >= seeked + 5; }));
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(play->text(), "Play");
  EXPECT_FALSE(form().Timer1->Enabled());
  EXPECT_EQ(widget_as<QSlider>(form().TrackBar2)->value(), CurrentFrame);

  // The knobs stand where the record puts them, off centre.
  QTest::qWait(20);  // the last frame's repaint
  const KnobCentres knobs = knob_centres(StickValues);
  EXPECT_TRUE(knobs.left != kLeftStickHome || knobs.right != kRightStickHome);
  const QImage shown = Shown();
  EXPECT_EQ(shown.pixelColor(220 + knobs.left.x, 12 + knobs.left.y), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(220 + knobs.right.x, 12 + knobs.right.y), QColor(Qt::black));
  if (knobs.left != kLeftStickHome) {
    EXPECT_NE(shown.pixelColor(220 + kLeftStickHome.x, 12 + kLeftStickHome.y), QColor(Qt::black));
  }

  // Stop: back to record 0.
  QTest::mouseClick(widget(form().Button3), Qt::LeftButton);
  EXPECT_EQ(CurrentFrame, 0);
  EXPECT_EQ(widget_as<QSlider>(form().TrackBar2)->value(), 0);
  EXPECT_EQ(widget_as<QLineEdit>(form().Edit1)->text(), "00:00,0");
  EXPECT_TRUE(box().shown().empty());
}

TEST_F(OpenPlayTest, ACancelledDialogLeavesTheWindowReset) {
  ShowWindow();
  WhenFileDialogOpens([](QFileDialog* dialog) { dialog->reject(); });
  QTest::mouseClick(widget(form().Button1), Qt::LeftButton);
  EXPECT_FALSE(LogLoaded);
  EXPECT_FALSE(widget(form().Button2)->isEnabled());
  EXPECT_TRUE(box().shown().empty());
}

TEST_F(OpenPlayTest, AMissingFileTypedIntoTheDialogShowsTheErrorBox) {
  ShowWindow();
  AnswerFileDialog(QStringLiteral(DAVRINEX_EXAMPLES_DIR "/no-such-flight.csv"));
  QTest::mouseClick(widget(form().Button1), Qt::LeftButton);
  EXPECT_FALSE(LogLoaded);
  ASSERT_EQ(box().shown().size(), 1u);
  EXPECT_EQ(box().shown()[0].text, "File not found.");
  EXPECT_EQ(box().shown()[0].title, "Davrinex");
}

}  // namespace
}  // namespace davrinex::qt
