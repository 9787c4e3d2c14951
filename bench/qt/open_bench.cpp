// Opening a log whose header names very many columns, through the real
// window: the Open button's click on the real TForm1 shown by the Qt
// window under the offscreen platform, with the file dialog answered at
// once, until the event loop has painted the result. Each iteration is a
// fresh window. The baseline, in the same run: four bare QComboBoxes of a
// bare window filled with the same names by one addItems call each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "Unit1.h"
#include "platform/file_registry.h"
#include "qt/form_window.h"
#include "qt/qt_platform.h"

namespace {

namespace fs = std::filesystem;
using namespace davrinex;

// A file dialog that accepts the given file at once.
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
  std::string file;
  std::unique_ptr<ui::FileDialogBackend> create_file_dialog() override {
    return std::make_unique<AnsweringDialog>(file);
  }
};

struct BenchDir {
  fs::path dir;
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "davrinex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    dir = pattern;
  }
  ~BenchDir() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

const BenchDir& bench_dir() {
  static const BenchDir made;
  return made;
}

std::string header_name(int i) {
  return "Column" + std::to_string(i);
}

// A log of `columns` names and two records.
std::string make_log(int columns) {
  const fs::path file = bench_dir().dir / ("columns" + std::to_string(columns) + ".csv");
  std::string text = "Time";
  for (int i = 0; i < columns; ++i) {
    // Appended piecewise: g++ 12 at -O3 warns (-Wrestrict) on ";" + a string.
    text += ';';
    text += header_name(i);
  }
  text += "\r\n0;1500;1500;1500;1100\r\n1;1600;1400;1500;1200\r\n";
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

void BM_OpenThroughTheWindow(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  BenchPlatform platform;
  platform.file = make_log(columns);
  ui::TApplication application(platform);
  application.SetTitle("Davrinex");
  platform::FileRegistry registry(bench_dir().dir / "registry.reg");
  for (auto _ : state) {
    state.PauseTiming();
    ResetProcessValues();
    auto form = std::make_unique<TForm1>(application, registry);
    auto window = std::make_unique<qt::FormWindow>(*form);
    platform.set_owner(window.get());
    window->show();
    QApplication::processEvents();
    state.ResumeTiming();

    form->Button1->Click();
    QApplication::processEvents();

    state.PauseTiming();
    if (form->ComboBox4->Items().size() != static_cast<std::size_t>(columns)) {
      state.SkipWithError("the selectors were not filled");
    }
    window.reset();
    form.reset();
    state.ResumeTiming();
  }
  state.counters["columns"] = columns;
}
BENCHMARK(BM_OpenThroughTheWindow)
    ->Arg(1000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BareComboBoxesAddItems(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  QStringList names;
  for (int i = 0; i < columns; ++i) {
    names.append(QString::fromStdString(header_name(i)));
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<QWidget>();
    window->resize(871, 265);
    QComboBox* boxes[4];
    for (int i = 0; i < 4; ++i) {
      boxes[i] = new QComboBox(window.get());
      boxes[i]->setEditable(true);
      boxes[i]->setGeometry(48, 16 + 24 * i, 97, 21);
    }
    window->show();
    QApplication::processEvents();
    state.ResumeTiming();

    for (QComboBox* box : boxes) {
      box->addItems(names);
    }
    QApplication::processEvents();

    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  state.counters["columns"] = columns;
}
BENCHMARK(BM_BareComboBoxesAddItems)
    ->Arg(1000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
