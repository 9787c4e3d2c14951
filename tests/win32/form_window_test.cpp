// The Win32 binding: the native controls show the layer's state, user input
// reaches the layer as its user actions, and program changes do not come
// back as notifications.
#include "win32/form_window.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "support/column_names.h"
#include "ui/controls.h"
#include "win32/win32_platform.h"

namespace davrinex::win32 {
namespace {

std::string Text(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The text as the system holds it, in UTF-16, whatever its code page.
std::wstring WideText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::wstring FromUtf8(const std::string& text) {
  wchar_t wide[256] = {};
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide, 256);
  return wide;
}

LONG StyleOf(HWND window) {
  return GetWindowLongA(window, GWL_STYLE);
}

// Types text as the keyboard would, one character message at a time.
void Type(HWND window, const std::string& text) {
  for (char c : text) {
    SendMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
  }
}

void Key(HWND window, UINT key) {
  SendMessageA(window, WM_KEYDOWN, key, 1);
}

class BindingTest : public ::testing::Test {
 protected:
  BindingTest()
      : platform_(GetModuleHandleA(nullptr)), application_(platform_), form_(application_) {
    application_.SetTitle("Davrinex");
    form_.SetCaption("Binding");
    form_.SetBounds(40, 30, 300, 200);
    form_.SetClientSize(300, 200);
    button_ = form_.Create<ui::TButton>("Button");
    button_->SetBounds(8, 8, 65, 25);
    button_->SetCaption("Open");
    button_->SetTabOrder(0);
    group_ = form_.Create<ui::TGroupBox>("Group");
    group_->SetBounds(8, 40, 200, 120);
    group_->SetCaption("Dr\xB9\xBFki");
    group_->SetTabOrder(1);
    combo_ = form_.Create<ui::TComboBox>("Combo");
    combo_->SetParent(group_);
    combo_->SetBounds(8, 16, 97, 21);
    combo_->SetTabOrder(0);
    box_ = form_.Create<ui::TCheckBox>("Box");
    box_->SetParent(group_);
    box_->SetBounds(120, 16, 15, 17);
    box_->SetCaption("CheckBox1");
    box_->SetTabOrder(1);
    edit_ = form_.Create<ui::TEdit>("Edit");
    edit_->SetParent(group_);
    edit_->SetBounds(8, 48, 45, 21);
    edit_->SetText("00:00,0");
    edit_->SetTabOrder(2);
    bar_ = form_.Create<ui::TTrackBar>("Bar");
    bar_->SetParent(group_);
    bar_->SetBounds(8, 80, 150, 33);
    bar_->SetMax(100);
    bar_->SetFrequency(10);
    bar_->SetThumbLength(18);
    bar_->SetTabOrder(3);
    image_ = form_.Create<ui::TImage>("Image");
    image_->SetBounds(220, 12, 20, 20);

    button_->OnClick = [this](ui::TObject*) { ++clicks_; };
    box_->OnClick = [this](ui::TObject*) { ++box_clicks_; };
    combo_->OnChange = [this](ui::TObject*) { ++combo_changes_; };
    bar_->OnChange = [this](ui::TObject*) { ++bar_changes_; };

    window_ = std::make_unique<FormWindow>(form_, platform_);
  }

  HWND Native(const ui::TControl& control) const { return window_->native(control); }

  Win32Platform platform_;
  ui::TApplication application_;
  ui::TForm form_;
  ui::TButton* button_;
  ui::TGroupBox* group_;
  ui::TComboBox* combo_;
  ui::TCheckBox* box_;
  ui::TEdit* edit_;
  ui::TTrackBar* bar_;
  ui::TImage* image_;
  std::unique_ptr<FormWindow> window_;
  int clicks_ = 0;
  int box_clicks_ = 0;
  int combo_changes_ = 0;
  int bar_changes_ = 0;
};

TEST_F(BindingTest, ControlsAreTheNativeKindsInsideTheirParents) {
  EXPECT_EQ(ClassOf(Native(*button_)), "Button");
  EXPECT_EQ(StyleOf(Native(*button_)) & 0x0F, BS_PUSHBUTTON);
  EXPECT_EQ(StyleOf(Native(*group_)) & 0x0F, BS_GROUPBOX);
  EXPECT_EQ(ClassOf(Native(*combo_)), "ComboBox");
  EXPECT_EQ(StyleOf(Native(*combo_)) & 0x03, CBS_DROPDOWN);
  EXPECT_EQ(StyleOf(Native(*box_)) & 0x0F, BS_AUTOCHECKBOX);
  EXPECT_EQ(ClassOf(Native(*edit_)), "Edit");
  EXPECT_EQ(ClassOf(Native(*bar_)), TRACKBAR_CLASSA);
  EXPECT_EQ(GetParent(Native(*combo_)), Native(*group_));
  EXPECT_EQ(GetParent(Native(*button_)), window_->window());
  EXPECT_EQ(Text(Native(*button_)), "Open");
}

// The layer's Windows-1250 captions read right in every system code page:
// the system holds them as the Unicode letters they stand for.
TEST_F(BindingTest, CaptionsReadBackAsTheirUnicodeLetters) {
  EXPECT_EQ(WideText(Native(*group_)), L"Dr\u0105\u017Cki");
  group_->SetCaption("Czas/Szybko\x9C\xE6");
  EXPECT_EQ(WideText(Native(*group_)), L"Czas/Szybko\u015B\u0107");
  form_.SetCaption("Davrinex \x8A\xB3");
  EXPECT_EQ(WideText(window_->window()), L"Davrinex \u0160\u0142");
  box_->SetCaption("\x80");
  EXPECT_EQ(WideText(Native(*box_)), L"\u20AC");
  edit_->SetText(
      "01:15\xB7"
      "3");
  EXPECT_EQ(WideText(Native(*edit_)), L"01:15\u00B73");
}

TEST_F(BindingTest, TypedLettersReachTheLayerAsWindows1250) {
  HWND edit = Native(*edit_);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : std::wstring(L"\u0105\u017C\u4E2D")) {
    SendMessageW(edit, WM_CHAR, c, 1);
  }
  EXPECT_EQ(edit_->Text(), "\xB9\xBF?");  // a letter the code page lacks is '?'
}

// Column names show as Windows-1250, or as UTF-8 when every name is valid
// UTF-8 with letters beyond ASCII; the layer keeps the bytes it was given.
TEST_F(BindingTest, ColumnNamesShowInTheirEncoding) {
  HWND combo = Native(*combo_);
  for (const auto& c : davrinex::testing::column_names_cases()) {
    SCOPED_TRACE(c.name);
    combo_->ClearItems();
    for (const std::string& name : c.names) {
      combo_->AddItem(name);
    }
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      wchar_t entry[256] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
      EXPECT_EQ(std::wstring(entry), FromUtf8(c.shown_utf8[i]));
    }
    combo_->SetItemIndex(1);
    EXPECT_EQ(WideText(combo), FromUtf8(c.shown_utf8[1]));
    EXPECT_EQ(combo_->Items(), c.names);

    // The name typed again as it shows selects that entry.
    HWND field = FindWindowExA(combo, nullptr, "Edit", nullptr);
    SendMessageW(field, EM_SETSEL, 0, -1);
    for (wchar_t ch : FromUtf8(c.shown_utf8[0])) {
      SendMessageW(field, WM_CHAR, ch, 1);
    }
    EXPECT_EQ(combo_->Text(), c.names[0]);
    EXPECT_EQ(combo_->ItemIndex(), 0);
  }
}

TEST_F(BindingTest, FontIsMsSansSerifOfElevenPixels) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(Native(*button_), WM_GETFONT, 0, 0));
  LOGFONTA info{};
  ASSERT_TRUE(GetObjectA(font, sizeof info, &info));
  EXPECT_STREQ(info.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(info.lfHeight, -11);
  EXPECT_EQ(info.lfWeight, FW_NORMAL);
}

TEST_F(BindingTest, ButtonClickRunsTheHandlerOnlyWhileEnabled) {
  SendMessageA(Native(*button_), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks_, 1);
  button_->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(Native(*button_)));
  SendMessageA(Native(*button_), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(BindingTest, CheckBoxClickTogglesTheLayerAndTheBoxShowsIt) {
  SendMessageA(Native(*box_), BM_CLICK, 0, 0);
  EXPECT_TRUE(box_->Checked());
  EXPECT_EQ(box_clicks_, 1);
  EXPECT_EQ(SendMessageA(Native(*box_), BM_GETCHECK, 0, 0), BST_CHECKED);

  // Program code: the layer runs the handler once, the box only follows.
  box_->SetChecked(false);
  EXPECT_EQ(box_clicks_, 2);
  EXPECT_EQ(SendMessageA(Native(*box_), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(BindingTest, ProgramChangesOfTheSelectorRunNoHandler) {
  combo_->AddItem("Roll");
  combo_->AddItem("Nick");
  combo_->AddItem("Yaw");
  combo_->SetItemIndex(1);
  HWND combo = Native(*combo_);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(combo), "Nick");

  // Emptying the list keeps the text in the field.
  combo_->ClearItems();
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(combo), "Nick");
  EXPECT_EQ(combo_changes_, 0);
}

// The list messages the selector gets, counted in front of its own procedure.
int g_added = 0;
int g_reset = 0;
WNDPROC g_combo_procedure = nullptr;
LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == CB_ADDSTRING) {
    ++g_added;
  } else if (message == CB_RESETCONTENT) {
    ++g_reset;
  }
  return CallWindowProcA(g_combo_procedure, window, message, w, l);
}

// Each name added goes into the native list once: filling a selector with
// many names adds each string once instead of building the whole list anew.
TEST_F(BindingTest, AddingNamesAddsEachStringOnce) {
  HWND combo = Native(*combo_);
  g_added = 0;
  g_reset = 0;
  g_combo_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProcedure)));
  constexpr int kNames = 300;
  for (int i = 0; i < kNames; ++i) {
    // Appended rather than concatenated: GCC 12 warns wrongly about the latter.
    std::string name = "c";
    name += std::to_string(i);
    combo_->AddItem(name);
  }
  EXPECT_EQ(g_added, kNames);
  EXPECT_EQ(g_reset, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), kNames);
  char last[16] = {};
  SendMessageA(combo, CB_GETLBTEXT, kNames - 1, reinterpret_cast<LPARAM>(last));
  EXPECT_STREQ(last, "c299");
  combo_->ClearItems();
  EXPECT_EQ(g_reset, 1);
  combo_->AddItem("b");
  EXPECT_EQ(g_added, kNames + 1);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 1);
  SetWindowLongPtrA(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_combo_procedure));
}

TEST_F(BindingTest, PickingAnEntryWithTheArrowKeysSelectsItInTheLayer) {
  combo_->AddItem("Roll");
  combo_->AddItem("Nick");
  combo_->SetItemIndex(0);
  HWND field = FindWindowExA(Native(*combo_), nullptr, "Edit", nullptr);
  ASSERT_NE(field, nullptr);
  Key(field, VK_DOWN);
  EXPECT_EQ(combo_->ItemIndex(), 1);
  EXPECT_EQ(combo_->Text(), "Nick");
  EXPECT_EQ(combo_changes_, 1);
}

TEST_F(BindingTest, TypingIntoTheSelectorReachesTheLayerAtEveryKey) {
  combo_->AddItem("Roll");
  combo_->AddItem("Ro");
  HWND field = FindWindowExA(Native(*combo_), nullptr, "Edit", nullptr);
  ASSERT_NE(field, nullptr);
  Type(field, "Ro");
  EXPECT_EQ(combo_changes_, 2);
  EXPECT_EQ(combo_->Text(), "Ro");
  EXPECT_EQ(combo_->ItemIndex(), 1);
}

TEST_F(BindingTest, EditShowsProgramTextAndKeepsTheUsersTyping) {
  HWND edit = Native(*edit_);
  EXPECT_EQ(Text(edit), "00:00,0");
  edit_->SetText("01:15,3");
  EXPECT_EQ(Text(edit), "01:15,3");
  EXPECT_EQ(edit_->Text(), "01:15,3");

  SendMessageA(edit, EM_SETSEL, 0, -1);
  Type(edit, "x");
  EXPECT_EQ(edit_->Text(), "x");
}

TEST_F(BindingTest, TrackBarShowsRangeTicksAndThumbOfTheLayer) {
  HWND bar = Native(*bar_);
  EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageA(bar, TBM_GETTHUMBLENGTH, 0, 0), 18);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPAGESIZE, 0, 0), 1);
  EXPECT_EQ(SendMessageA(bar, TBM_GETLINESIZE, 0, 0), 1);
  EXPECT_EQ(SendMessageA(bar, TBM_GETNUMTICS, 0, 0), 11);  // 0, 10, ..., 100
  const LONG style = StyleOf(bar);
  EXPECT_TRUE(style & TBS_TOP);
  EXPECT_TRUE(style & TBS_AUTOTICKS);
  EXPECT_TRUE(style & TBS_FIXEDLENGTH);

  bar_->SetPosition(60);
  EXPECT_EQ(bar_changes_, 1);  // the layer's own, inside the setter
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 60);
  bar_->SetMax(50);
  EXPECT_EQ(bar_changes_, 2);
  EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0), 50);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 50);
}

TEST_F(BindingTest, EveryUserNotificationOfTheTrackBarRunsTheHandler) {
  HWND bar = Native(*bar_);
  bar_->SetPosition(10);
  bar_changes_ = 0;
  Key(bar, VK_RIGHT);  // one line
  EXPECT_EQ(bar_->Position(), 11);
  Key(bar, VK_NEXT);  // one page
  EXPECT_EQ(bar_->Position(), 12);
  EXPECT_EQ(bar_changes_, 2);
  // The end of a move changes nothing and still runs the handler.
  SendMessageA(bar, WM_KEYUP, VK_NEXT, 0);
  EXPECT_EQ(bar_->Position(), 12);
  EXPECT_EQ(bar_changes_, 3);
}

TEST_F(BindingTest, ImageIsPaintedFromThePictureClippedToTheControl) {
  Bitmap picture(40, 10, Rgb{200, 10, 20});
  picture.set_pixel(0, 0, Rgb{1, 2, 3});
  image_->SetPicture(picture);
  window_->show(SW_SHOWNA);
  UpdateWindow(window_->window());
  HDC dc = GetDC(Native(*image_));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 19, 9), RGB(200, 10, 20));
  // Below the picture the window's colour shows.
  EXPECT_EQ(GetPixel(dc, 5, 15), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(Native(*image_), dc);
}

TEST_F(BindingTest, APictureTallerThanTheControlShowsItsTopRows) {
  Bitmap picture(30, 32, Rgb{200, 10, 20});
  picture.set_pixel(0, 0, Rgb{1, 2, 3});
  picture.set_pixel(19, 19, Rgb{4, 5, 6});
  image_->SetPicture(picture);
  window_->show(SW_SHOWNA);
  UpdateWindow(window_->window());
  HDC dc = GetDC(Native(*image_));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 19, 19), RGB(4, 5, 6));
  ReleaseDC(Native(*image_), dc);
}

TEST_F(BindingTest, TabMovesThroughTheControlsOfTheGroupInTabOrder) {
  HWND window = window_->window();
  HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
  EXPECT_EQ(first, Native(*button_));
  HWND next = GetNextDlgTabItem(window, first, FALSE);
  EXPECT_EQ(next, Native(*combo_));
  next = GetNextDlgTabItem(window, next, FALSE);
  EXPECT_EQ(next, Native(*box_));
  next = GetNextDlgTabItem(window, next, FALSE);
  EXPECT_EQ(next, Native(*edit_));
  next = GetNextDlgTabItem(window, next, FALSE);
  EXPECT_EQ(next, Native(*bar_));
}

TEST_F(BindingTest, SettingChangeIsPassedOn) {
  int changes = 0;
  window_->on_setting_change = [&changes] { ++changes; };
  SendMessageA(window_->window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  EXPECT_EQ(changes, 1);
}

// The task-bar button belongs to a hidden window of the application,
// titled with the application's title, which owns the form's window and is
// minimized, restored and closed in its place.
TEST_F(BindingTest, TheApplicationsWindowOwnsTheFormAndCarriesTheTaskBarButton) {
  HWND window = window_->window();
  HWND application = window_->application_window();
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(GetWindow(window, GW_OWNER), application);
  EXPECT_EQ(GetWindow(application, GW_OWNER), nullptr);
  EXPECT_EQ(WideText(application), L"Davrinex");
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  RECT rect{};
  GetWindowRect(application, &rect);
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_EQ(rect.bottom - rect.top, 0);

  window_->show(SW_SHOWNORMAL);
  EXPECT_TRUE(IsWindowVisible(application));
  EXPECT_TRUE(IsWindowVisible(window));

  // The main window's minimize box minimizes the application's window,
  // which hides the main window; restoring it from the task bar shows it.
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(application));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_FALSE(IsWindowVisible(window));
  SendMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(application));
  EXPECT_TRUE(IsWindowVisible(window));

  // Close in the task-bar button's menu closes the main window.
  int destroyed = 0;
  window_->on_destroy = [&destroyed] { ++destroyed; };
  SendMessageW(application, WM_SYSCOMMAND, SC_CLOSE, 0);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&message);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(BindingTest, FormWindowHasTheFixedFrameAndTheClientSize) {
  HWND window = window_->window();
  EXPECT_EQ(Text(window), "Binding");
  const LONG style = StyleOf(window);
  for (LONG bit : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    EXPECT_EQ(style & bit, bit);
  }
  EXPECT_EQ(style & WS_THICKFRAME, 0);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);

  form_.SetCaption("Davrinex V1.0");
  form_.SetClientSize(871, 265);
  EXPECT_EQ(Text(window), "Davrinex V1.0");
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 871);
  EXPECT_EQ(client.bottom, 265);
}

}  // namespace
}  // namespace davrinex::win32
