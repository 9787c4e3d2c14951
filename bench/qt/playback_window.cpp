// Playback at the fastest period in the real window, as a user runs it: a
// fresh process shows the program's window on the display it is given
// (Xvfb in bench/qt/playback_cpu.sh), opens a log of 65,000 records
// through the Open button, maps the four columns, sets the speed slider to
// 1 ms and presses Play. For the given seconds it counts the records that
// playback advanced (each tick advances one) and the frames the stick view
// painted, and reads the process's CPU time from /proc.
//
//   playback_window [SECONDS] [RECORDS]
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "Unit1.h"
#include "platform/file_registry.h"
#include "process_cpu.h"
#include "qt/form_window.h"
#include "qt/qt_platform.h"
#include "ui/controls.h"

namespace {

using namespace davrinex;

// A flight-like record: the four sticks move through their whole range.
std::string record(int r) {
  const int k = r % 200;
  return std::to_string(r * 100) + ";" + std::to_string(1000 + 5 * k) + ";" +
         std::to_string(2000 - 5 * k) + ";" + std::to_string(1250 + k) + ";" +
         std::to_string(440 + 4 * k);
}

// The file dialog answers with the bench's log; all else is the program's.
class AnsweringDialog : public ui::FileDialogBackend {
 public:
  explicit AnsweringDialog(std::string file) : file_(std::move(file)) {}
  std::optional<std::string> run(const std::string&, const std::vector<ui::FileFilter>&) override {
    return file_;
  }

 private:
  std::string file_;
};

class BenchPlatform : public qt::QtPlatform {
 public:
  explicit BenchPlatform(std::string file) : file_(std::move(file)) {}
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override {
    return std::make_unique<AnsweringDialog>(file_);
  }

 private:
  std::string file_;
};

class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    return false;
  }
  long long paints = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int records = argc > 2 ? std::atoi(argv[2]) : 65000;

  QApplication qt_application(argc, argv);
  QTemporaryDir folder;
  // The settings go to a store of the bench's own, not the user's.
  setenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit().constData(), 1);
  const std::string log = folder.filePath("bench.csv").toStdString();
  {
    std::ofstream out(log, std::ios::binary);
    out << "Time;Roll;Nick;Yaw;Gas\r\n";
    for (int r = 0; r < records; ++r) {
      out << record(r) << "\r\n";
    }
  }

  BenchPlatform platform(log);
  ui::TApplication application(platform);
  application.SetTitle("Davrinex");
  platform::FileRegistry registry(platform::default_store_path());
  TForm1 form(application, registry);
  qt::FormWindow window(form);
  platform.set_owner(&window);
  window.show();

  PaintCounter frames;
  window.widget_for(*form.Img2)->installEventFilter(&frames);

  QElapsedTimer clock;
  double cpu_start = 0;
  int frame_start = 0;
  long long frames_start = 0;
  QTimer::singleShot(300, [&] {
    form.Button1->UserClick();
    ui::TComboBox* selectors[] = {form.ComboBox1, form.ComboBox2, form.ComboBox3, form.ComboBox4};
    for (int c = 0; c < 4; ++c) {
      selectors[c]->UserSelect(c);
    }
    form.TrackBar1->UserNotify(1);
    form.Button2->UserClick();
    frame_start = CurrentFrame;
    frames_start = frames.paints;
    cpu_start = bench::process_cpu_seconds();
    clock.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), [&] { QApplication::quit(); });
  });
  QApplication::exec();

  const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const double cpu = bench::process_cpu_seconds() - cpu_start;
  if (!form.Timer1->Running() || LastFrame + 1 != records) {
    std::fprintf(stderr, "playback did not run through the measurement\n");
    return 1;
  }
  bench::report_run("playback_window", CurrentFrame - frame_start, frames.paints - frames_start,
                    cpu, elapsed);
  return 0;
}
