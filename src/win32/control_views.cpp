#include "win32/control_views.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/changed_squares.h"
#include "ui/control_kinds.h"
#include "ui/item_text.h"
#include "win32/wide_text.h"

namespace davrinex::win32 {
namespace {

constexpr wchar_t kImageClass[] = L"DavrinexImage";
// The height of an entry of an open selector list.
constexpr int kListEntryHeight = 13;

class ButtonView : public NativeControl {
 public:
  ButtonView(FontCache& fonts, ui::TButton& button)
      : NativeControl(fonts, button), button_(button) {}

 protected:
  const wchar_t* class_name() const override { return L"BUTTON"; }
  DWORD style() const override { return BS_PUSHBUTTON; }
  void on_command(WORD code) override {
    if (code == BN_CLICKED) {
      button_.UserClick();
    }
  }

 private:
  ui::TButton& button_;
};

class CheckBoxView : public NativeControl {
 public:
  CheckBoxView(FontCache& fonts, ui::TCheckBox& box) : NativeControl(fonts, box), box_(box) {}

 protected:
  const wchar_t* class_name() const override { return L"BUTTON"; }
  DWORD style() const override { return BS_AUTOCHECKBOX; }
  void show_state() override {
    const WPARAM state = box_.Checked() ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(send(BM_GETCHECK)) != state) {
      send(BM_SETCHECK, state);
    }
  }
  void on_command(WORD code) override {
    if (code != BN_CLICKED) {
      return;
    }
    // The native box has toggled itself already; the layer toggles its own
    // state and runs the handler, and the box then shows the layer's state.
    box_.UserClick();
    state_changed();
  }

 private:
  ui::TCheckBox& box_;
};

class GroupBoxView : public NativeControl {
 public:
  GroupBoxView(FontCache& fonts, ui::TGroupBox& box) : NativeControl(fonts, box) {}

 protected:
  const wchar_t* class_name() const override { return L"BUTTON"; }
  // WS_EX_CONTROLPARENT lets Tab walk into the controls the box holds.
  DWORD style() const override { return BS_GROUPBOX; }
  DWORD ex_style() const override { return WS_EX_CONTROLPARENT; }
};

class StaticView : public NativeControl {
 public:
  StaticView(FontCache& fonts, ui::TControl& control) : NativeControl(fonts, control) {}

 protected:
  const wchar_t* class_name() const override { return L"STATIC"; }
  DWORD style() const override { return SS_LEFT; }
};

class EditView : public NativeControl {
 public:
  EditView(FontCache& fonts, ui::TEdit& edit) : NativeControl(fonts, edit), edit_(edit) {}

 protected:
  const wchar_t* class_name() const override { return L"EDIT"; }
  DWORD style() const override { return ES_LEFT | ES_AUTOHSCROLL; }
  DWORD ex_style() const override { return WS_EX_CLIENTEDGE; }
  bool uses_caption() const override { return false; }
  void created() override { send(EM_LIMITTEXT, 0); }
  void show_state() override {
    // Narrow fixed margins, as the window's bitmap font has, whichever
    // font the system gave.
    send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    const std::wstring text = to_wide(edit_.Text());
    if (window_text(window_) != text) {
      SetWindowTextW(window_, text.c_str());
    }
  }
  void on_command(WORD code) override {
    if (code == EN_CHANGE) {
      edit_.UserEdit(to_narrow(window_text(window_)));
    }
  }

 private:
  ui::TEdit& edit_;
};

class ComboBoxView : public NativeControl {
 public:
  ComboBoxView(FontCache& fonts, ui::TComboBox& combo)
      : NativeControl(fonts, combo), combo_(combo) {}

 protected:
  const wchar_t* class_name() const override { return L"COMBOBOX"; }
  DWORD style() const override { return CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL; }
  bool uses_caption() const override { return false; }
  // The window's height includes the list that drops down below the field.
  int native_height() const override {
    return control_.Height() + combo_.DropDownCount() * kListEntryHeight + 2;
  }
  void created() override {
    send(CB_LIMITTEXT, 0);
    send(CB_SETITEMHEIGHT, 0, kListEntryHeight);
  }
  void show_state() override {
    const std::vector<std::string>& items = combo_.Items();
    const ui::ListUpdate update = list_.update(items, combo_.ItemsCleared());
    if (update.reset) {
      send(CB_RESETCONTENT);
    }
    for (std::size_t i = update.first_new; i < items.size(); ++i) {
      send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(items[i], update.encoding).c_str()));
    }
    if (static_cast<int>(send(CB_GETCURSEL)) != combo_.ItemIndex()) {
      send(CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()));
    }
    // Emptying the list or the selection clears the native field, while
    // the layer's field keeps its text.
    const std::wstring text = to_wide(combo_.Text(), list_.encoding());
    if (window_text(window_) != text) {
      SetWindowTextW(window_, text.c_str());
    }
  }
  void on_command(WORD code) override {
    if (code == CBN_SELCHANGE) {
      combo_.UserSelect(static_cast<int>(send(CB_GETCURSEL)));
    } else if (code == CBN_EDITCHANGE) {
      combo_.UserEditText(to_narrow(window_text(window_), list_.encoding()));
    }
  }

 private:
  ui::TComboBox& combo_;
  ui::ItemListSync list_;  // the entries the native list shows, and how
};

class TrackBarView : public NativeControl {
 public:
  TrackBarView(FontCache& fonts, ui::TTrackBar& bar) : NativeControl(fonts, bar), bar_(bar) {}

 protected:
  const wchar_t* class_name() const override { return TRACKBAR_CLASSW; }
  DWORD style() const override { return TBS_HORZ | TBS_TOP | TBS_AUTOTICKS | TBS_FIXEDLENGTH; }
  bool uses_caption() const override { return false; }
  void created() override {
    // A key, a page key or a click on the track beside the thumb moves by 1.
    send(TBM_SETLINESIZE, 0, 1);
    send(TBM_SETPAGESIZE, 0, 1);
  }
  // Only what changed is sent: a new position moves the thumb, which
  // repaints the thumb's old and new places and nothing else.
  void show_state() override {
    bool marks_changed = false;
    if (static_cast<int>(send(TBM_GETRANGEMIN)) != bar_.Min()) {
      send(TBM_SETRANGEMIN, FALSE, bar_.Min());
      marks_changed = true;
    }
    if (static_cast<int>(send(TBM_GETRANGEMAX)) != bar_.Max()) {
      send(TBM_SETRANGEMAX, FALSE, bar_.Max());
      marks_changed = true;
    }
    if (static_cast<int>(send(TBM_GETTHUMBLENGTH)) != bar_.ThumbLength()) {
      send(TBM_SETTHUMBLENGTH, static_cast<WPARAM>(bar_.ThumbLength()), 0);
      marks_changed = true;
    }
    const int frequency = mark_frequency();
    if (frequency != shown_frequency_) {
      send(TBM_SETTICFREQ, static_cast<WPARAM>(frequency), 0);
      shown_frequency_ = frequency;
      marks_changed = true;
    }
    if (static_cast<int>(send(TBM_GETPOS)) != bar_.Position()) {
      move_thumb(bar_.Position());
    }
    if (marks_changed) {
      InvalidateRect(window_, nullptr, TRUE);
    }
  }
  // Every notification of a user action, the end of a drag included, runs
  // the change handler with the position the bar shows now.
  void on_scroll(WORD) override { bar_.UserNotify(static_cast<int>(send(TBM_GETPOS))); }

 private:
  // The frequency given to the control. While the layer's marks lie a
  // pixel or more apart it is the layer's. Closer, the marks would fill
  // every pixel column between the first and the last mark, each many
  // times over (6,500 lines on 840 pixels for 65,000 units): a mark every
  // so many units that they still lie no more than a pixel apart fills
  // the same columns, which gives the same picture with about one line a
  // column. The marks run within the channel, so its width bounds their
  // spacing in pixels.
  int mark_frequency() const {
    const int frequency = std::max(bar_.Frequency(), 1);
    RECT channel{};
    send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const long long span = std::max<long long>(channel.right - channel.left, 1);
    const long long range = static_cast<long long>(bar_.Max()) - bar_.Min();
    if (range / frequency <= span) {
      return frequency;
    }
    return static_cast<int>(std::max<long long>(range / span, frequency));
  }

  // The control repaints the thumb at every new position, also one that
  // leaves it on the same pixels, as most steps on a long range do. When
  // nothing else waited to be repainted, such a repaint is dropped.
  void move_thumb(int position) {
    RECT before{};
    send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&before));
    const bool nothing_due = GetUpdateRect(window_, nullptr, FALSE) == FALSE;
    send(TBM_SETPOS, TRUE, position);
    RECT after{};
    send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&after));
    if (nothing_due && EqualRect(&before, &after) != FALSE) {
      ValidateRect(window_, nullptr);
    }
  }

  ui::TTrackBar& bar_;
  int shown_frequency_ = 0;  // the frequency the control was given last
};

class ImageView : public NativeControl {
 public:
  ImageView(FontCache& fonts, ui::TImage& image) : NativeControl(fonts, image), image_(image) {}

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      auto* view = reinterpret_cast<ImageView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      if (view != nullptr) {
        view->paint(dc);
      }
      EndPaint(window, &paint);
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

 protected:
  const wchar_t* class_name() const override { return kImageClass; }
  DWORD style() const override { return 0; }
  bool uses_caption() const override { return false; }
  void created() override {
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // A frame of the same size repaints only the squares in which it
  // differs from the one shown, so a tick that moves the knobs repaints
  // the knobs.
  void show_state() override {
    const Bitmap* picture = image_.Picture();
    const Bitmap none;
    const PictureChanges changes = take_changes(shown_, picture != nullptr ? *picture : none);
    if (changes.whole) {
      InvalidateRect(window_, nullptr, TRUE);
      return;
    }
    for (const Box& square : changes.squares) {
      const RECT rect{square.left, square.top, square.right, square.bottom};
      InvalidateRect(window_, &rect, FALSE);
    }
  }

 private:
  // The picture at the top left, clipped to the control; where it does not
  // reach, the window's colour shows (the class background).
  void paint(HDC dc) const {
    const Bitmap* picture = image_.Picture();
    if (picture == nullptr || picture->empty()) {
      return;
    }
    const int width = std::min(picture->width(), image_.Width());
    const int height = std::min(picture->height(), image_.Height());
    // Device-independent rows are padded to whole 32-bit words.
    const std::size_t stride = (picture->stride() + 3) & ~std::size_t{3};
    const std::uint8_t* bits = picture->data();
    std::vector<std::uint8_t> padded;
    if (stride != picture->stride()) {
      padded.resize(stride * static_cast<std::size_t>(picture->height()));
      for (int y = 0; y < picture->height(); ++y) {
        std::copy_n(picture->data() + static_cast<std::size_t>(y) * picture->stride(),
                    picture->stride(), padded.data() + static_cast<std::size_t>(y) * stride);
      }
      bits = padded.data();
    }
    // Only the rows that show are handed over, as a top-down picture of
    // that height: the source rows of SetDIBitsToDevice count from the
    // bottom, so a taller picture would show its lower rows instead.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture->width();
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), bits, &info, DIB_RGB_COLORS);
  }

  ui::TImage& image_;
  Bitmap shown_;  // the picture as last shown
};

}  // namespace

void register_control_classes(HINSTANCE instance) {
  WNDCLASSW image_class{};
  image_class.lpfnWndProc = ImageView::window_proc;
  image_class.hInstance = instance;
  image_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  image_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  image_class.lpszClassName = kImageClass;
  RegisterClassW(&image_class);
}

std::unique_ptr<NativeControl> make_control_view(FontCache& fonts, ui::TControl& control) {
  using View = std::unique_ptr<NativeControl>;
  return ui::visit_control(
      control,
      ui::Overloaded{
          [&](ui::TButton& button) -> View { return std::make_unique<ButtonView>(fonts, button); },
          [&](ui::TCheckBox& box) -> View { return std::make_unique<CheckBoxView>(fonts, box); },
          [&](ui::TGroupBox& group) -> View {
            return std::make_unique<GroupBoxView>(fonts, group);
          },
          [&](ui::TEdit& edit) -> View { return std::make_unique<EditView>(fonts, edit); },
          [&](ui::TComboBox& combo) -> View {
            return std::make_unique<ComboBoxView>(fonts, combo);
          },
          [&](ui::TTrackBar& bar) -> View { return std::make_unique<TrackBarView>(fonts, bar); },
          [&](ui::TImage& image) -> View { return std::make_unique<ImageView>(fonts, image); },
          [&](ui::TLabel& label) -> View { return std::make_unique<StaticView>(fonts, label); },
          [&](ui::TStaticText& text) -> View { return std::make_unique<StaticView>(fonts, text); },
      });
}

}  // namespace davrinex::win32
