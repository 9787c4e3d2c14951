// The fixture of the tests on real widgets: the real TForm1 shown by the Qt
// window, on the Qt platform with real timers and the real file dialog, but
// with the error box captured so that a test can read it. The settings file
// lies below the temporary XDG_CONFIG_HOME that the test main sets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "Unit1.h"
#include "platform/file_registry.h"
#include "qt/form_window.h"
#include "qt/qt_platform.h"
#include "support/fake_platform.h"

namespace davrinex::qt {

// Where the slider's thumb is shown now, in the slider's coordinates.
inline QRect thumb_rect(const QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  option.upsideDown = slider->invertedAppearance();
  option.subControls = QStyle::SC_All;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                         slider);
}

// Where the user grabs the slider's thumb.
inline QPoint thumb_centre(QSlider* slider) {
  return thumb_rect(slider).center();
}

class CapturedBoxPlatform : public QtPlatform {
 public:
  ui::MessageBoxBackend& message_box() override { return box; }
  davrinex::testing::CapturedMessageBox box;
};

class QtWindowTest : public ::testing::Test {
 protected:
  QtWindowTest() {
    ResetProcessValues();
    DecimalSeparator = ',';
    application_.SetTitle("Davrinex");
  }
  ~QtWindowTest() override {
    window_.reset();
    form_.reset();
  }

  // Creates the window as the program does and shows it, active.
  void ShowWindow() {
    form_ = std::make_unique<TForm1>(application_, registry_);
    window_ = std::make_unique<FormWindow>(*form_);
    platform_.set_owner(window_.get());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  TForm1& form() { return *form_; }
  FormWindow& window() { return *window_; }
  QWidget* widget(const ui::TControl* control) { return window_->widget_for(*control); }
  template <class W>
  W* widget_as(const ui::TControl* control) {
    return dynamic_cast<W*>(widget(control));
  }
  davrinex::testing::CapturedMessageBox& box() { return platform_.box; }

  // Runs the event loop until `done` holds; false after timeout_ms.
  static bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
      if (deadline.hasExpired()) {
        return false;
      }
      QTest::qWait(5);
    }
    return true;
  }

 private:
  CapturedBoxPlatform platform_;
  ui::TApplication application_{platform_};
  platform::FileRegistry registry_{platform::default_store_path()};
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<FormWindow> window_;
};

}  // namespace davrinex::qt
