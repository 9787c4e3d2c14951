// The control layer: the window, its controls, the timer, the file dialog
// and the application object with its default error box, in plain C++.
// Each control holds its own state and keeps the rules that the handlers
// rely on: change handlers run inside the setters, and only when the stored
// value changes; user actions enter through the User...() calls (and
// TTimer::Tick), which catch every error and show it in the default error
// box. Showing the controls on screen is a backend's job (backend.h).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/bitmap.h"
#include "ui/backend.h"

namespace davrinex::ui {

class TObject {
 public:
  virtual ~TObject() = default;
};

// A handler receives the control that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Raised when the system refuses a resource, such as a timer.
class EOutOfResources : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kNotEnoughTimers = "Not enough timers available";

class TApplication {
 public:
  explicit TApplication(Platform& platform);

  Platform& platform() { return platform_; }

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // Runs one event that enters the program (a user action or a timer tick)
  // and shows any error that ends it in the default error box. State
  // reached before the error stays.
  void RunEvent(const std::function<void()>& event);

  // The default error box: cancels a mouse capture, then shows the text of
  // error_box_text() titled with Title(), an OK button and the stop icon.
  void ShowException(const std::exception& error);

  // True while a modal dialog or box of the program is open (the file
  // dialog, an error box): the main window then takes no user input.
  bool ModalOpen() const { return modal_count_ > 0; }
  // Runs `show`, which shows a modal dialog or box and waits for it, with
  // ModalOpen() true.
  void RunModal(const std::function<void()>& show);

 private:
  Platform& platform_;
  std::string title_;
  int modal_count_ = 0;  // modal dialogs and boxes open, one inside another
};

enum class FontColour { window_text, black };

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;  // character height in pixels (8 points at 96 pixels per inch)
  bool Bold = false;
  FontColour Colour = FontColour::window_text;
  friend bool operator==(const TFont&, const TFont&) = default;
};

class TForm;

// The kinds of control; each control class gives its own. A binding
// dispatches on them with visit_control (control_kinds.h).
enum class ControlKind {
  button,
  label,
  group_box,
  static_text,
  edit,
  check_box,
  combo_box,
  track_bar,
  image,
  form,
};

// A component owned by a form. Its Name is the one of the window layout.
class TComponent : public TObject {
 public:
  explicit TComponent(TForm& owner) : owner_(owner) {}
  TForm& Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 protected:
  // Runs a user action or tick as one event of the application.
  void RunEvent(const std::function<void()>& event);

 private:
  TForm& owner_;
  std::string name_;
};

// A visible control: place, size, parent, caption, font, focus order. The
// setters here run no handlers.
class TControl : public TComponent {
 public:
  using TComponent::TComponent;

  virtual ControlKind Kind() const = 0;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  // The control whose client area holds this one; nullptr for the form's.
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  const TFont& Font() const { return font_; }
  void SetFont(TFont font);

  int TabOrder() const { return tab_order_; }  // -1: no place in the tab order
  void SetTabOrder(int order) { tab_order_ = order; }
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool stop) { tab_stop_ = stop; }

  // The widget that shows this control; nullptr when none is attached.
  ControlView* View() const { return view_; }
  void SetView(ControlView* view) { view_ = view; }

 protected:
  // Tells the attached widget that program code changed the state.
  void Changed();

 private:
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TControl* parent_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  TFont font_;
  int tab_order_ = -1;
  bool tab_stop_ = false;
  ControlView* view_ = nullptr;
};

class TButton : public TControl {
 public:
  explicit TButton(TForm& owner);
  ControlKind Kind() const override { return ControlKind::button; }
  TNotifyEvent OnClick;

  // The click operation: runs OnClick, also when the button is disabled.
  void Click();
  // A click by the user (mouse, space or Enter): nothing when disabled.
  void UserClick();
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  ControlKind Kind() const override { return ControlKind::label; }
};

class TGroupBox : public TControl {
 public:
  using TControl::TControl;
  ControlKind Kind() const override { return ControlKind::group_box; }
};

class TStaticText : public TControl {
 public:
  using TControl::TControl;
  ControlKind Kind() const override { return ControlKind::static_text; }
};

class TEdit : public TControl {
 public:
  explicit TEdit(TForm& owner);
  ControlKind Kind() const override { return ControlKind::edit; }
  const std::string& Text() const { return text_; }
  void SetText(std::string text);   // replaces the text; runs nothing
  void UserEdit(std::string text);  // the user's typing; runs nothing

 private:
  std::string text_;
};

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TForm& owner);
  ControlKind Kind() const override { return ControlKind::check_box; }
  TNotifyEvent OnClick;

  bool Checked() const { return checked_; }
  // Runs OnClick inside the setter when the state changes.
  void SetChecked(bool checked);
  // A click by the user: toggles the state, which runs OnClick.
  void UserClick();

 private:
  bool checked_ = false;
};

// An editable drop-down list.
class TComboBox : public TControl {
 public:
  explicit TComboBox(TForm& owner);
  ControlKind Kind() const override { return ControlKind::combo_box; }
  TNotifyEvent OnChange;

  // The open list shows at most this many entries at once.
  int DropDownCount() const { return drop_down_count_; }
  void SetDropDownCount(int count) { drop_down_count_ = count; }

  const std::vector<std::string>& Items() const { return items_; }
  void AddItem(std::string text);  // appends one entry; never sorted
  // Removes every entry and the selection; the text field keeps its text.
  void ClearItems();
  // How many times the list has been emptied. The list only grows between
  // two clearings, so a view that shows the first n entries of the same
  // clearing need only add the rest.
  std::uint64_t ItemsCleared() const { return items_cleared_; }

  int ItemIndex() const { return item_index_; }  // -1: no entry selected
  // Selects the entry and shows its text; a value that names no entry
  // leaves nothing selected. Never runs OnChange.
  void SetItemIndex(int index);

  const std::string& Text() const { return text_; }

  // The user picks entry `index` (mouse or arrow keys): the field takes its
  // text, then OnChange runs.
  void UserSelect(int index);
  // The user changed the text field (typing, deleting, pasting): the
  // selection becomes the entry whose text equals it exactly, else -1, and
  // OnChange runs.
  void UserEditText(std::string text);

 private:
  std::vector<std::string> items_;
  std::uint64_t items_cleared_ = 0;
  int item_index_ = -1;
  std::string text_;
  int drop_down_count_ = 8;
};

// A horizontal slider.
class TTrackBar : public TControl {
 public:
  explicit TTrackBar(TForm& owner);
  ControlKind Kind() const override { return ControlKind::track_bar; }
  TNotifyEvent OnChange;

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // Each keeps the position within Min..Max and runs OnChange inside the
  // setter when the stored position changes. A maximum below the minimum
  // (or a minimum above the maximum) is ignored.
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);

  int Frequency() const { return frequency_; }  // a tick mark every so many units
  void SetFrequency(int frequency) { frequency_ = frequency; }
  int ThumbLength() const { return thumb_length_; }
  void SetThumbLength(int length) { thumb_length_ = length; }

  // A notification of a user action (a drag step, a click on the track, a
  // key, the release at the end of a drag): stores the position, clamped,
  // and runs OnChange even when it did not change.
  void UserNotify(int position);

 private:
  void StorePosition(int position);  // clamps; runs OnChange when changed

  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  int frequency_ = 1;
  int thumb_length_ = 20;
};

class TImage : public TControl {
 public:
  using TControl::TControl;
  ControlKind Kind() const override { return ControlKind::image; }
  // nullptr until a picture is set.
  const Bitmap* Picture() const { return picture_.get(); }
  void SetPicture(Bitmap picture);

 private:
  std::shared_ptr<const Bitmap> picture_;
};

class TTimer : public TComponent {
 public:
  // Enabled, with an interval of 1000 ms and no handler, so not running.
  explicit TTimer(TForm& owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  std::uint32_t Interval() const { return interval_; }
  // Setting the value held does nothing; a new value stops the timer and
  // starts it again when it is enabled with a non-zero interval and a
  // handler. A refused start raises EOutOfResources(kNotEnoughTimers); the
  // new value stays stored.
  void SetEnabled(bool enabled);
  void SetInterval(std::uint32_t interval_ms);
  void SetOnTimer(TNotifyEvent handler);

  // True while the backend timer runs.
  bool Running() const { return running_; }
  // Called by the backend for each tick: runs the handler as one event.
  void Tick();

 private:
  void Update();

  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
  TNotifyEvent on_timer_;
  bool running_ = false;
  std::unique_ptr<TimerBackend> backend_;
};

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TForm& owner);
  ~TOpenDialog() override;

  // "CSV files|*csv": description and pattern pairs.
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string filter) { filter_ = std::move(filter); }

  // Shows the dialog and waits. True with FileName() set to the accepted
  // full path; false on a cancel, which leaves FileName() as it was.
  bool Execute();
  const std::string& FileName() const { return file_name_; }
  // The name the dialog starts from next time, as if the user had accepted
  // it.
  void SetFileName(std::string file_name) { file_name_ = std::move(file_name); }

 private:
  std::string filter_;
  std::string file_name_;
  std::unique_ptr<FileDialogBackend> backend_;
};

// A file handed to the window without the file dialog.
using TOpenFileEvent = std::function<void(TObject* Sender, const std::string& FileName)>;

// The window. It owns its components; they live as long as it does.
class TForm : public TControl {
 public:
  explicit TForm(TApplication& application);
  ~TForm() override;
  ControlKind Kind() const override { return ControlKind::form; }

  TApplication& Application() const { return application_; }

  // Runs for a file that the user hands to the window without its file
  // dialog: dropped onto it, or named on the command line.
  TOpenFileEvent OnOpenFile;
  // True when a file handed over now is taken: OnOpenFile is set and no
  // modal dialog or box is open. A binding shows its drag cursor by it.
  bool AcceptsFiles() const;
  // The user hands the window a file (a full path): runs OnOpenFile as one
  // event, whose errors go to the default error box. Ignored, giving false,
  // while AcceptsFiles() is false.
  bool UserOpenFile(const std::string& file_name);

  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }
  void SetClientSize(int width, int height);

  // Creates a component owned by this form, named as in the layout.
  template <class T>
  T* Create(std::string name) {
    auto component = std::make_unique<T>(*this);
    component->SetName(std::move(name));
    T* raw = component.get();
    components_.push_back(std::move(component));
    return raw;
  }
  // In order of creation.
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

 private:
  TApplication& application_;
  int client_width_ = 0;
  int client_height_ = 0;
  std::vector<std::unique_ptr<TComponent>> components_;
};

}  // namespace davrinex::ui
