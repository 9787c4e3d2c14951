#include "win32/win32_form.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>

#include "presentation/changed_squares.h"
#include "ui/control_kinds.h"
#include "ui/item_text.h"
#include "win32/shell_files.h"
#include "win32/wide_text.h"

namespace davrinex::win32 {
namespace {

constexpr wchar_t kFormClass[] = L"DavrinexForm";
constexpr wchar_t kImageClass[] = L"DavrinexImage";
constexpr wchar_t kApplicationClass[] = L"DavrinexApplication";
constexpr char kOldProcProperty[] = "DavrinexOldProc";
// Control ids start above IDOK and IDCANCEL, which the keyboard navigation
// sends for Enter and Escape when no button has the focus.
constexpr int kFirstControlId = 100;
// The height of an entry of an open selector list.
constexpr int kListEntryHeight = 13;

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

// The windows are Unicode windows: their texts go through the wide API,
// converted from the layer's 8-bit texts at this border (wide_text.h).
std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

// The outer size of the form window for a client area.
SIZE OuterSize(int client_width, int client_height) {
  RECT rect{0, 0, client_width, client_height};
  AdjustWindowRect(&rect, kFormStyle, FALSE);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

// The native window of one control. state_changed() shows the layer's state;
// notifications that arrive while it does so are the control's own echo of
// a program change and are dropped, so nothing feeds back into the layer.
class NativeControl : public ui::ControlView {
 public:
  NativeControl(Win32Form& form, ui::TControl& control) : form_(form), control_(control) {}
  ~NativeControl() override { control_.SetView(nullptr); }

  ui::TControl& Control() const { return control_; }
  HWND Window() const { return window_; }

  // Creates the native window inside `parent` and shows the layer's state.
  void Create(HWND parent, int id) {
    const DWORD style =
        WS_CHILD | WS_CLIPSIBLINGS | Style() | (control_.TabStop() ? WS_TABSTOP : 0) |
        (control_.Visible() ? WS_VISIBLE : 0) | (control_.Enabled() ? 0 : WS_DISABLED);
    const std::wstring caption = UsesCaption() ? Wide(control_.Caption()) : std::wstring();
    window_ = CreateWindowExW(ExStyle(), ClassName(), caption.c_str(), style, control_.Left(),
                              control_.Top(), control_.Width(), NativeHeight(), parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr) {
      throw ui::EOutOfResources("Error creating window");
    }
    Created();
    control_.SetView(this);
    state_changed();
  }

  void state_changed() override {
    const Programmatic guard(*this);
    ShowCommonState();
    ShowState();
  }

  void Command(WORD code) {
    if (!programmatic_) {
      OnCommand(code);
    }
  }
  void Scroll(WORD code) {
    if (!programmatic_) {
      OnScroll(code);
    }
  }

 protected:
  class Programmatic {
   public:
    explicit Programmatic(NativeControl& control) : control_(control), was_(control.programmatic_) {
      control_.programmatic_ = true;
    }
    ~Programmatic() { control_.programmatic_ = was_; }
    Programmatic(const Programmatic&) = delete;
    Programmatic& operator=(const Programmatic&) = delete;

   private:
    NativeControl& control_;
    bool was_;
  };

  virtual const wchar_t* ClassName() const = 0;
  virtual DWORD Style() const = 0;
  virtual DWORD ExStyle() const { return 0; }
  virtual bool UsesCaption() const { return true; }
  virtual int NativeHeight() const { return control_.Height(); }
  virtual void Created() {}
  virtual void ShowState() {}
  virtual void OnCommand(WORD) {}
  virtual void OnScroll(WORD) {}

  LRESULT Send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return SendMessageW(window_, message, wparam, lparam);
  }

  Win32Form& form_;
  ui::TControl& control_;
  HWND window_ = nullptr;

 private:
  void ShowCommonState() {
    // A combo box reports only its field's height, so the bounds last
    // given are kept rather than read back.
    const RECT bounds{control_.Left(), control_.Top(), control_.Width(), NativeHeight()};
    if (!EqualRect(&bounds, &shown_bounds_)) {
      MoveWindow(window_, bounds.left, bounds.top, bounds.right, bounds.bottom, TRUE);
      shown_bounds_ = bounds;
    }
    const bool shown = (GetWindowLongA(window_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != control_.Visible()) {
      ShowWindow(window_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
    }
    if ((IsWindowEnabled(window_) != FALSE) != control_.Enabled()) {
      EnableWindow(window_, control_.Enabled() ? TRUE : FALSE);
    }
    if (UsesCaption()) {
      // The layer's captions are Windows-1250 bytes, whatever the system's
      // code page.
      const std::wstring caption = Wide(control_.Caption());
      if (WindowText(window_) != caption) {
        SetWindowTextW(window_, caption.c_str());
      }
    }
    HFONT font = form_.Font(control_.Font());
    if (reinterpret_cast<HFONT>(Send(WM_GETFONT)) != font) {
      Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
  }

  bool programmatic_ = false;
  RECT shown_bounds_{0, 0, -1, -1};  // left, top, width, height
};

namespace {

class ButtonView : public NativeControl {
 public:
  ButtonView(Win32Form& form, ui::TButton& button) : NativeControl(form, button), button_(button) {}

 protected:
  const wchar_t* ClassName() const override { return L"BUTTON"; }
  DWORD Style() const override { return BS_PUSHBUTTON; }
  void OnCommand(WORD code) override {
    if (code == BN_CLICKED) {
      button_.UserClick();
    }
  }

 private:
  ui::TButton& button_;
};

class CheckBoxView : public NativeControl {
 public:
  CheckBoxView(Win32Form& form, ui::TCheckBox& box) : NativeControl(form, box), box_(box) {}

 protected:
  const wchar_t* ClassName() const override { return L"BUTTON"; }
  DWORD Style() const override { return BS_AUTOCHECKBOX; }
  void ShowState() override {
    const WPARAM state = box_.Checked() ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(Send(BM_GETCHECK)) != state) {
      Send(BM_SETCHECK, state);
    }
  }
  void OnCommand(WORD code) override {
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
  GroupBoxView(Win32Form& form, ui::TGroupBox& box) : NativeControl(form, box) {}

 protected:
  const wchar_t* ClassName() const override { return L"BUTTON"; }
  // WS_EX_CONTROLPARENT lets Tab walk into the controls the box holds.
  DWORD Style() const override { return BS_GROUPBOX; }
  DWORD ExStyle() const override { return WS_EX_CONTROLPARENT; }
};

class StaticView : public NativeControl {
 public:
  StaticView(Win32Form& form, ui::TControl& control) : NativeControl(form, control) {}

 protected:
  const wchar_t* ClassName() const override { return L"STATIC"; }
  DWORD Style() const override { return SS_LEFT; }
};

class EditView : public NativeControl {
 public:
  EditView(Win32Form& form, ui::TEdit& edit) : NativeControl(form, edit), edit_(edit) {}

 protected:
  const wchar_t* ClassName() const override { return L"EDIT"; }
  DWORD Style() const override { return ES_LEFT | ES_AUTOHSCROLL; }
  DWORD ExStyle() const override { return WS_EX_CLIENTEDGE; }
  bool UsesCaption() const override { return false; }
  void Created() override { Send(EM_LIMITTEXT, 0); }
  void ShowState() override {
    // Narrow fixed margins, as the window's bitmap font has, whichever
    // font the system gave.
    Send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    const std::wstring text = Wide(edit_.Text());
    if (WindowText(window_) != text) {
      SetWindowTextW(window_, text.c_str());
    }
  }
  void OnCommand(WORD code) override {
    if (code == EN_CHANGE) {
      edit_.UserEdit(Narrow(WindowText(window_)));
    }
  }

 private:
  ui::TEdit& edit_;
};

class ComboBoxView : public NativeControl {
 public:
  ComboBoxView(Win32Form& form, ui::TComboBox& combo) : NativeControl(form, combo), combo_(combo) {}

 protected:
  const wchar_t* ClassName() const override { return L"COMBOBOX"; }
  DWORD Style() const override { return CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL; }
  bool UsesCaption() const override { return false; }
  // The window's height includes the list that drops down below the field.
  int NativeHeight() const override {
    return control_.Height() + combo_.DropDownCount() * kListEntryHeight + 2;
  }
  void Created() override {
    Send(CB_LIMITTEXT, 0);
    Send(CB_SETITEMHEIGHT, 0, kListEntryHeight);
  }
  void ShowState() override {
    // Only the entries added since the last look go in, so that filling the
    // list costs time linear in its length; all of them again only when the
    // list was cleared or its encoding turned.
    const std::vector<std::string>& items = combo_.Items();
    if (shown_clearing_ != combo_.ItemsCleared() || shown_count_ > items.size()) {
      Send(CB_RESETCONTENT);
      shown_clearing_ = combo_.ItemsCleared();
      shown_count_ = 0;
      followed_ = {};
    }
    followed_.follow(items);
    // An empty list keeps the encoding of the names it held, for the text
    // that its field keeps.
    if (!items.empty() && followed_.encoding() != encoding_) {
      encoding_ = followed_.encoding();
      Send(CB_RESETCONTENT);
      shown_count_ = 0;
    }
    for (; shown_count_ < items.size(); ++shown_count_) {
      Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(items[shown_count_], encoding_).c_str()));
    }
    if (static_cast<int>(Send(CB_GETCURSEL)) != combo_.ItemIndex()) {
      Send(CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()));
    }
    // Emptying the list or the selection clears the native field, while
    // the layer's field keeps its text.
    const std::wstring text = Wide(combo_.Text(), encoding_);
    if (WindowText(window_) != text) {
      SetWindowTextW(window_, text.c_str());
    }
  }
  void OnCommand(WORD code) override {
    if (code == CBN_SELCHANGE) {
      combo_.UserSelect(static_cast<int>(Send(CB_GETCURSEL)));
    } else if (code == CBN_EDITCHANGE) {
      combo_.UserEditText(Narrow(WindowText(window_), encoding_));
    }
  }

 private:
  ui::TComboBox& combo_;
  ui::TextEncoding encoding_ = ui::TextEncoding::cp1250;  // how the entries show
  std::uint64_t shown_clearing_ = 0;  // the list's clearing whose entries are shown
  std::size_t shown_count_ = 0;       // entries shown of it
  ui::ItemEncoding followed_;         // the encoding of those entries
};

class TrackBarView : public NativeControl {
 public:
  TrackBarView(Win32Form& form, ui::TTrackBar& bar) : NativeControl(form, bar), bar_(bar) {}

 protected:
  const wchar_t* ClassName() const override { return TRACKBAR_CLASSW; }
  DWORD Style() const override { return TBS_HORZ | TBS_TOP | TBS_AUTOTICKS | TBS_FIXEDLENGTH; }
  bool UsesCaption() const override { return false; }
  void Created() override {
    // A key, a page key or a click on the track beside the thumb moves by 1.
    Send(TBM_SETLINESIZE, 0, 1);
    Send(TBM_SETPAGESIZE, 0, 1);
  }
  // Only what changed is sent: a new position moves the thumb, which
  // repaints the thumb's old and new places and nothing else.
  void ShowState() override {
    bool marks_changed = false;
    if (static_cast<int>(Send(TBM_GETRANGEMIN)) != bar_.Min()) {
      Send(TBM_SETRANGEMIN, FALSE, bar_.Min());
      marks_changed = true;
    }
    if (static_cast<int>(Send(TBM_GETRANGEMAX)) != bar_.Max()) {
      Send(TBM_SETRANGEMAX, FALSE, bar_.Max());
      marks_changed = true;
    }
    if (static_cast<int>(Send(TBM_GETTHUMBLENGTH)) != bar_.ThumbLength()) {
      Send(TBM_SETTHUMBLENGTH, static_cast<WPARAM>(bar_.ThumbLength()), 0);
      marks_changed = true;
    }
    const int frequency = MarkFrequency();
    if (frequency != shown_frequency_) {
      Send(TBM_SETTICFREQ, static_cast<WPARAM>(frequency), 0);
      shown_frequency_ = frequency;
      marks_changed = true;
    }
    if (static_cast<int>(Send(TBM_GETPOS)) != bar_.Position()) {
      MoveThumb(bar_.Position());
    }
    if (marks_changed) {
      InvalidateRect(window_, nullptr, TRUE);
    }
  }
  // Every notification of a user action, the end of a drag included, runs
  // the change handler with the position the bar shows now.
  void OnScroll(WORD) override { bar_.UserNotify(static_cast<int>(Send(TBM_GETPOS))); }

 private:
  // The frequency given to the control. While the layer's marks lie a
  // pixel or more apart it is the layer's. Closer, the marks would fill
  // every pixel column between the first and the last mark, each many
  // times over (6,500 lines on 840 pixels for 65,000 units): a mark every
  // so many units that they still lie no more than a pixel apart fills
  // the same columns, which gives the same picture with about one line a
  // column. The marks run within the channel, so its width bounds their
  // spacing in pixels.
  int MarkFrequency() const {
    const int frequency = std::max(bar_.Frequency(), 1);
    RECT channel{};
    Send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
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
  void MoveThumb(int position) {
    RECT before{};
    Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&before));
    const bool nothing_due = GetUpdateRect(window_, nullptr, FALSE) == FALSE;
    Send(TBM_SETPOS, TRUE, position);
    RECT after{};
    Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&after));
    if (nothing_due && EqualRect(&before, &after) != FALSE) {
      ValidateRect(window_, nullptr);
    }
  }

  ui::TTrackBar& bar_;
  int shown_frequency_ = 0;  // the frequency the control was given last
};

class ImageView : public NativeControl {
 public:
  ImageView(Win32Form& form, ui::TImage& image) : NativeControl(form, image), image_(image) {}

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      auto* view = reinterpret_cast<ImageView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      if (view != nullptr) {
        view->Paint(dc);
      }
      EndPaint(window, &paint);
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

 protected:
  const wchar_t* ClassName() const override { return kImageClass; }
  DWORD Style() const override { return 0; }
  bool UsesCaption() const override { return false; }
  void Created() override {
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // A frame of the same size repaints only the squares in which it
  // differs from the one shown, so a tick that moves the knobs repaints
  // the knobs.
  void ShowState() override {
    const Bitmap* picture = image_.Picture();
    if (picture == nullptr || picture->width() != shown_.width() ||
        picture->height() != shown_.height()) {
      shown_ = picture != nullptr ? *picture : Bitmap();
      InvalidateRect(window_, nullptr, TRUE);
      return;
    }
    for (const Box& square : changed_squares(shown_, *picture, kSquare)) {
      copy_box(*picture, shown_, square);
      const RECT rect{square.left, square.top, square.right, square.bottom};
      InvalidateRect(window_, &rect, FALSE);
    }
  }

 private:
  static constexpr int kSquare = 16;

  // The picture at the top left, clipped to the control; where it does not
  // reach, the window's colour shows (the class background).
  void Paint(HDC dc) const {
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

std::unique_ptr<NativeControl> MakeView(Win32Form& form, ui::TControl& control) {
  using View = std::unique_ptr<NativeControl>;
  return ui::visit_control(
      control,
      ui::Overloaded{
          [&](ui::TButton& button) -> View { return std::make_unique<ButtonView>(form, button); },
          [&](ui::TCheckBox& box) -> View { return std::make_unique<CheckBoxView>(form, box); },
          [&](ui::TGroupBox& group) -> View { return std::make_unique<GroupBoxView>(form, group); },
          [&](ui::TEdit& edit) -> View { return std::make_unique<EditView>(form, edit); },
          [&](ui::TComboBox& combo) -> View { return std::make_unique<ComboBoxView>(form, combo); },
          [&](ui::TTrackBar& bar) -> View { return std::make_unique<TrackBarView>(form, bar); },
          [&](ui::TImage& image) -> View { return std::make_unique<ImageView>(form, image); },
          [&](ui::TLabel& label) -> View { return std::make_unique<StaticView>(form, label); },
          [&](ui::TStaticText& text) -> View { return std::make_unique<StaticView>(form, text); },
      });
}

void RegisterClasses(HINSTANCE instance, HICON icon) {
  WNDCLASSW form_class{};
  form_class.lpfnWndProc = DefWindowProcW;  // replaced per window below
  form_class.hInstance = instance;
  form_class.hIcon = icon != nullptr ? icon : LoadIconA(nullptr, IDI_APPLICATION);
  form_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  form_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form_class.lpszClassName = kFormClass;
  RegisterClassW(&form_class);  // fails harmlessly when registered already

  WNDCLASSW image_class{};
  image_class.lpfnWndProc = ImageView::Proc;
  image_class.hInstance = instance;
  image_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  image_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  image_class.lpszClassName = kImageClass;
  RegisterClassW(&image_class);

  WNDCLASSW application_class{};
  application_class.lpfnWndProc = DefWindowProcW;  // replaced per window below
  application_class.hInstance = instance;
  application_class.hIcon = form_class.hIcon;
  application_class.lpszClassName = kApplicationClass;
  RegisterClassW(&application_class);
}

// The form's state that the main window shows: caption, place and the
// outer size for the client area.
class FormViewImpl : public ui::ControlView {
 public:
  explicit FormViewImpl(std::function<void()> show) : show_(std::move(show)) {}
  void state_changed() override { show_(); }

 private:
  std::function<void()> show_;
};

}  // namespace

Win32Form::Win32Form(ui::TForm& form, Win32Platform& platform, HICON icon)
    : form_(form), platform_(platform) {
  INITCOMMONCONTROLSEX common{sizeof common, ICC_BAR_CLASSES};
  InitCommonControlsEx(&common);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterClasses(instance, icon);

  // The application's window, of no size, at the screen's centre: shown,
  // it has the task-bar button, which the window it owns has not.
  application_window_ =
      CreateWindowExW(0, kApplicationClass, Wide(form_.Application().Title()).c_str(),
                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                      GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                      nullptr, nullptr, instance, nullptr);
  if (application_window_ == nullptr) {
    throw ui::EOutOfResources("Error creating window");
  }
  SetWindowLongPtrW(application_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(application_window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ApplicationProc));
  if (icon != nullptr) {
    SendMessageA(application_window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(application_window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }

  const SIZE outer = OuterSize(form_.ClientWidth(), form_.ClientHeight());
  window_ = CreateWindowExW(0, kFormClass, Wide(form_.Caption()).c_str(), kFormStyle, form_.Left(),
                            form_.Top(), outer.cx, outer.cy, application_window_, nullptr, instance,
                            nullptr);
  if (window_ == nullptr) {
    DestroyWindow(application_window_);
    throw ui::EOutOfResources("Error creating window");
  }
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
  if (icon != nullptr) {
    SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(form_.Font())), FALSE);

  for (const auto& component : form_.Components()) {
    if (auto* control = dynamic_cast<ui::TControl*>(component.get())) {
      CreateControl(*control);
    }
  }
  ArrangeTabOrder();

  form_view_ = std::make_unique<FormViewImpl>([this] { ShowFormState(); });
  form_.SetView(form_view_.get());
  platform_.SetOwnerWindow(window_);
  // Files dragged from Explorer; the form decides whether it takes them.
  DragAcceptFiles(window_, TRUE);
}

Win32Form::~Win32Form() {
  form_.SetView(nullptr);
  controls_.clear();  // detaches every view from its control
  by_window_.clear();
  if (platform_.OwnerWindow() == window_) {
    platform_.SetOwnerWindow(nullptr);
  }
  if (window_ != nullptr) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (application_window_ != nullptr) {
    SetWindowLongPtrW(application_window_, GWLP_USERDATA, 0);
    DestroyWindow(application_window_);
  }
  for (const auto& [font, handle] : fonts_) {
    DeleteObject(handle);
  }
}

HWND Win32Form::Native(const ui::TControl& control) const {
  const auto found = by_control_.find(&control);
  return found == by_control_.end() ? nullptr : found->second->Window();
}

void Win32Form::Show(int show_command) {
  // A request to start minimized minimizes the application's window, which
  // hides the form's until it is restored.
  const bool minimized = show_command == SW_SHOWMINIMIZED || show_command == SW_MINIMIZE ||
                         show_command == SW_SHOWMINNOACTIVE;
  ShowWindow(application_window_, minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
  ShowWindow(window_, minimized ? SW_SHOWNORMAL : show_command);
  if (minimized) {
    ShowWindow(application_window_, SW_MINIMIZE);
  }
  UpdateWindow(window_);
  HWND first = GetNextDlgTabItem(window_, nullptr, FALSE);
  if (first != nullptr) {
    SetFocus(first);
  }
}

bool Win32Form::PreTranslate(MSG& message) {
  return window_ != nullptr && IsDialogMessageW(window_, &message) != FALSE;
}

void Win32Form::CreateControl(ui::TControl& control) {
  if (by_control_.contains(&control)) {
    return;
  }
  HWND parent = window_;
  if (control.Parent() != nullptr) {
    CreateControl(*control.Parent());  // a parent is made before what it holds
    parent = Native(*control.Parent());
  }
  auto view = MakeView(*this, control);
  NativeControl* raw = view.get();
  controls_.push_back(std::move(view));
  by_control_[&control] = raw;
  raw->Create(parent, kFirstControlId + static_cast<int>(controls_.size()) - 1);
  by_window_[raw->Window()] = raw;
  if (control.Kind() == ui::ControlKind::group_box) {
    // The box passes its controls' notifications on to the main window.
    SetPropA(raw->Window(), kOldProcProperty,
             reinterpret_cast<HANDLE>(GetWindowLongPtrW(raw->Window(), GWLP_WNDPROC)));
    SetWindowLongPtrW(raw->Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ContainerProc));
  }
}

// The focus moves through the children of one parent in their stacking
// order, so each parent's children are stacked in the layer's tab order.
void Win32Form::ArrangeTabOrder() {
  std::vector<const ui::TControl*> parents{nullptr};
  for (const auto& control : controls_) {
    parents.push_back(&control->Control());
  }
  for (const ui::TControl* parent : parents) {
    for (const ui::TControl* child : ui::ChildrenInTabOrder(form_, parent)) {
      SetWindowPos(Native(*child), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
}

void Win32Form::ShowFormState() {
  const std::wstring caption = Wide(form_.Caption());
  if (WindowText(window_) != caption) {
    SetWindowTextW(window_, caption.c_str());
  }
  const SIZE outer = OuterSize(form_.ClientWidth(), form_.ClientHeight());
  RECT rect{};
  GetWindowRect(window_, &rect);
  if (rect.left != form_.Left() || rect.top != form_.Top() || rect.right - rect.left != outer.cx ||
      rect.bottom - rect.top != outer.cy) {
    SetWindowPos(window_, nullptr, form_.Left(), form_.Top(), outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HFONT Win32Form::Font(const ui::TFont& font) {
  for (const auto& [known, handle] : fonts_) {
    if (known == font) {
      return handle;
    }
  }
  // A negative height asks for the character height, without the internal
  // leading: 11 pixels is 8 points at 96 pixels per inch.
  HFONT handle = CreateFontA(-font.Height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
  fonts_.emplace_back(font, handle);
  return handle;
}

NativeControl* Win32Form::Find(HWND window) const {
  const auto found = by_window_.find(window);
  return found == by_window_.end() ? nullptr : found->second;
}

LRESULT CALLBACK Win32Form::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return form->Handle(message, wparam, lparam);
}

LRESULT CALLBACK Win32Form::ContainerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto old_proc = reinterpret_cast<WNDPROC>(GetPropA(window, kOldProcProperty));
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return SendMessageW(GetAncestor(window, GA_ROOT), message, wparam, lparam);
    case WM_ERASEBKGND: {
      // The box's class has no background of its own.
      RECT rect;
      GetClientRect(window, &rect);
      FillRect(reinterpret_cast<HDC>(wparam), &rect, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_proc));
      RemovePropA(window, kOldProcProperty);
      break;
    default:
      break;
  }
  return CallWindowProcW(old_proc, window, message, wparam, lparam);
}

LRESULT CALLBACK Win32Form::ApplicationProc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form != nullptr && form->window_ != nullptr) {
    switch (message) {
      case WM_CLOSE:
        // Close in the task-bar button's menu closes the main window.
        PostMessageW(form->window_, WM_CLOSE, 0, 0);
        return 0;
      case WM_SIZE:
        // The main window goes with the application's when that is
        // minimized, and comes back when it is restored.
        if (wparam == SIZE_MINIMIZED && IsWindowVisible(form->window_)) {
          ShowWindow(form->window_, SW_HIDE);
          form->hidden_by_minimize_ = true;
        } else if (wparam != SIZE_MINIMIZED && form->hidden_by_minimize_) {
          form->hidden_by_minimize_ = false;
          ShowWindow(form->window_, SW_SHOW);
        }
        break;
      case WM_ACTIVATE:
        // Activated from the task bar, it hands the activation on to the
        // main window, or to the box that the main window waits for.
        if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0) {
          HWND popup = GetLastActivePopup(form->window_);
          HWND target = popup != nullptr ? popup : form->window_;
          if (IsWindowVisible(target) && IsWindowEnabled(target)) {
            SetActiveWindow(target);
          }
        }
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Form::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SYSCOMMAND:
      // Minimizing the main window minimizes the application's, which
      // hides the windows it owns and keeps the task-bar button.
      if ((wparam & 0xFFF0) == SC_MINIMIZE && application_window_ != nullptr) {
        ShowWindow(application_window_, SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_COMMAND:
      if (NativeControl* control = Find(reinterpret_cast<HWND>(lparam))) {
        control->Command(HIWORD(wparam));
      }
      return 0;
    case WM_HSCROLL:
      if (NativeControl* control = Find(reinterpret_cast<HWND>(lparam))) {
        control->Scroll(LOWORD(wparam));
      }
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels, boxes and buttons show the window's colour behind their text.
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_SETTINGCHANGE:
      if (OnSettingChange) {
        OnSettingChange();
      }
      break;
    case WM_ACTIVATE:
      // The window is no dialog, so it keeps the focused control itself
      // while another window (a message box, the file dialog) is active.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) {
          focus_ = focus;
        }
      } else if (HIWORD(wparam) == 0) {
        HWND target = focus_ != nullptr && IsWindow(focus_) && IsWindowEnabled(focus_)
                          ? focus_
                          : GetNextDlgTabItem(window_, nullptr, FALSE);
        if (target != nullptr) {
          SetFocus(target);
        }
      }
      return 0;
    case WM_DESTROY:
      if (OnDestroy) {
        OnDestroy();
      }
      break;
    case WM_NCDESTROY: {
      HWND window = window_;
      window_ = nullptr;
      by_window_.clear();
      return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// The shell posts the drop once it is over, so the Open command that it
// runs keeps no other program waiting. While a modal dialog or box is
// open the form ignores it.
void Win32Form::DropFiles(HDROP drop) {
  const std::optional<std::string> file = FirstDroppedFile(drop);
  DragFinish(drop);
  if (file) {
    form_.UserOpenFile(*file);
  }
}

}  // namespace davrinex::win32
