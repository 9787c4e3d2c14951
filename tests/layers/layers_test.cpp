// Guards the direction of the dependencies: every #include of every file
// under src/ must be one that its folder may use. The table below is the
// house plan; a new dependency is a change of the table, made on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What an angle-bracket include brings in.
enum class SystemHeader {
  standard,  // the C++ standard library, or the compiler's own headers
  qt,        // the Qt toolkit
  // The exporter's libraries, each on its own: a folder of the exporter
  // names the ones it may use.
  ffmpeg,  // FFmpeg's libraries: libavformat, libavcodec, libavutil, libswscale
  spng,    // libspng
  zlib,
  cli11,
  cairo,
  date,  // Howard Hinnant's date library and its zones
  opencv,
  os,  // an operating system's headers (POSIX, Windows, X11)
};

SystemHeader kind_of(std::string_view header) {
  if (!header.empty() && header[0] == 'Q') {
    return SystemHeader::qt;
  }
  static const std::pair<std::string_view, SystemHeader> kLibraries[] = {
      {"libavcodec/", SystemHeader::ffmpeg}, {"libavformat/", SystemHeader::ffmpeg},
      {"libavutil/", SystemHeader::ffmpeg},  {"libswscale/", SystemHeader::ffmpeg},
      {"spng.h", SystemHeader::spng},        {"zlib.h", SystemHeader::zlib},
      {"CLI/", SystemHeader::cli11},         {"cairo.h", SystemHeader::cairo},
      {"date/", SystemHeader::date},         {"opencv2/", SystemHeader::opencv}};
  for (const auto& [prefix, kind] : kLibraries) {
    if (header.starts_with(prefix)) {
      return kind;
    }
  }
  // The compiler's vector intrinsics and its demangler.
  static constexpr std::string_view kCompiler[] = {"emmintrin.h", "cxxabi.h"};
  if (std::find(std::begin(kCompiler), std::end(kCompiler), header) != std::end(kCompiler)) {
    return SystemHeader::standard;
  }
  return header.ends_with(".h") ? SystemHeader::os : SystemHeader::standard;
}

struct Rule {
  std::string_view files;              // a folder ("ui/") or one file ("Unit1.cpp")
  std::vector<std::string_view> ours;  // prefixes of the quoted includes allowed
  std::vector<SystemHeader> system;    // kinds of angle includes allowed
};

using enum SystemHeader;

// Dependencies point inward: stick_log and presentation know nothing of
// ours, the control layer knows the presentation only, the bindings know
// the layer, and only the bindings and the platform know a toolkit or an
// operating system. The exporter is a front end beside the window: it uses
// the libraries below the control layer, and its own folders each use only
// the folders below them (lowest first: core, log, video, look, the sync's
// clock and motion, ffmpeg_exe, composite, output, cli, run, then main.cpp)
// and the third-party libraries named for them. The entry points, each its
// binding's main.cpp, tie everything together.
const std::vector<Rule>& house_rules() {
  static const std::vector<Rule> rules = {
      {"stick_log/", {"stick_log/"}, {standard}},
      {"presentation/", {"presentation/"}, {standard}},
      // Our artwork, drawn at any scale into the presentation's bitmaps.
      {"artwork/", {"artwork/", "presentation/"}, {standard}},
      {"text/", {"text/"}, {standard}},
      // The operating system's file input, regional settings and settings
      // stores.
      {"platform/", {"platform/", "stick_log/", "settings/"}, {standard, os}},
      {"settings/", {"settings/", "stick_log/", "text/"}, {standard}},
      {"ui/", {"ui/", "presentation/"}, {standard}},
      {"qt/main.cpp",
       {"qt/", "ui/", "presentation/", "platform/", "settings/", "stick_log/", "Unit1.h"},
       {standard, qt}},
      {"qt/", {"qt/", "ui/", "presentation/", "text/", "assets.h"}, {standard, qt, os}},
      {"win32/main.cpp",
       {"win32/", "ui/", "presentation/", "platform/", "settings/", "stick_log/", "Unit1.h"},
       {standard, os}},
      {"win32/", {"win32/", "ui/", "presentation/"}, {standard, os}},
      // davrinex-export, lowest first. The vocabulary every part shares.
      {"export/core/", {"export/core/", "presentation/", "stick_log/", "platform/"}, {standard}},
      // One log read, mapped and placed in time.
      {"export/log/",
       {"export/log/", "export/core/", "stick_log/", "settings/", "platform/"},
       {standard}},
      // Video files: the only folder that opens one.
      {"export/video/", {"export/video/", "export/core/"}, {standard, ffmpeg}},
      // Drawing an overlay.
      {"export/look/",
       {"export/look/", "export/log/", "export/core/", "presentation/", "artwork/"},
       {standard, cairo}},
      // The clocks: plain values, a video's tags among them, no file read.
      {"export/sync/clock/",
       {"export/sync/clock/", "export/video/tags.h", "export/core/", "stick_log/"},
       {standard, date}},
      // The motion, measured from the frames it is fed.
      {"export/sync/motion/", {"export/sync/motion/", "export/core/"}, {standard, ffmpeg, opencv}},
      // FFmpeg's program: its arguments and its words, no FFmpeg library.
      {"export/ffmpeg_exe/",
       {"export/ffmpeg_exe/", "export/video/kinds.h", "export/core/"},
       {standard}},
      {"export/composite/",
       {"export/composite/", "export/ffmpeg_exe/", "export/look/", "export/video/", "export/log/",
        "export/core/", "presentation/", "platform/"},
       {standard, ffmpeg}},
      {"export/output/",
       {"export/output/", "export/ffmpeg_exe/", "export/look/", "export/video/", "export/log/",
        "export/core/", "presentation/", "platform/"},
       {standard, spng, zlib}},
      {"export/cli/",
       {"export/cli/", "export/output/", "export/sync/clock/", "export/video/", "export/look/",
        "export/log/", "export/core/", "stick_log/"},
       {standard, cli11}},
      {"export/run/",
       {"export/run/", "export/output/", "export/composite/", "export/sync/", "export/video/",
        "export/look/", "export/log/", "export/core/", "presentation/", "settings/", "stick_log/",
        "platform/"},
       {standard}},
      // The executable: the process wired to the runs.
      {"export/main.cpp",
       {"export/run/", "export/cli/", "export/core/", "presentation/", "platform/", "assets.h"},
       {standard}},
      {"Unit1.",
       {"Unit1.h", "ui/", "settings/", "stick_log/", "presentation/", "platform/", "assets.h"},
       {standard}},
  };
  return rules;
}

// The first rule whose folder or file matches; nullptr for none.
const Rule* rule_for(std::string_view file) {
  for (const Rule& rule : house_rules()) {
    if (file.starts_with(rule.files)) {
      return &rule;
    }
  }
  return nullptr;
}

// Whether `file` (relative to src/) may include `include` as written
// between the quotes or angle brackets.
bool allowed(std::string_view file, std::string_view include, bool quoted) {
  const Rule* rule = rule_for(file);
  if (rule == nullptr) {
    return false;
  }
  if (quoted) {
    return std::any_of(rule->ours.begin(), rule->ours.end(),
                       [&](std::string_view prefix) { return include.starts_with(prefix); });
  }
  return std::find(rule->system.begin(), rule->system.end(), kind_of(include)) !=
         rule->system.end();
}

struct Include {
  std::string header;
  bool quoted = false;
};

std::vector<Include> includes_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<Include> result;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view text = line;
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos || !text.substr(first).starts_with("#include")) {
      continue;
    }
    text.remove_prefix(first + 8);
    const auto open = text.find_first_of("\"<");
    if (open == std::string_view::npos) {
      continue;
    }
    const char close = text[open] == '"' ? '"' : '>';
    const auto end = text.find(close, open + 1);
    if (end == std::string_view::npos) {
      continue;
    }
    result.push_back({std::string(text.substr(open + 1, end - open - 1)), close == '"'});
  }
  return result;
}

struct Case {
  std::string_view file;
  std::string_view include;
  bool quoted;
  bool expected;
};

class Allowed : public testing::TestWithParam<Case> {};

TEST_P(Allowed, FollowsTheTable) {
  const Case& c = GetParam();
  EXPECT_EQ(allowed(c.file, c.include, c.quoted), c.expected) << c.file << " -> " << c.include;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Allowed,
    testing::Values(
        Case{"stick_log/load_log.cpp", "stick_log/log_store.h", true, true},
        Case{"stick_log/load_log.cpp", "platform/input_file.h", true, false},
        Case{"stick_log/load_log.cpp", "unistd.h", false, false},
        Case{"stick_log/load_log.cpp", "emmintrin.h", false, true},
        Case{"presentation/raster.cpp", "ui/controls.h", true, false},
        Case{"ui/controls.cpp", "QWidget", false, false},
        Case{"ui/controls.cpp", "windows.h", false, false},
        Case{"ui/controls.cpp", "presentation/bitmap.h", true, true},
        Case{"settings/mapping.cpp", "windows.h", false, false},
        Case{"settings/mapping.cpp", "ui/controls.h", true, false},
        Case{"settings/reg_file.cpp", "iconv.h", false, false},
        Case{"platform/file_registry.cpp", "settings/reg_file.h", true, true},
        Case{"platform/file_registry.cpp", "unistd.h", false, true},
        Case{"platform/regional_posix.cpp", "presentation/time_text.h", true, false},
        Case{"qt/form_window.cpp", "win32/form_window.h", true, false},
        Case{"qt/form_window.cpp", "QWidget", false, true},
        Case{"win32/form_window.cpp", "qt/cp1250.h", true, false},
        Case{"win32/form_window.cpp", "Unit1.h", true, false},
        Case{"win32/main.cpp", "Unit1.h", true, true},
        Case{"Unit1.cpp", "qt/open_file.h", true, false},
        Case{"Unit1.cpp", "QString", false, false},
        Case{"qt/main.cpp", "qt/form_window.h", true, true},
        Case{"qt/main.cpp", "Unit1.h", true, true},
        Case{"qt/form_window.cpp", "Unit1.h", true, false},
        Case{"export/run/export_run.cpp", "ui/controls.h", true, false},
        Case{"export/run/teller.cpp", "presentation/error_box_text.h", true, true},
        Case{"export/main.cpp", "unistd.h", false, false},
        Case{"export/main.cpp", "io.h", false, false},
        Case{"export/main.cpp", "platform/output_file.h", true, true},
        Case{"export/video/encoder.cpp", "libavcodec/avcodec.h", false, true},
        Case{"export/output/png_image_zlib.cpp", "zlib.h", false, true},
        Case{"export/cli/command_line.cpp", "CLI/CLI.hpp", false, true},
        Case{"export/look/sticks_style.cpp", "cairo.h", false, true},
        Case{"export/sync/clock/log_clock.cpp", "date/tz.h", false, true},
        Case{"export/sync/motion/camera_motion.cpp", "opencv2/video/tracking.hpp", false, true},
        // Each folder of the exporter uses its own libraries alone.
        Case{"export/cli/onto_options.cpp", "libavformat/avformat.h", false, false},
        Case{"export/run/sync_run.cpp", "libavformat/avformat.h", false, false},
        Case{"export/look/trail.cpp", "libavutil/frame.h", false, false},
        Case{"export/composite/compose.cpp", "cairo.h", false, false},
        Case{"export/core/progress.cpp", "CLI/CLI.hpp", false, false},
        Case{"export/sync/clock/video_clock.cpp", "libavformat/avformat.h", false, false},
        Case{"export/ffmpeg_exe/onto_ffmpeg.cpp", "libavutil/frame.h", false, false},
        Case{"export/output/outputs.cpp", "opencv2/core.hpp", false, false},
        // And no folder includes one above it.
        Case{"export/core/frame.h", "export/look/window_look.h", true, false},
        Case{"export/log/log_plan.h", "export/output/output_plan.h", true, false},
        Case{"export/look/trail.h", "export/log/log_plan.h", true, true},
        Case{"export/video/source.h", "export/look/window_look.h", true, false},
        Case{"export/sync/clock/video_clock.h", "export/video/tags.h", true, true},
        Case{"export/sync/clock/video_clock.cpp", "export/video/source.h", true, false},
        Case{"export/sync/motion/camera_motion.cpp", "export/video/source.h", true, false},
        Case{"export/sync/motion/motion_fit.h", "export/run/environment.h", true, false},
        Case{"export/ffmpeg_exe/ffmpeg_command.h", "export/video/kinds.h", true, true},
        Case{"export/ffmpeg_exe/onto_ffmpeg.h", "export/composite/onto_result.h", true, false},
        Case{"export/output/outputs.cpp", "export/composite/compose.h", true, false},
        Case{"export/composite/onto_run.h", "export/output/outputs.h", true, false},
        Case{"export/cli/command_line.cpp", "export/run/export_run.h", true, false},
        Case{"export/run/sync_run.cpp", "export/cli/command_line.h", true, false},
        Case{"export/run/motion_run.cpp", "export/sync/motion/camera_motion.h", true, true},
        Case{"export/main.cpp", "export/video/source.h", true, false},
        Case{"export/flat_file.cpp", "export/core/options.h", true, false},
        Case{"ui/controls.cpp", "date/tz.h", false, false},
        Case{"export/look/frame_drawer.cpp", "artwork/transmitter.h", true, true},
        Case{"artwork/transmitter.cpp", "presentation/bitmap.h", true, true},
        Case{"artwork/transmitter.cpp", "export/core/options.h", true, false},
        Case{"presentation/stick_view.cpp", "artwork/canvas.h", true, false},
        Case{"ui/controls.cpp", "cairo.h", false, false},
        Case{"platform/output_file_posix.cpp", "unistd.h", false, true},
        Case{"ui/controls.cpp", "zlib.h", false, false},
        Case{"qt/form_window.cpp", "libavcodec/avcodec.h", false, false},
        Case{"unknown/file.cpp", "string", false, false}));

TEST(Layers, EveryIncludeOfTheSourceTreeIsAllowed) {
  const fs::path root = DAVRINEX_SOURCE_DIR;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
      continue;
    }
    ++files;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    EXPECT_NE(rule_for(file), nullptr) << file << " lies in no folder of the table";
    for (const Include& include : includes_of(entry.path())) {
      EXPECT_TRUE(allowed(file, include.header, include.quoted))
          << file << " includes " << (include.quoted ? '"' : '<') << include.header
          << (include.quoted ? '"' : '>');
    }
  }
  // The walk found the tree.
  EXPECT_GT(files, 50);
}

}  // namespace
