#include "Unit1.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "assets.h"
#include "platform/input_file.h"
#include "platform/regional.h"
#include "presentation/bmp.h"
#include "presentation/stick_view.h"
#include "presentation/time_text.h"
#include "settings/default_mapping.h"
#include "settings/mapping.h"
#include "stick_log/header.h"
#include "stick_log/load_log.h"
#include "stick_log/log_store.h"
#include "stick_log/record_times.h"

namespace davrinex {

LineStore LogLines;
std::uint16_t LastFrame = 0;
std::uint16_t CurrentFrame = 0;
StickPositions StickValues{};
bool LogLoaded = false;
char DecimalSeparator = platform::read_decimal_separator();
TForm1* Form1 = nullptr;

void ResetProcessValues() {
  LogLines = LineStore();
  LastFrame = 0;
  CurrentFrame = 0;
  StickValues = {};
  LogLoaded = false;
  ReadDecimalSeparator();
}

void ReadDecimalSeparator() {
  DecimalSeparator = platform::read_decimal_separator();
}

namespace {

// The window's four channel rows as the saved mapping sees them, in the
// channel order roll, nick, yaw, gas. Errors found while restoring go to the
// default error box, so that one unreadable value does not stop the Open.
class FormMappingControls : public settings::MappingControls {
 public:
  explicit FormMappingControls(TForm1& form)
      : selectors_{form.ComboBox1, form.ComboBox2, form.ComboBox3, form.ComboBox4},
        boxes_{form.CheckBox1, form.CheckBox2, form.CheckBox3, form.CheckBox4},
        application_(form.Application()) {}

  std::int32_t selector_index(Channel channel) const override {
    return selectors_[index(channel)]->ItemIndex();
  }
  bool reversed(Channel channel) const override { return boxes_[index(channel)]->Checked(); }
  void set_reversed(Channel channel, bool reversed) override {
    boxes_[index(channel)]->SetChecked(reversed);
  }
  void set_selector_index(Channel channel, std::int32_t value) override {
    selectors_[index(channel)]->SetItemIndex(value);
  }
  void report_error(const std::exception& error) override { application_.ShowException(error); }

 private:
  static std::size_t index(Channel channel) { return static_cast<std::size_t>(channel); }

  std::array<ui::TComboBox*, kChannelCount> selectors_;
  std::array<ui::TCheckBox*, kChannelCount> boxes_;
  ui::TApplication& application_;
};

enum class Weight { regular, bold };

// The window's font family, "MS Sans Serif", with the given height in pixels.
ui::TFont LayoutFont(Weight weight, int height = 11,
                     ui::FontColour colour = ui::FontColour::window_text) {
  ui::TFont font;
  font.Height = height;
  font.Bold = weight == Weight::bold;
  font.Colour = colour;
  return font;
}

// Place, size and focus order of one control; a negative tab order means
// the control takes no focus.
void Place(ui::TControl& control, int left, int top, int width, int height, int tab_order,
           bool tab_stop) {
  control.SetBounds(left, top, width, height);
  control.SetTabOrder(tab_order);
  control.SetTabStop(tab_stop);
}

// The times of the first `records` records of a comma-separated log, when
// its Time column gives a record period: placed as the exporter places them
// when it renders a log at its own times.
std::optional<TForm1::RecordTimes> ReadRecordTimes(const LineStore& store, std::size_t records) {
  const TimeStamps stamps = read_time_stamps(store, records);
  const std::optional<std::int32_t> period = median_period(stamps);
  if (!period) {
    return std::nullopt;
  }
  TForm1::RecordTimes times;
  times.offsets = record_offsets(stamps, *period);
  times.length_ms = times.offsets.back() + *period;
  return times;
}

// The timer interval that leads from record `record` to the next: the step
// between their times scaled by the speed slider, 100 being the log's own
// pace. The last record lasts to the log's end. As for every log, a slider
// at 0 stops the ticks; any other position ticks at least every millisecond,
// so that records logged at the same time still follow one another.
std::uint32_t StepInterval(const TForm1::RecordTimes& times, std::size_t record, int speed) {
  if (speed <= 0 || times.offsets.empty()) {
    return 0;
  }
  record = std::min(record, times.offsets.size() - 1);
  const std::int64_t next =
      record + 1 < times.offsets.size() ? times.offsets[record + 1] : times.length_ms;
  const std::int64_t interval = (next - times.offsets[record]) * speed / 100;
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(interval, 1, std::numeric_limits<std::uint32_t>::max()));
}

// A log's time in milliseconds as the read-out shows it; the read-out's
// counter holds 32 bits.
std::string TimeText(std::int64_t ms) {
  return elapsed_time_text(static_cast<std::uint32_t>(std::clamp<std::int64_t>(
                               ms, 0, std::numeric_limits<std::uint32_t>::max())),
                           DecimalSeparator);
}

void SetUpSlider(ui::TTrackBar& slider, int max, int position, int thumb_length) {
  slider.SetMin(0);
  slider.SetMax(max);
  slider.SetPosition(position);
  slider.SetThumbLength(thumb_length);
  slider.SetFrequency(10);
}

}  // namespace

TForm1::TForm1(ui::TApplication& application, settings::Registry& registry)
    : ui::TForm(application), registry_(registry) {
  // Created in the order of the layout, which is also the stacking order:
  // Img2 lies on top of Img1.
  Img1 = Create<ui::TImage>("Img1");
  Img2 = Create<ui::TImage>("Img2");
  Button1 = Create<ui::TButton>("Button1");
  Button3 = Create<ui::TButton>("Button3");
  GroupBox1 = Create<ui::TGroupBox>("GroupBox1");
  GroupBox2 = Create<ui::TGroupBox>("GroupBox2");
  TrackBar2 = Create<ui::TTrackBar>("TrackBar2");
  Button2 = Create<ui::TButton>("Button2");
  OpenDialog1 = Create<ui::TOpenDialog>("OpenDialog1");
  Timer1 = Create<ui::TTimer>("Timer1");
  Label2 = Create<ui::TLabel>("Label2");
  Label1 = Create<ui::TLabel>("Label1");
  Label3 = Create<ui::TLabel>("Label3");
  Label4 = Create<ui::TLabel>("Label4");
  Label5 = Create<ui::TLabel>("Label5");
  ComboBox1 = Create<ui::TComboBox>("ComboBox1");
  ComboBox2 = Create<ui::TComboBox>("ComboBox2");
  ComboBox3 = Create<ui::TComboBox>("ComboBox3");
  ComboBox4 = Create<ui::TComboBox>("ComboBox4");
  CheckBox1 = Create<ui::TCheckBox>("CheckBox1");
  CheckBox2 = Create<ui::TCheckBox>("CheckBox2");
  CheckBox3 = Create<ui::TCheckBox>("CheckBox3");
  CheckBox4 = Create<ui::TCheckBox>("CheckBox4");
  Edit1 = Create<ui::TEdit>("Edit1");
  TrackBar1 = Create<ui::TTrackBar>("TrackBar1");
  Edit2 = Create<ui::TEdit>("Edit2");
  StaticText1 = Create<ui::TStaticText>("StaticText1");

  // The window.
  SetName("Form1");
  SetCaption("Davrinex V1.0");
  SetBounds(225, 321, 871, 265);
  SetClientSize(871, 265);

  // On the window itself.
  Img1->SetBounds(220, 12, 637, 210);
  Img1->SetVisible(false);
  Img1->SetPicture(read_bmp(assets::transmitter_bmp()));
  Img2->SetBounds(220, 12, 637, 210);

  Place(*Button1, 16, 8, 65, 25, 0, true);
  Button1->SetCaption("Open");
  Place(*Button3, 16, 72, 65, 25, 1, true);
  Button3->SetCaption("Stop");
  Button3->SetEnabled(false);
  // The captions are Windows-1250 text: "Drążki" and "Czas/Szybkość".
  Place(*GroupBox1, 16, 104, 185, 121, 2, false);
  GroupBox1->SetCaption("Dr\xB9\xBFki");
  Place(*GroupBox2, 88, 8, 113, 89, 3, false);
  GroupBox2->SetCaption("Czas/Szybko\x9C\xE6");
  Place(*TrackBar2, 8, 232, 857, 33, 4, true);
  SetUpSlider(*TrackBar2, 1000, 0, 18);
  Place(*Button2, 16, 40, 65, 25, 5, true);
  Button2->SetCaption("Play");
  Button2->SetFont(LayoutFont(Weight::regular, 11, ui::FontColour::black));
  Button2->SetEnabled(false);
  OpenDialog1->SetFilter("CSV files|*csv");

  // The channel rows, in the order roll, nick, yaw, gas.
  struct Row {
    ui::TLabel* label;
    const char* caption;
    int label_width;
    ui::TComboBox* selector;
    ui::TCheckBox* box;
    int box_top;
  };
  const Row rows[] = {
      {Label2, "ROLL", 33, ComboBox1, CheckBox1, 20},
      {Label1, "NICK", 30, ComboBox2, CheckBox2, 43},
      {Label3, "YAW", 29, ComboBox3, CheckBox3, 66},
      {Label4, "GAS", 26, ComboBox4, CheckBox4, 90},
  };
  int row_number = 0;
  for (const Row& row : rows) {
    const int top = 16 + 24 * row_number;
    row.label->SetParent(GroupBox1);
    Place(*row.label, 8, top + 4, row.label_width, 13, -1, false);
    row.label->SetCaption(row.caption);
    row.label->SetFont(LayoutFont(Weight::bold));
    row.selector->SetParent(GroupBox1);
    Place(*row.selector, 48, top, 97, 21, row_number, true);
    row.box->SetParent(GroupBox1);
    Place(*row.box, 156, row.box_top, 15, 17, 4 + row_number, true);
    // Every box carries the same caption; it lies beyond the box's width.
    row.box->SetCaption("CheckBox1");
    ++row_number;
  }
  Label5->SetParent(GroupBox1);
  Place(*Label5, 144, 8, 34, 13, -1, false);
  Label5->SetCaption("Revers");

  // The time read-out and the speed slider.
  Edit1->SetParent(GroupBox2);
  Place(*Edit1, 5, 24, 45, 21, 0, true);
  Edit1->SetText("00:00,0");
  TrackBar1->SetParent(GroupBox2);
  Place(*TrackBar1, 2, 56, 106, 28, 1, true);
  SetUpSlider(*TrackBar1, 220, 110, 15);
  Edit2->SetParent(GroupBox2);
  Place(*Edit2, 61, 24, 45, 21, 2, true);
  Edit2->SetText("00:00,0");
  StaticText1->SetParent(GroupBox2);
  Place(*StaticText1, 53, 24, 9, 24, 3, false);
  StaticText1->SetCaption("/");
  StaticText1->SetFont(LayoutFont(Weight::bold, 16));

  // The events, wired only now so that no handler runs while the layout
  // is being set up.
  Button1->OnClick = [this](ui::TObject* sender) { Button1Click(sender); };
  Button2->OnClick = [this](ui::TObject* sender) { Button2Click(sender); };
  Button3->OnClick = [this](ui::TObject* sender) { Button3Click(sender); };
  TrackBar1->OnChange = [this](ui::TObject* sender) { TrackBar1Change(sender); };
  TrackBar2->OnChange = [this](ui::TObject* sender) { TrackBar2Change(sender); };
  const ui::TNotifyEvent reg_update = [this](ui::TObject* sender) { RegUpdate(sender); };
  for (ui::TComboBox* selector : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
    selector->OnChange = reg_update;
  }
  for (ui::TCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) {
    box->OnClick = reg_update;
  }
  OnOpenFile = [this](ui::TObject* sender, const std::string& file_name) {
    FormOpenFile(sender, file_name);
  };

  Form1 = this;
  // Arming the timer comes last: from here on ticks are due. A refused
  // timer ends the creation of the window.
  try {
    Timer1->SetInterval(100);
    Timer1->SetOnTimer([this](ui::TObject* sender) { Timer1Timer(sender); });
  } catch (...) {
    Form1 = nullptr;
    throw;
  }
}

TForm1::~TForm1() {
  if (Form1 == this) {
    Form1 = nullptr;
  }
}

void TForm1::Button1Click(ui::TObject* /*Sender*/) {
  Open_log(std::nullopt);
}

void TForm1::FormOpenFile(ui::TObject* /*Sender*/, const std::string& FileName) {
  Open_log(FileName);
}

void TForm1::Open_log(const std::optional<std::string>& FileName) {
  // Reset, before the user chooses anything.
  Timer1->SetEnabled(false);
  Button2->SetCaption("Play");
  LogLoaded = false;
  CurrentFrame = 0;
  LastFrame = 0;
  ui::TComboBox* const selectors[] = {ComboBox1, ComboBox2, ComboBox3, ComboBox4};
  for (ui::TComboBox* selector : selectors) {
    selector->SetItemIndex(0);
  }
  for (ui::TComboBox* selector : selectors) {
    selector->ClearItems();
  }
  Button2->SetEnabled(false);
  Button3->SetEnabled(false);
  // The timer goes back to the speed slider's period, which every log
  // without times of its own keeps; it is stopped, so nothing starts here.
  if (record_times_) {
    record_times_.reset();
    Timer1->SetInterval(static_cast<std::uint32_t>(TrackBar1->Position()));
  }

  // A file handed over stands for the dialog's answer. A cancelled dialog
  // leaves the window reset, as a file without records does: completing on
  // the reset state would enable Play on no log and let the next reverse
  // click save -1 over the whole saved mapping.
  if (FileName) {
    OpenDialog1->SetFileName(*FileName);
  } else if (!OpenDialog1->Execute()) {
    return;
  }
  const std::int32_t line_count =
      Load_log(*platform::open_for_reading(OpenDialog1->FileName()), LogLines);
  const std::optional<PlaybackCounters> counters = counters_after_load(line_count);
  if (!counters) {
    return;
  }
  LastFrame = counters->last_frame;
  CurrentFrame = counters->current_frame;

  const HeaderColumns header = Split_header(LogLines[0]);
  record_separator_ = header.separator;
  for (const std::string& name : header.names) {
    for (ui::TComboBox* selector : selectors) {
      selector->AddItem(name);
    }
  }
  RegRestore(header.separators);
  // Radio logs divide their fields at commas; their defaults and times leave
  // every semicolon log as it has always been.
  if (header.separator == ',') {
    if (!settings::mapping_saved(registry_)) {
      Apply_stick_defaults(header.names);
    }
    record_times_ = ReadRecordTimes(LogLines, static_cast<std::size_t>(LastFrame) + 1);
  }

  // Completion. The position slider's handler may run inside Total_time
  // and Current_time, and the speed slider's inside its position setter.
  Button2->SetEnabled(true);
  Button3->SetEnabled(true);
  Total_time();
  Current_time();
  TrackBar1->SetPosition(100);
  // The slider's handler does not run when it stood at 100 already.
  Pace_to_record_times();
  Get_stick();
  drawstick();
  LogLoaded = true;
}

void TForm1::Apply_stick_defaults(const std::vector<std::string>& names) {
  const std::optional<settings::DefaultMapping> defaults = settings::default_mapping(names);
  if (!defaults) {
    return;
  }
  // As the restore does: a box runs its click handler, which saves nothing
  // while the Open is under way, and a selector runs no handler at all. So
  // the defaults are only shown; the user's first change saves the mapping.
  FormMappingControls controls(*this);
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    controls.set_reversed(static_cast<Channel>(c), defaults->reversed[c]);
  }
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    controls.set_selector_index(static_cast<Channel>(c), defaults->selector_index[c]);
  }
}

void TForm1::Pace_to_record_times() {
  if (record_times_) {
    Timer1->SetInterval(StepInterval(*record_times_, CurrentFrame, TrackBar1->Position()));
  }
}

void TForm1::TrackBar1Change(ui::TObject* /*Sender*/) {
  if (record_times_) {
    Pace_to_record_times();
  } else {
    Timer1->SetInterval(static_cast<std::uint32_t>(TrackBar1->Position()));
  }
  Total_time();
  Current_time();
}

void TForm1::TrackBar2Change(ui::TObject* /*Sender*/) {
  CurrentFrame = static_cast<std::uint16_t>(TrackBar2->Position());
  Current_time();
  Get_stick();
  drawstick();
  Pace_to_record_times();
}

void TForm1::Button3Click(ui::TObject* /*Sender*/) {
  Timer1->SetEnabled(false);
  Button2->SetCaption("Play");
  CurrentFrame = 0;
  // Moving the position slider back to 0 shows record 0 through its change
  // handler; at 0 already, nothing is redrawn.
  Current_time();
  Pace_to_record_times();
}

void TForm1::Button2Click(ui::TObject* /*Sender*/) {
  Timer1->SetEnabled(!Timer1->Enabled());
  Button2->SetCaption(Timer1->Enabled() ? "Pause" : "Play");
}

void TForm1::Timer1Timer(ui::TObject* /*Sender*/) {
  CurrentFrame = static_cast<std::uint16_t>(CurrentFrame + 1);
  if (CurrentFrame >= LastFrame) {
    // The click operation runs the Stop handler even while Stop is
    // disabled, as on the first tick after start-up.
    Button3->Click();
  }
  Current_time();
  Get_stick();
  drawstick();
  // The next tick comes after the step to the next record's time.
  Pace_to_record_times();
}

void TForm1::Total_time() {
  if (record_times_) {
    Edit2->SetText(TimeText(record_times_->length_ms));
  } else {
    Edit2->SetText(time_text(LastFrame, Timer1->Interval(), DecimalSeparator));
  }
  TrackBar2->SetMax(LastFrame);
}

void TForm1::Current_time() {
  if (record_times_) {
    const std::size_t record =
        std::min<std::size_t>(CurrentFrame, record_times_->offsets.size() - 1);
    Edit1->SetText(TimeText(record_times_->offsets[record]));
  } else {
    Edit1->SetText(time_text(CurrentFrame, Timer1->Interval(), DecimalSeparator));
  }
  TrackBar2->SetPosition(CurrentFrame);
}

void TForm1::Get_stick() {
  const std::size_t line = static_cast<std::size_t>(CurrentFrame) + 1;
  // No caller reaches past the store; should one, the line counts as empty.
  if (line >= LogLines.size()) {
    return;
  }
  ChannelMapping mapping;
  const ui::TComboBox* const selectors[] = {ComboBox1, ComboBox2, ComboBox3, ComboBox4};
  const ui::TCheckBox* const boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    mapping.selector_index[channel] = selectors[channel]->ItemIndex();
    mapping.reversed[channel] = boxes[channel]->Checked();
  }
  StickValues = decode_record(LogLines[line], mapping, StickValues, record_separator_);
  // A radio's stick columns hold -1024..1024, which the window's scale would
  // clip at 110 and turn round above 900; each axis on one is shown at the
  // sticks' range instead. Semicolon logs and every other column keep the
  // window's scale, and an empty line leaves the values as they are.
  if (record_separator_ != ',' || LogLines[line].empty()) {
    return;
  }
  const std::array<std::int32_t, kChannelCount> numbers =
      record_numbers(LogLines[line], mapping, record_separator_);
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    const std::vector<std::string>& names = selectors[channel]->Items();
    const std::int32_t index = mapping.selector_index[channel];
    if (index < 0 || static_cast<std::size_t>(index) >= names.size() ||
        !settings::is_stick_column(names[static_cast<std::size_t>(index)])) {
      continue;
    }
    const std::int32_t value =
        scale_to_range(numbers[channel], settings::kStickTravelLow, settings::kStickTravelHigh);
    StickValues[channel] = mapping.reversed[channel] ? -value : value;
  }
}

void TForm1::drawstick() {
  Img2->SetPicture(::davrinex::drawstick(*Img1->Picture(), StickValues));
}

void TForm1::RegUpdate(ui::TObject* /*Sender*/) {
  if (!LogLoaded) {
    return;
  }
  FormMappingControls controls(*this);
  settings::save_mapping(registry_, controls);
  Get_stick();
  drawstick();
}

void TForm1::RegRestore(std::int32_t separators) {
  FormMappingControls controls(*this);
  settings::restore_mapping(registry_, separators, controls);
}

}  // namespace davrinex
