#include "ui/controls.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "presentation/error_box_text.h"
#include "ui/file_filter.h"

namespace davrinex::ui {

namespace {

// Runs a handler through a copy, so that a handler which replaces itself
// (or its control's other handler) does not destroy the function it runs in.
void Notify(const TNotifyEvent& handler, TObject* sender) {
  if (handler) {
    TNotifyEvent running = handler;
    running(sender);
  }
}

}  // namespace

TApplication::TApplication(Platform& platform) : platform_(platform) {}

void TApplication::RunEvent(const std::function<void()>& event) {
  try {
    event();
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    // Something that is no std::exception carries no message we can read.
    ShowException(std::runtime_error(""));
  }
}

void TApplication::ShowException(const std::exception& error) {
  MessageBoxBackend& box = platform_.message_box();
  box.cancel_mouse_capture();
  RunModal([&] { box.show(error_box_text(error.what()), title_, MessageIcon::stop); });
}

void TApplication::RunModal(const std::function<void()>& show) {
  // Counted down also when `show` ends in an error.
  struct Counted {
    int& count;
    explicit Counted(int& c) : count(c) { ++count; }
    ~Counted() { --count; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
  } counted(modal_count_);
  show();
}

void TComponent::RunEvent(const std::function<void()>& event) {
  owner_.Application().RunEvent(event);
}

// --- TControl ---------------------------------------------------------------

void TControl::Changed() {
  if (view_ != nullptr) {
    view_->state_changed();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) {
    return;
  }
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed();
}

void TControl::SetParent(TControl* parent) {
  if (parent == parent_) {
    return;
  }
  parent_ = parent;
  Changed();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) {
    return;
  }
  visible_ = visible;
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  enabled_ = enabled;
  Changed();
}

void TControl::SetCaption(std::string caption) {
  if (caption == caption_) {
    return;
  }
  caption_ = std::move(caption);
  Changed();
}

void TControl::SetFont(TFont font) {
  if (font == font_) {
    return;
  }
  font_ = std::move(font);
  Changed();
}

// --- TButton ----------------------------------------------------------------

TButton::TButton(TForm& owner) : TControl(owner) {
  SetTabStop(true);
}

void TButton::Click() {
  Notify(OnClick, this);
}

void TButton::UserClick() {
  if (!Enabled()) {
    return;
  }
  RunEvent([this] { Click(); });
}

// --- TEdit ------------------------------------------------------------------

TEdit::TEdit(TForm& owner) : TControl(owner) {
  SetTabStop(true);
}

void TEdit::SetText(std::string text) {
  text_ = std::move(text);
  // Always shown again: the widget may hold typing that was not reported.
  Changed();
}

void TEdit::UserEdit(std::string text) {
  text_ = std::move(text);
}

// --- TCheckBox --------------------------------------------------------------

TCheckBox::TCheckBox(TForm& owner) : TControl(owner) {
  SetTabStop(true);
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) {
    return;
  }
  checked_ = checked;
  Changed();
  Notify(OnClick, this);
}

void TCheckBox::UserClick() {
  if (!Enabled()) {
    return;
  }
  RunEvent([this] { SetChecked(!checked_); });
}

// --- TComboBox --------------------------------------------------------------

TComboBox::TComboBox(TForm& owner) : TControl(owner) {
  SetTabStop(true);
}

void TComboBox::AddItem(std::string text) {
  items_.push_back(std::move(text));
  Changed();
}

void TComboBox::ClearItems() {
  items_.clear();
  ++items_cleared_;
  item_index_ = -1;
  Changed();
}

void TComboBox::SetItemIndex(int index) {
  if (index == item_index_) {
    return;
  }
  if (index >= 0 && static_cast<std::size_t>(index) < items_.size()) {
    item_index_ = index;
    text_ = items_[static_cast<std::size_t>(index)];
  } else {
    item_index_ = -1;
  }
  Changed();
}

void TComboBox::UserSelect(int index) {
  if (!Enabled()) {
    return;
  }
  RunEvent([this, index] {
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size()) {
      text_ = items_[static_cast<std::size_t>(index)];
      item_index_ = index;
    } else {
      item_index_ = -1;
    }
    Notify(OnChange, this);
  });
}

void TComboBox::UserEditText(std::string text) {
  RunEvent([this, &text] {
    text_ = std::move(text);
    const auto found = std::find(items_.begin(), items_.end(), text_);
    item_index_ = found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
    Notify(OnChange, this);
  });
}

// --- TTrackBar --------------------------------------------------------------

TTrackBar::TTrackBar(TForm& owner) : TControl(owner) {
  SetTabStop(true);
}

void TTrackBar::StorePosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) {
    return;
  }
  position_ = position;
  Changed();
  Notify(OnChange, this);
}

void TTrackBar::SetPosition(int position) {
  StorePosition(position);
}

void TTrackBar::SetMax(int max) {
  if (max < min_ || max == max_) {
    return;
  }
  max_ = max;
  if (position_ > max_) {
    StorePosition(max_);
  } else {
    Changed();
  }
}

void TTrackBar::SetMin(int min) {
  if (min > max_ || min == min_) {
    return;
  }
  min_ = min;
  if (position_ < min_) {
    StorePosition(min_);
  } else {
    Changed();
  }
}

void TTrackBar::UserNotify(int position) {
  RunEvent([this, position] {
    position_ = std::clamp(position, min_, max_);
    Changed();
    Notify(OnChange, this);
  });
}

// --- TImage -----------------------------------------------------------------

void TImage::SetPicture(Bitmap picture) {
  picture_ = std::make_shared<const Bitmap>(std::move(picture));
  Changed();
}

// --- TTimer -----------------------------------------------------------------

TTimer::TTimer(TForm& owner)
    : TComponent(owner), backend_(owner.Application().platform().create_timer(*this)) {}

TTimer::~TTimer() {
  if (running_ && backend_ != nullptr) {
    backend_->stop();
  }
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(std::uint32_t interval_ms) {
  if (interval_ms == interval_) {
    return;
  }
  interval_ = interval_ms;
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  // Handlers cannot be compared, so every assignment restarts the timer.
  on_timer_ = std::move(handler);
  Update();
}

void TTimer::Update() {
  if (running_) {
    backend_->stop();
    running_ = false;
  }
  if (!enabled_ || interval_ == 0 || !on_timer_) {
    return;
  }
  // A platform that gives no timer backend refuses every timer.
  if (backend_ == nullptr || !backend_->start(interval_)) {
    throw EOutOfResources(std::string(kNotEnoughTimers));
  }
  running_ = true;
}

void TTimer::Tick() {
  RunEvent([this] { Notify(on_timer_, this); });
}

// --- TOpenDialog ------------------------------------------------------------

TOpenDialog::TOpenDialog(TForm& owner)
    : TComponent(owner), backend_(owner.Application().platform().create_file_dialog()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
  if (backend_ == nullptr) {
    return false;
  }
  std::optional<std::string> accepted;
  Owner().Application().RunModal(
      [&] { accepted = backend_->run(file_name_, filter_entries(filter_)); });
  if (!accepted) {
    return false;
  }
  file_name_ = std::move(*accepted);
  return true;
}

// --- TForm ------------------------------------------------------------------

TForm::TForm(TApplication& application) : TControl(*this), application_(application) {}

TForm::~TForm() {
  // Components go in the reverse order of creation, while the form is whole.
  while (!components_.empty()) {
    components_.pop_back();
  }
}

bool TForm::AcceptsFiles() const {
  return OnOpenFile && !application_.ModalOpen();
}

bool TForm::UserOpenFile(const std::string& file_name) {
  if (!AcceptsFiles()) {
    return false;
  }
  RunEvent([this, &file_name] {
    // Through a copy, as Notify() does for the other handlers.
    TOpenFileEvent running = OnOpenFile;
    running(this, file_name);
  });
  return true;
}

void TForm::SetClientSize(int width, int height) {
  if (width == client_width_ && height == client_height_) {
    return;
  }
  client_width_ = width;
  client_height_ = height;
  Changed();
}

}  // namespace davrinex::ui
