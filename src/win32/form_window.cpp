#include "win32/form_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "ui/control_kinds.h"
#include "win32/control_views.h"
#include "win32/native_control.h"
#include "win32/shell_files.h"
#include "win32/wide_text.h"

namespace davrinex::win32 {
namespace {

constexpr wchar_t kFormClass[] = L"DavrinexForm";
constexpr wchar_t kApplicationClass[] = L"DavrinexApplication";
constexpr char kOldProcProperty[] = "DavrinexOldProc";
// Control ids start above IDOK and IDCANCEL, which the keyboard navigation
// sends for Enter and Escape when no button has the focus.
constexpr int kFirstControlId = 100;

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

// The outer size of the form window for a client area.
SIZE outer_size(int client_width, int client_height) {
  RECT rect{0, 0, client_width, client_height};
  AdjustWindowRect(&rect, kFormStyle, FALSE);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}
void register_classes(HINSTANCE instance, HICON icon) {
  register_control_classes(instance);
  WNDCLASSW form_class{};
  form_class.lpfnWndProc = DefWindowProcW;  // replaced per window below
  form_class.hInstance = instance;
  form_class.hIcon = icon != nullptr ? icon : LoadIconA(nullptr, IDI_APPLICATION);
  form_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  form_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form_class.lpszClassName = kFormClass;
  RegisterClassW(&form_class);  // fails harmlessly when registered already

  WNDCLASSW application_class{};
  application_class.lpfnWndProc = DefWindowProcW;  // replaced per window below
  application_class.hInstance = instance;
  application_class.hIcon = form_class.hIcon;
  application_class.lpszClassName = kApplicationClass;
  RegisterClassW(&application_class);
}
// The form's state that the main window shows: caption, place and the
// outer size for the client area.
class FormView : public ui::ControlView {
 public:
  explicit FormView(std::function<void()> show) : show_(std::move(show)) {}
  void state_changed() override { show_(); }

 private:
  std::function<void()> show_;
};

}  // namespace

FormWindow::FormWindow(ui::TForm& form, Win32Platform& platform, HICON icon)
    : form_(form), platform_(platform) {
  INITCOMMONCONTROLSEX common{sizeof common, ICC_BAR_CLASSES};
  InitCommonControlsEx(&common);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  register_classes(instance, icon);

  // The application's window, of no size, at the screen's centre: shown,
  // it has the task-bar button, which the window it owns has not.
  application_window_ =
      CreateWindowExW(0, kApplicationClass, to_wide(form_.Application().Title()).c_str(),
                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                      GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                      nullptr, nullptr, instance, nullptr);
  if (application_window_ == nullptr) {
    throw ui::EOutOfResources("Error creating window");
  }
  SetWindowLongPtrW(application_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(application_window_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(application_proc));
  if (icon != nullptr) {
    SendMessageA(application_window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(application_window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }

  const SIZE outer = outer_size(form_.ClientWidth(), form_.ClientHeight());
  window_ = CreateWindowExW(0, kFormClass, to_wide(form_.Caption()).c_str(), kFormStyle,
                            form_.Left(), form_.Top(), outer.cx, outer.cy, application_window_,
                            nullptr, instance, nullptr);
  if (window_ == nullptr) {
    DestroyWindow(application_window_);
    throw ui::EOutOfResources("Error creating window");
  }
  // The user data, the icons and the font carry no text, so the A and W
  // forms of their calls are one. The window procedure is set through the
  // W form, which keeps the window a Unicode window: set through the A form
  // it would get every text of its messages in the ANSI code page.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_proc));
  if (icon != nullptr) {
    SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.handle(form_.Font())), FALSE);

  for (const auto& component : form_.Components()) {
    if (auto* control = dynamic_cast<ui::TControl*>(component.get())) {
      create_control(*control);
    }
  }
  arrange_tab_order();

  form_view_ = std::make_unique<FormView>([this] { show_form_state(); });
  form_.SetView(form_view_.get());
  platform_.set_owner(window_);
  // Files dragged from Explorer; the form decides whether it takes them.
  DragAcceptFiles(window_, TRUE);
}

FormWindow::~FormWindow() {
  form_.SetView(nullptr);
  controls_.clear();  // detaches every view from its control
  by_window_.clear();
  if (platform_.owner() == window_) {
    platform_.set_owner(nullptr);
  }
  if (window_ != nullptr) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (application_window_ != nullptr) {
    SetWindowLongPtrW(application_window_, GWLP_USERDATA, 0);
    DestroyWindow(application_window_);
  }
}

HWND FormWindow::native(const ui::TControl& control) const {
  const auto found = by_control_.find(&control);
  return found == by_control_.end() ? nullptr : found->second->window();
}

void FormWindow::show(int show_command) {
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

bool FormWindow::pre_translate(MSG& message) {
  return window_ != nullptr && IsDialogMessageW(window_, &message) != FALSE;
}

void FormWindow::create_control(ui::TControl& control) {
  if (by_control_.contains(&control)) {
    return;
  }
  HWND parent = window_;
  if (control.Parent() != nullptr) {
    create_control(*control.Parent());  // a parent is made before what it holds
    parent = native(*control.Parent());
  }
  auto view = make_control_view(fonts_, control);
  NativeControl* raw = view.get();
  controls_.push_back(std::move(view));
  by_control_[&control] = raw;
  raw->create(parent, kFirstControlId + static_cast<int>(controls_.size()) - 1);
  by_window_[raw->window()] = raw;
  if (control.Kind() == ui::ControlKind::group_box) {
    // The box passes its controls' notifications on to the main window.
    SetPropA(raw->window(), kOldProcProperty,
             reinterpret_cast<HANDLE>(GetWindowLongPtrW(raw->window(), GWLP_WNDPROC)));
    SetWindowLongPtrW(raw->window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(container_proc));
  }
}

// The focus moves through the children of one parent in their stacking
// order, so each parent's children are stacked in the layer's tab order.
void FormWindow::arrange_tab_order() {
  std::vector<const ui::TControl*> parents{nullptr};
  for (const auto& control : controls_) {
    parents.push_back(&control->control());
  }
  for (const ui::TControl* parent : parents) {
    for (const ui::TControl* child : ui::children_in_tab_order(form_, parent)) {
      SetWindowPos(native(*child), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
}

void FormWindow::show_form_state() {
  const std::wstring caption = to_wide(form_.Caption());
  if (window_text(window_) != caption) {
    SetWindowTextW(window_, caption.c_str());
  }
  const SIZE outer = outer_size(form_.ClientWidth(), form_.ClientHeight());
  RECT rect{};
  GetWindowRect(window_, &rect);
  if (rect.left != form_.Left() || rect.top != form_.Top() || rect.right - rect.left != outer.cx ||
      rect.bottom - rect.top != outer.cy) {
    SetWindowPos(window_, nullptr, form_.Left(), form_.Top(), outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

NativeControl* FormWindow::find(HWND window) const {
  const auto found = by_window_.find(window);
  return found == by_window_.end() ? nullptr : found->second;
}

LRESULT CALLBACK FormWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return form->handle(message, wparam, lparam);
}

LRESULT CALLBACK FormWindow::container_proc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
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

LRESULT CALLBACK FormWindow::application_proc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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

LRESULT FormWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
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
      if (NativeControl* control = find(reinterpret_cast<HWND>(lparam))) {
        control->command(HIWORD(wparam));
      }
      return 0;
    case WM_HSCROLL:
      if (NativeControl* control = find(reinterpret_cast<HWND>(lparam))) {
        control->scroll(LOWORD(wparam));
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
      drop_files(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_SETTINGCHANGE:
      if (on_setting_change) {
        on_setting_change();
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
      if (on_destroy) {
        on_destroy();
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
void FormWindow::drop_files(HDROP drop) {
  const std::optional<std::string> file = first_dropped_file(drop);
  DragFinish(drop);
  if (file) {
    form_.UserOpenFile(*file);
  }
}

}  // namespace davrinex::win32
