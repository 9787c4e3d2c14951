// The main window of Davrinex and the process-wide values of the stick log
// beside it. TForm1 lays out its controls, wires their events and carries
// out the commands: open a log, play, pause, stop, seek, change the speed,
// and save or restore the column mapping. It draws nothing itself and knows
// no toolkit: the control layer shows it through a backend.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "presentation/bitmap.h"
#include "settings/registry.h"
#include "stick_log/line_store.h"
#include "stick_log/record.h"
#include "ui/controls.h"

namespace davrinex {

class TForm1 : public ui::TForm {
 public:
  // Creates every control of the layout, loads the background picture into
  // Img1 and arms Timer1 at 100 ms. `registry` keeps the column mapping.
  TForm1(ui::TApplication& application, settings::Registry& registry);
  // Form1 no longer names a window once this one is gone.
  ~TForm1() override;

  // The components, in the order of the layout's declaration.
  ui::TButton* Button1;
  ui::TButton* Button3;
  ui::TGroupBox* GroupBox1;
  ui::TComboBox* ComboBox1;
  ui::TComboBox* ComboBox2;
  ui::TComboBox* ComboBox3;
  ui::TComboBox* ComboBox4;
  ui::TLabel* Label1;
  ui::TLabel* Label2;
  ui::TLabel* Label3;
  ui::TLabel* Label4;
  ui::TOpenDialog* OpenDialog1;
  ui::TTimer* Timer1;
  ui::TGroupBox* GroupBox2;
  ui::TEdit* Edit1;
  ui::TTrackBar* TrackBar1;
  ui::TEdit* Edit2;
  ui::TStaticText* StaticText1;
  ui::TTrackBar* TrackBar2;
  ui::TButton* Button2;
  ui::TCheckBox* CheckBox1;
  ui::TCheckBox* CheckBox2;
  ui::TCheckBox* CheckBox3;
  ui::TCheckBox* CheckBox4;
  ui::TLabel* Label5;
  ui::TImage* Img1;
  ui::TImage* Img2;

  // Handlers.
  void Button1Click(ui::TObject* Sender);
  // A file dropped onto the window or named on the command line: the Open
  // command with that name in place of the dialog's answer.
  void FormOpenFile(ui::TObject* Sender, const std::string& FileName);
  void TrackBar1Change(ui::TObject* Sender);
  void TrackBar2Change(ui::TObject* Sender);
  void Button3Click(ui::TObject* Sender);
  void Button2Click(ui::TObject* Sender);
  void Timer1Timer(ui::TObject* Sender);
  // Working methods.
  void Total_time();
  void Current_time();
  void Get_stick();
  void drawstick();
  // The shared handler of the four selectors and the four reverse boxes.
  void RegUpdate(ui::TObject* Sender);

  // Applies the saved mapping to the freshly filled selectors.
  void RegRestore(std::int32_t separators);

  // The times of a log's records when the log stamps them itself: each
  // record's time after record 0 and the length of the whole log, one
  // record period past its last record, all in milliseconds.
  struct RecordTimes {
    std::vector<std::int64_t> offsets;
    std::int64_t length_ms = 0;
  };

 private:
  // The Open command. Without a file name it asks the file dialog; with
  // one, that name is taken as if the user had accepted it there.
  void Open_log(const std::optional<std::string>& FileName);
  // Selects the radio's sticks or channels for a comma-separated log that
  // no saved mapping covers.
  void Apply_stick_defaults(const std::vector<std::string>& names);
  // For a log with times of its own, sets the timer to the step from the
  // record shown to the next at the speed slider's pace; nothing otherwise.
  void Pace_to_record_times();

  settings::Registry& registry_;
  // The field separator of the log whose header filled the selectors, so
  // that a tick decodes without looking at the header again.
  char record_separator_ = ';';
  // The times of the open log's records: set only for a comma-separated
  // log whose Time column gives them. Without them a record lasts the speed
  // slider's value in milliseconds, as it does for every semicolon log.
  std::optional<RecordTimes> record_times_;
};

// The process-wide values, from start-up to exit.
extern LineStore LogLines;
extern std::uint16_t LastFrame;     // index of the last record; 0 at start
extern std::uint16_t CurrentFrame;  // index of the record shown now
extern StickPositions StickValues;  // roll, nick, yaw, gas
extern bool LogLoaded;              // true once an Open command has completed
extern char DecimalSeparator;       // of the user's regional settings
extern TForm1* Form1;               // the one window, while it exists

// Puts the process-wide values back to their start state (for a new window
// in the same process, as the tests make).
void ResetProcessValues();

// Reads DecimalSeparator from the user's regional settings. Each entry
// point calls it at start-up, once its toolkit has set the locale up, and
// again whenever the regional settings change.
void ReadDecimalSeparator();

}  // namespace davrinex
