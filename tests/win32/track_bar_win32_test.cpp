// The position slider of the program's window on the common-controls track
// bar: the same picture as a track bar given the layer's settings as they
// are, at a range whose marks lie pixels apart and at one where many fall
// on each pixel; no more marks to draw than the bar has pixels; a thumb
// move that repaints the thumb, not the whole bar. And the stick view,
// which repaints only the squares of a new frame that changed.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Unit1.h"
#include "app/memory_registry.h"
#include "win32/form_window.h"
#include "win32/win32_platform.h"

namespace davrinex::win32 {
namespace {

int ClientWidth(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client.right - client.left;
}

// What the bar paints, through WM_PRINTCLIENT into a 32-bit picture.
std::vector<std::uint32_t> Picture(HWND bar) {
  RECT client{};
  GetClientRect(bar, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageA(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(client.right * client.bottom));
  std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

class TrackBarWin32Test : public ::testing::Test {
 protected:
  TrackBarWin32Test() : platform_(GetModuleHandleA(nullptr)), application_(platform_) {
    ResetProcessValues();
    application_.SetTitle("Davrinex");
    form_ = std::make_unique<TForm1>(application_, registry_);
    window_ = std::make_unique<FormWindow>(*form_, platform_);
    bar_ = window_->native(*form_->TrackBar2);
  }
  ~TrackBarWin32Test() override {
    if (reference_ != nullptr) {
      DestroyWindow(reference_);
    }
    window_.reset();
    form_.reset();
  }

  // A track bar of the same kind, place and settings, given the layer's
  // range, frequency and position as they are.
  HWND Reference() {
    if (reference_ == nullptr) {
      RECT bounds{};
      GetWindowRect(bar_, &bounds);
      MapWindowPoints(nullptr, GetParent(bar_), reinterpret_cast<POINT*>(&bounds), 2);
      reference_ = CreateWindowExA(
          0, TRACKBAR_CLASSA, "", WS_CHILD | TBS_HORZ | TBS_TOP | TBS_AUTOTICKS | TBS_FIXEDLENGTH,
          bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
          GetParent(bar_), nullptr, GetModuleHandleA(nullptr), nullptr);
      SendMessageA(reference_, TBM_SETTHUMBLENGTH, form_->TrackBar2->ThumbLength(), 0);
    }
    const ui::TTrackBar& bar = *form_->TrackBar2;
    SendMessageA(reference_, TBM_SETRANGEMIN, FALSE, bar.Min());
    SendMessageA(reference_, TBM_SETRANGEMAX, FALSE, bar.Max());
    SendMessageA(reference_, TBM_SETTICFREQ, static_cast<WPARAM>(bar.Frequency()), 0);
    SendMessageA(reference_, TBM_SETPOS, TRUE, bar.Position());
    return reference_;
  }

  Win32Platform platform_;
  ui::TApplication application_;
  testing::MemoryRegistry registry_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<FormWindow> window_;
  HWND bar_ = nullptr;
  HWND reference_ = nullptr;
};

TEST_F(TrackBarWin32Test, LooksAsTheControlWithTheLayersMarksWhereverTheyFall) {
  struct Case {
    int max;
    int position;
  };
  // Marks about 8 pixels apart; then about 7.7 marks on each pixel.
  for (const Case c : {Case{100, 0}, Case{100, 37}, Case{100, 100}, Case{65000, 0},
                       Case{65000, 32123}, Case{65000, 65000}}) {
    form_->TrackBar2->SetMax(c.max);
    form_->TrackBar2->SetPosition(c.position);
    EXPECT_TRUE(Picture(bar_) == Picture(Reference()))
        << "range 0 to " << c.max << ", at " << c.position;
  }
}

TEST_F(TrackBarWin32Test, AtARangeOf65000TheBarHasNoMoreMarksThanPixels) {
  form_->TrackBar2->SetMax(65000);
  // The control draws one line for each mark, the first and last included.
  EXPECT_EQ(SendMessageA(Reference(), TBM_GETNUMTICS, 0, 0), 6501);
  EXPECT_LE(SendMessageA(bar_, TBM_GETNUMTICS, 0, 0), ClientWidth(bar_));
  // A range whose marks lie pixels apart keeps the layer's frequency.
  form_->TrackBar2->SetMax(1000);
  EXPECT_EQ(SendMessageA(bar_, TBM_GETNUMTICS, 0, 0), 101);
}

TEST_F(TrackBarWin32Test, AThumbMoveRepaintsTheThumbOnlyAndOnlyWhenItMoves) {
  form_->TrackBar2->SetMax(65000);
  window_->show(SW_SHOWNA);
  UpdateWindow(window_->window());
  form_->TrackBar2->SetPosition(30000);
  UpdateWindow(window_->window());
  RECT dirty{};
  ASSERT_FALSE(GetUpdateRect(bar_, &dirty, FALSE));

  // Steps of one unit, far less than a pixel: only one that brings the
  // thumb onto other pixels repaints anything.
  for (int position = 30001; position <= 30005; ++position) {
    RECT before{};
    SendMessageA(bar_, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&before));
    form_->TrackBar2->SetPosition(position);
    RECT after{};
    SendMessageA(bar_, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(GetUpdateRect(bar_, &dirty, FALSE) != FALSE, EqualRect(&before, &after) == FALSE)
        << "at " << position;
    EXPECT_EQ(SendMessageA(bar_, TBM_GETPOS, 0, 0), position);
    UpdateWindow(window_->window());
  }

  form_->TrackBar2->SetPosition(32000);  // about 26 pixels on
  ASSERT_TRUE(GetUpdateRect(bar_, &dirty, FALSE));
  EXPECT_LT(dirty.right - dirty.left, ClientWidth(bar_) / 4);
}

TEST_F(TrackBarWin32Test, ANewFrameRepaintsOnlyTheSquaresThatChanged) {
  HWND view = window_->native(*form_->Img2);
  Bitmap frame = *form_->Img1->Picture();
  form_->Img2->SetPicture(frame);
  window_->show(SW_SHOWNA);
  UpdateWindow(window_->window());
  RECT dirty{};
  ASSERT_FALSE(GetUpdateRect(view, &dirty, FALSE));

  form_->Img2->SetPicture(frame);  // the same frame again
  EXPECT_FALSE(GetUpdateRect(view, &dirty, FALSE));
  frame.set_pixel(100, 40, Rgb{1, 2, 3});
  form_->Img2->SetPicture(frame);
  ASSERT_TRUE(GetUpdateRect(view, &dirty, FALSE));
  EXPECT_EQ(dirty.left, 96);
  EXPECT_EQ(dirty.top, 32);
  EXPECT_EQ(dirty.right, 112);
  EXPECT_EQ(dirty.bottom, 48);
  UpdateWindow(window_->window());
  HDC dc = GetDC(view);
  EXPECT_EQ(GetPixel(dc, 100, 40), RGB(1, 2, 3));
  ReleaseDC(view, dc);
}

}  // namespace
}  // namespace davrinex::win32
