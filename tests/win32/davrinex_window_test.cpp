// The program's window TForm1 shown through the Win32 binding: its frame,
// place and size, the slider settings, the focus and the tab order.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "Unit1.h"
#include "app/memory_registry.h"
#include "win32/form_window.h"
#include "win32/win32_platform.h"

namespace davrinex::win32 {
namespace {

class DavrinexWindowTest : public ::testing::Test {
 protected:
  DavrinexWindowTest() : platform_(GetModuleHandleA(nullptr)), application_(platform_) {
    ResetProcessValues();
    application_.SetTitle("Davrinex");
    form_ = std::make_unique<TForm1>(application_, registry_);
    window_ = std::make_unique<FormWindow>(*form_, platform_);
  }
  ~DavrinexWindowTest() override {
    window_.reset();
    form_.reset();
  }
  HWND Native(const ui::TControl* control) const { return window_->native(*control); }

  Win32Platform platform_;
  ui::TApplication application_;
  testing::MemoryRegistry registry_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<FormWindow> window_;
};

TEST_F(DavrinexWindowTest, WindowIsPlacedAndSizedAsLaidOut) {
  RECT outer{};
  GetWindowRect(window_->window(), &outer);
  EXPECT_EQ(outer.left, 225);
  EXPECT_EQ(outer.top, 321);
  RECT client{};
  GetClientRect(window_->window(), &client);
  EXPECT_EQ(client.right, 871);
  EXPECT_EQ(client.bottom, 265);
  char caption[64] = {};
  GetWindowTextA(window_->window(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Davrinex V1.0");
}

TEST_F(DavrinexWindowTest, SlidersHaveTheirRangesAndThumbs) {
  HWND position = Native(form_->TrackBar2);
  EXPECT_EQ(SendMessageA(position, TBM_GETRANGEMAX, 0, 0), 1000);
  EXPECT_EQ(SendMessageA(position, TBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessageA(position, TBM_GETTHUMBLENGTH, 0, 0), 18);
  HWND speed = Native(form_->TrackBar1);
  EXPECT_EQ(SendMessageA(speed, TBM_GETRANGEMAX, 0, 0), 220);
  EXPECT_EQ(SendMessageA(speed, TBM_GETPOS, 0, 0), 110);
  EXPECT_EQ(SendMessageA(speed, TBM_GETTHUMBLENGTH, 0, 0), 15);
  EXPECT_EQ(SendMessageA(speed, TBM_GETNUMTICS, 0, 0), 23);  // every 10 from 0 to 220
}

TEST_F(DavrinexWindowTest, TabWalksTheEnabledControlsInLayoutOrder) {
  const std::vector<HWND> expected = {
      Native(form_->Button1),   Native(form_->ComboBox1), Native(form_->ComboBox2),
      Native(form_->ComboBox3), Native(form_->ComboBox4), Native(form_->CheckBox1),
      Native(form_->CheckBox2), Native(form_->CheckBox3), Native(form_->CheckBox4),
      Native(form_->Edit1),     Native(form_->TrackBar1), Native(form_->Edit2),
      Native(form_->TrackBar2)};
  std::vector<HWND> walked;
  HWND at = GetNextDlgTabItem(window_->window(), nullptr, FALSE);
  for (std::size_t i = 0; i < expected.size() && at != nullptr; ++i) {
    walked.push_back(at);
    at = GetNextDlgTabItem(window_->window(), at, FALSE);
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(at, Native(form_->Button1));  // and round again
}

TEST_F(DavrinexWindowTest, ShowingTheWindowFocusesOpen) {
  window_->show(SW_SHOWNORMAL);
  EXPECT_EQ(GetFocus(), Native(form_->Button1));
}

TEST_F(DavrinexWindowTest, PlayingControlsStartDisabled) {
  EXPECT_FALSE(IsWindowEnabled(Native(form_->Button2)));
  EXPECT_FALSE(IsWindowEnabled(Native(form_->Button3)));
  EXPECT_TRUE(IsWindowEnabled(Native(form_->Button1)));
  EXPECT_FALSE(IsWindowVisible(Native(form_->Img1)));
}

}  // namespace
}  // namespace davrinex::win32
