// The Windows platform services: system timers delivered by the message
// loop, a refused timer, the error box through MessageBoxA and the text of
// the start-up error box.
#include "win32/win32_platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace davrinex::win32 {
namespace {

// Takes messages until `done` holds; false if it never does. The guard only
// keeps a broken test from hanging.
template <class Done>
bool PumpUntil(Done done) {
  const ULONGLONG give_up = GetTickCount64() + 20000;
  MSG message;
  while (!done()) {
    if (GetTickCount64() > give_up) {
      return false;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&message);
    }
  }
  return true;
}

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest()
      : platform_(GetModuleHandleA(nullptr)), application_(platform_), form_(application_) {
    application_.SetTitle("Davrinex");
  }

  Win32Platform platform_;
  ui::TApplication application_;
  ui::TForm form_;
};

TEST_F(PlatformTest, TimerTicksComeThroughTheMessageLoopUntilItIsSwitchedOff) {
  auto* timer = form_.Create<ui::TTimer>("Timer1");
  int ticks = 0;
  timer->SetInterval(1);
  timer->SetOnTimer([&](ui::TObject*) {
    if (++ticks == 3) {
      timer->SetEnabled(false);
    }
  });
  ASSERT_TRUE(timer->Running());
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  EXPECT_FALSE(timer->Running());
  // KillTimer took any pending tick out of the queue.
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, platform_.timer_window(), WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(ticks, 3);
}

// A platform whose timers live on a window that is gone: the system refuses
// each of them.
class RefusingPlatform : public ui::Platform {
 public:
  explicit RefusingPlatform(Win32Platform& real) : real_(real) {
    gone_ =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    DestroyWindow(gone_);
  }
  std::unique_ptr<ui::TimerBackend> create_timer(ui::TTimer&) override {
    return create_timer_on(gone_, 1);
  }
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override {
    return real_.create_file_dialog();
  }
  ui::MessageBoxBackend& message_box() override { return real_.message_box(); }

 private:
  Win32Platform& real_;
  HWND gone_;
};

TEST_F(PlatformTest, ARefusedTimerRaisesNotEnoughTimers) {
  RefusingPlatform refusing(platform_);
  ui::TApplication application(refusing);
  ui::TForm form(application);
  auto* timer = form.Create<ui::TTimer>("Timer1");
  try {
    timer->SetOnTimer([](ui::TObject*) {});
    ADD_FAILURE() << "no error";
  } catch (const ui::EOutOfResources& error) {
    EXPECT_STREQ(error.what(), "Not enough timers available");
  }
  EXPECT_FALSE(timer->Running());
}

// Catches the next message box of this thread as it opens, notes its
// title, text and icon, and presses OK.
class BoxCatcher {
 public:
  BoxCatcher() {
    current_ = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~BoxCatcher() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  std::string title;
  std::string text;
  bool has_stop_icon = false;
  int boxes = 0;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    HWND box = reinterpret_cast<HWND>(wparam);
    char name[16] = {};
    if (code == HCBT_ACTIVATE && current_ != nullptr && GetClassNameA(box, name, sizeof name) &&
        std::string(name) == "#32770" && box != current_->last_) {
      current_->last_ = box;
      char buffer[512] = {};
      GetWindowTextA(box, buffer, sizeof buffer);
      current_->title = buffer;
      GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);  // the message's static text
      current_->text = buffer;
      // The icon's static: id 20 on Windows, 1088 in Wine's template.
      HWND icon = GetDlgItem(box, 20);
      if (icon == nullptr) {
        icon = GetDlgItem(box, 1088);
      }
      current_->has_stop_icon =
          icon != nullptr && reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)) ==
                                 LoadIconA(nullptr, IDI_HAND);
      ++current_->boxes;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static inline BoxCatcher* current_ = nullptr;
  HHOOK hook_;
  HWND last_ = nullptr;
};

TEST_F(PlatformTest, AnErrorInAnEventIsShownInAStopBoxTitledDavrinex) {
  BoxCatcher catcher;
  application_.RunEvent([] { throw std::runtime_error("File not found"); });
  EXPECT_EQ(catcher.boxes, 1);
  EXPECT_EQ(catcher.title, "Davrinex");
  EXPECT_EQ(catcher.text, "File not found.");
  EXPECT_TRUE(catcher.has_stop_icon);
}

// Notes where the file dialog stands when it opens and what its lists hold,
// then cancels it.
class DialogCanceller {
 public:
  DialogCanceller() {
    current_ = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~DialogCanceller() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  RECT rect{};
  int dialogs = 0;
  // The entries of each drop-down list of the dialog, and the one chosen in
  // each; the file types are among them.
  std::vector<std::vector<std::string>> lists;
  std::vector<int> chosen;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    HWND dialog = reinterpret_cast<HWND>(wparam);
    char name[16] = {};
    if (code == HCBT_ACTIVATE && current_ != nullptr && current_->dialogs == 0 &&
        GetClassNameA(dialog, name, sizeof name) && std::string(name) == "#32770") {
      ++current_->dialogs;
      GetWindowRect(dialog, &current_->rect);
      current_->dialog_ = dialog;
      // The lists are filled while the dialog opens: they are read from
      // its message loop, which then cancels it.
      SetTimer(nullptr, 0, 0, ReadAndCancel);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static void CALLBACK ReadAndCancel(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (current_ != nullptr) {
      EnumChildWindows(current_->dialog_, NoteList, 0);
      PostMessageA(current_->dialog_, WM_COMMAND, IDCANCEL, 0);
    }
  }
  static BOOL CALLBACK NoteList(HWND child, LPARAM) {
    char name[16] = {};
    if (GetClassNameA(child, name, sizeof name) && std::string(name) == "ComboBox") {
      std::vector<std::string> entries;
      const auto count = static_cast<int>(SendMessageA(child, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        char text[256] = {};
        if (SendMessageA(child, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 256) {
          SendMessageA(child, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        }
        entries.emplace_back(text);
      }
      current_->lists.push_back(entries);
      current_->chosen.push_back(static_cast<int>(SendMessageA(child, CB_GETCURSEL, 0, 0)));
    }
    return TRUE;
  }
  static inline DialogCanceller* current_ = nullptr;
  HHOOK hook_;
  HWND dialog_ = nullptr;  // the dialog that opened
};

TEST_F(PlatformTest, FileDialogOpensCentredWithAThirdOfTheFreeHeightAboveAndCancelGivesNothing) {
  DialogCanceller canceller;
  EXPECT_FALSE(platform_.create_file_dialog()->run("", {{"CSV files", "*csv"}}).has_value());
  ASSERT_EQ(canceller.dialogs, 1);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const RECT& rect = canceller.rect;
  const int left_free = rect.left - work.left;
  const int right_free = work.right - rect.right;
  const int top_free = rect.top - work.top;
  const int bottom_free = work.bottom - rect.bottom;
  EXPECT_LE(std::abs(left_free - right_free), 1);
  EXPECT_LE(std::abs(2 * top_free - bottom_free), 2);
}

// The file types list the filter's descriptions in order, the first
// chosen.
TEST_F(PlatformTest, FileDialogListsTheFilterEntriesAsFileTypes) {
  DialogCanceller canceller;
  EXPECT_FALSE(platform_.create_file_dialog()
                   ->run("", {{"CSV files", "*csv"}, {"All files", "*.*"}})
                   .has_value());
  ASSERT_EQ(canceller.dialogs, 1);
  const std::vector<std::string> types = {"CSV files", "All files"};
  const auto found = std::find(canceller.lists.begin(), canceller.lists.end(), types);
  ASSERT_NE(found, canceller.lists.end());
  EXPECT_EQ(canceller.chosen[static_cast<std::size_t>(found - canceller.lists.begin())], 0);
}

}  // namespace
}  // namespace davrinex::win32
