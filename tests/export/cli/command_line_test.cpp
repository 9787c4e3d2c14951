// The real davrinex-export program, run as a user runs it: exit statuses,
// messages, outputs. Each test works in its own scratch folder with its own
// settings store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "assets.h"
#include "export/output/output_plan.h"
#include "export/output/png_image.h"
#include "presentation/bmp.h"
#include "presentation/stick_view.h"
#include "saved_mapping.h"
#include "stick_log/record.h"
#include "support/program_run.h"
#include "support/text_files.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Outcome;
using testing::quoted_word;
using ::testing::StartsWith;

const Bitmap& picture() {
  static const Bitmap bitmap = read_bmp(assets::transmitter_bmp());
  return bitmap;
}

constexpr std::size_t kFrameBytes = std::size_t{637} * 210 * 4;

// Whether raw frame `frame` of `raw` is the window's stick view for
// `values` (the visible 637 x 210 of drawstick's frame, opaque).
::testing::AssertionResult frame_shows(const std::string& raw, std::size_t frame,
                                       const StickPositions& values) {
  if (raw.size() < (frame + 1) * kFrameBytes) {
    return ::testing::AssertionFailure() << "no frame " << frame;
  }
  const Bitmap view = drawstick(picture(), values);
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(raw.data()) + frame * kFrameBytes;
  for (int y = 0; y < 210; ++y) {
    for (int x = 0; x < 637; ++x) {
      const std::uint8_t* p = pixels + (y * 637 + x) * 4;
      const Rgb c = view.pixel(x, y);
      if (p[0] != c.r || p[1] != c.g || p[2] != c.b || p[3] != 255) {
        return ::testing::AssertionFailure()
               << "frame " << frame << ": pixel (" << x << ", " << y << ") differs from values "
               << values[0] << " " << values[1] << " " << values[2] << " " << values[3];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The values of each record of `log` as the window decodes them, playing
// from the start, with its fields divided at `separator`.
std::vector<StickPositions> decoded_records(std::string_view log,
                                            const std::array<std::int32_t, 4>& indices,
                                            char separator) {
  ChannelMapping mapping;
  mapping.selector_index = indices;
  std::vector<StickPositions> records;
  StickPositions values{};
  std::size_t start = log.find('\n') + 1;
  while (start < log.size()) {
    const std::size_t end = log.find('\n', start);
    values = decode_record(log.substr(start, end - start), mapping, values, separator);
    records.push_back(values);
    start = end + 1;
  }
  return records;
}

// The temporary files in `dir`: .NAME.TAG.part.
std::vector<fs::path> temporary_files(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".part")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// The values of each record of a radio log with the radio's default
// channels: each channel's microseconds over 988..2012, roll reversed.
std::vector<StickPositions> radio_records(std::string_view log,
                                          const std::array<std::int32_t, 4>& indices) {
  ChannelMapping mapping;
  mapping.selector_index = indices;
  std::vector<StickPositions> records;
  std::size_t start = log.find('\n') + 1;
  while (start < log.size()) {
    const std::size_t end = log.find('\n', start);
    const auto numbers = record_numbers(log.substr(start, end - start), mapping, ',');
    StickPositions values{};
    for (std::size_t c = 0; c < 4; ++c) {
      values[c] = scale_to_range(numbers[c], 988, 2012) * (c == 0 ? -1 : 1);
    }
    records.push_back(values);
    start = end + 1;
  }
  return records;
}

class CommandLineTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    // Five records at 100 ms: 15 frames at 30 fps.
    write_text(dir_ / "short.csv",
               "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n1;2000;1000;1500;900\r\n"
               "2;1000;2000;1800;1200\r\n3;1500;1500;1500;440\r\n4;1700;1300;1200;1000\r\n");
  }

  // Renders long.csv to a video, stops it with `signal` once it writes, and
  // checks that it ends with `status` and leaves nothing.
  void stop_a_video(int signal, int status);
};

TEST_F(CommandLineTest, UsageErrorsExitWithOneAndSayWhy) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "logs is required"},
      {"short.csv", "no output: give one with -o"},
      {"short.csv -o a.mp4 --fps 0", "--fps"},
      {"short.csv -o a.mp4 --scale 9", "--scale"},
      {"short.csv -o a.mp4 --period 0", "--period"},
      {"short.csv -o a.mp4 --interpolate cubic", "--interpolate"},
      {"short.csv -o a.mp4 --background pink",
       "--background: \"pink\" is none of picture, transparent or #RRGGBB"},
      {"short.csv -o a.mp4 --reverse roll,rudder", "--reverse: \"rudder\" is no axis"},
      {"short.csv -o a.mp4 --reverse roll --no-reverse", "excludes"},
      {"short.csv -o a.mp4 --from 5 --to 2", "--from must lie before --to"},
      {"short.csv -o a.mp4 --from soon", "--from: \"soon\" is no time"},
      {"short.csv short.csv -o a.mp4", "several logs need a folder as -o"},
      {"short.csv -o frames.png", "a PNG sequence needs one frame number in its name"},
      {"short.csv -o a.mp4 --background transparent", "libx264 keeps no transparency"},
      {"short.csv -o a.xyz", "no video type for \".xyz\""},
      {"short.csv -o a.mp4 --codec no-such-codec", "no video encoder \"no-such-codec\""},
      {"short.csv -o c.webm --codec libx264",
       "a \".webm\" file cannot hold what libx264 makes: give another --codec or type"},
      {"short.csv -o a.mp4 --crf 52", "--crf: libx264 takes 0 to 51"},
      {"short.csv -o a.mp4 --bogus", "--bogus"},
      {"short.csv -o a.mkv --crf 20", "ffv1 takes no --crf"},
      // What is accepted, in the program's own words.
      {"short.csv -o a.mp4 --scale 1.5", "--scale: \"1.5\" is no whole number from 1 to 8"},
      {"short.csv -o a.mp4 --scale x", "--scale: \"x\" is no whole number from 1 to 8"},
      {"short.csv -o a.mp4 --fps 59.9x",
       "--fps: \"59.9x\" is no frame rate; give frames per second from 1 to 1000: a whole number "
       "(30), a decimal (59.94) or a fraction (60000/1001)"},
      {"short.csv -o a.mp4 --fps 1001", "--fps: \"1001\" is no frame rate"},
      {"short.csv -o a.mp4 --fps 60000/0", "--fps: \"60000/0\" is no frame rate"},
      {"short.csv -o a.mp4 --to 99999999999999",
       "--to: \"99999999999999\" is too large: seconds and minutes go up to 1099511627776"},
      {"short.csv -o a.mp4 --from 01:75", "--from: \"01:75\" has 60 seconds or more"},
      {"short.csv -o a.mp4 --range 2012:988",
       "--range: \"2012:988\" is neither window nor MIN:MAX"},
      {"short.csv -o a.mp4 --range 988", "--range: \"988\" is neither window nor MIN:MAX"},
      {"short.csv -o a.mp4 --style fancy", "--style"},
      {"short.csv -o a.mp4 --layout mode3", "--layout"},
      {"short.csv -o a.mp4 --frame hexagon", "--frame"},
      {"short.csv -o a.mp4 --color red",
       "--color: \"red\" is no colour; give #RRGGBB or #RRGGBBAA"},
      {"short.csv -o a.mp4 --trail-color '#12345'",
       "--trail-color: \"#12345\" is no colour; give #RRGGBB or #RRGGBBAA"},
      {"short.csv -o a.mp4 --trail -1", "--trail"},
      {"short.csv -o a.mp4 --opacity 2", "--opacity"},
      {"short.csv -o a.mp4 --opacity 0.5", "--opacity: goes with --onto or --style sticks"},
      {"short.csv -o a.mp4 --width 8", "--width"},
      {"short.csv -o a.mp4 --width 1000 --scale 2",
       "--width and --scale both give the size: give one of them"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_THAT(r.err, HasSubstr(message)) << args;
    EXPECT_THAT(r.err, HasSubstr("Run with --help")) << args;
  }
  EXPECT_FALSE(fs::exists(dir_ / "a.mp4"));
  EXPECT_FALSE(fs::exists(dir_ / "c.webm"));
}

TEST_F(CommandLineTest, HelpGoesToStandardOutput) {
  const Outcome r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("--interpolate"));
  EXPECT_EQ(r.err, "");
}

TEST_F(CommandLineTest, VersionGoesToStandardOutput) {
  for (const std::string args : {"--version", "short.csv -o a.mp4 --version"}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.out, "davrinex-export " DAVRINEX_VERSION "\n") << args;
    EXPECT_EQ(r.err, "") << args;
  }
  EXPECT_FALSE(fs::exists(dir_ / "a.mp4"));
}

// The long options in the first column of --help: "  -o,--output TEXT".
std::vector<std::string> long_options(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("  -")) {
      continue;
    }
    std::istringstream spellings(line.substr(2, line.find(' ', 2) - 2));
    std::string name;
    while (std::getline(spellings, name, ',')) {
      if (name.starts_with("--")) {
        names.push_back(name);
      }
    }
  }
  return names;
}

// The long options the man page describes as items: a line of names in
// bold (scdoc's *--name*, several on one line for options described
// together) followed by its indented description. Bold names in running
// text are not items.
std::vector<std::string> man_page_items(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream text(page);
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!lines[i].starts_with("*-") || !lines[i + 1].starts_with("\t")) {
      continue;
    }
    for (std::size_t at = lines[i].find("*--"); at != std::string::npos;
         at = lines[i].find("*--", at + 1)) {
      const std::size_t end = lines[i].find('*', at + 1);
      if (end != std::string::npos) {
        names.push_back(lines[i].substr(at + 1, end - at - 1));
        at = end;
      }
    }
  }
  return names;
}

// Every option the program takes is described in its man page, as an item
// of its own (in bold, as scdoc writes *--name*), and every item of the page
// is an option the program takes: an option added without its page, or an
// item left behind by an option renamed or removed, fails here.
TEST_F(CommandLineTest, ManPageDescribesEveryOption) {
  const std::string page = read_text(DAVRINEX_EXPORT_MAN_PAGE);
  const Outcome r = run("--help");
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> options = long_options(r.out);
  EXPECT_GT(options.size(), 40u);
  for (const char* option : {"--output", "--help", "--version", "--onto"}) {
    EXPECT_THAT(options, ::testing::Contains(std::string(option)));
  }
  const std::vector<std::string> items = man_page_items(page);
  EXPECT_GT(items.size(), 40u);
  for (const std::string& option : options) {
    EXPECT_THAT(items, ::testing::Contains(option))
        << option << " is not described in " << DAVRINEX_EXPORT_MAN_PAGE;
  }
  for (const std::string& item : items) {
    EXPECT_THAT(options, ::testing::Contains(item))
        << DAVRINEX_EXPORT_MAN_PAGE << " describes " << item << ", which --help does not list";
  }
}

TEST_F(CommandLineTest, RawFramesGoToStandardOutput) {
  write_text(dir_ / "config" / "davrinex" / "registry.reg", kShortMapping);
  const std::pair<std::string, std::size_t> cases[] = {
      {"short.csv -o - -q", 15u * 637 * 210 * 4},
      {"short.csv -o - -q --fps 10 --scale 2", 5u * 1274 * 420 * 4},
      {"short.csv -o - -q --from 0,2 --to 00:00,4", 6u * 637 * 210 * 4},
      {"short.csv -o - -q --to 99", 15u * 637 * 210 * 4},      // cut to the log's end
      {"short.csv -o - -q --fps 59.94", 30u * 637 * 210 * 4},  // 60000/1001: 29.97 frames
      {"short.csv -o - -q --fps 2997/50", 30u * 637 * 210 * 4},
      {"short.csv -o - -q --fps 12.5", 7u * 637 * 210 * 4},
      {"short.csv short.csv -o - -q --fps 1", 2u * 637 * 210 * 4},
  };
  for (const auto& [args, bytes] : cases) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.out.size(), bytes) << args;
    EXPECT_EQ(r.err, "") << args;
  }
}

TEST_F(CommandLineTest, AMissingOrUnreadableLogIsSkippedWithItsName) {
  write_text(dir_ / "header-only.csv", "Time;Roll;Nick;Yaw;Gas\r\n");
  fs::create_directories(dir_ / "a-folder.csv");
  const Outcome r = run("missing.csv short.csv header-only.csv a-folder.csv -o out/ --format png");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("davrinex-export: missing.csv: File not found.\n"));
  EXPECT_THAT(r.err, HasSubstr("davrinex-export: header-only.csv: No records"));
  EXPECT_THAT(r.err, HasSubstr("davrinex-export: a-folder.csv: File access denied.\n"));
  // The good log is rendered all the same, and said so on its own line.
  EXPECT_TRUE(fs::exists(dir_ / "out" / "short_00000.png"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "short_00014.png"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "short_00015.png"));
  EXPECT_THAT(r.err, HasSubstr("short.csv -> out/short_%05d.png: 15 frames in"));
}

TEST_F(CommandLineTest, ExistingOutputsStayWithoutForce) {
  write_text(dir_ / "config" / "davrinex" / "registry.reg", kShortMapping);
  write_text(dir_ / "a.mkv", "mine");
  write_text(dir_ / "f" / "frame_00003.png", "mine too");
  Outcome r = run("short.csv -o a.mkv -q");
  EXPECT_EQ(r.status, 3);
  // The output's name once, where the message names it.
  EXPECT_EQ(r.err, "davrinex-export: a.mkv exists (--force replaces it)\n");
  EXPECT_EQ(read_text(dir_ / "a.mkv"), "mine");
  r = run("short.csv -o f/frame_%05d.png -q");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "davrinex-export: f/frame_%05d.png: f/frame_00003.png exists (--force replaces it)\n");
  EXPECT_FALSE(fs::exists(dir_ / "f" / "frame_00000.png"));

  r = run("short.csv -o a.mkv -q --force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_text(dir_ / "a.mkv"), "mine");
  EXPECT_EQ(temporary_files(dir_), std::vector<fs::path>{});
}

TEST_F(CommandLineTest, AnUnwritableOutputFolderIsAnOutputFailure) {
  write_text(dir_ / "plain-file", "not a folder");
  Outcome r = run("short.csv -o plain-file/sub/a.mkv -q");
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(r.err, HasSubstr("davrinex-export: plain-file/sub/a.mkv: plain-file/sub: "));
  r = run("short.csv -o plain-file/frame_%02d.png -q");
  EXPECT_EQ(r.status, 3);
  // An input failure and an output failure: the output failure's status.
  r = run("short.csv missing.csv -o plain-file/x/ -q");
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(r.err, HasSubstr("missing.csv: File not found."));
}

// FFmpeg's libraries write their own lines only with --verbose; without it
// their errors are the program's messages alone.
TEST_F(CommandLineTest, FfmpegSpeaksOnlyWithVerbose) {
  write_text(dir_ / "config" / "davrinex" / "registry.reg", kShortMapping);
  struct Case {
    std::string args;
    int status;
    std::string err;  // all of it, or with --verbose a part
  };
  const Case cases[] = {
      {"-o a.mp4 -q --crf 51", 0, ""},
      {"-o c.webm --codec libx264", 1,
       "davrinex-export: a \".webm\" file cannot hold what libx264 makes: give another --codec or "
       "type\nRun with --help for more information.\n"},
      {"-o b.mp4 -q --verbose", 0, "[libx264 @ "},
      {"-o c.webm --codec libx264 --verbose", 1, "[webm @ "},
  };
  for (const Case& c : cases) {
    const Outcome r = run("short.csv " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    if (c.args.ends_with("--verbose")) {
      EXPECT_THAT(r.err, HasSubstr(c.err)) << c.args;
    } else {
      EXPECT_EQ(r.err, c.err) << c.args;
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "c.webm"));
}

// The libraries write the videos here: --ffmpeg, which names the Windows
// build's ffmpeg.exe, is refused rather than silently left unused.
TEST_F(CommandLineTest, FfmpegProgramIsRefusedWhereTheLibrariesWrite) {
  write_text(dir_ / "config" / "davrinex" / "registry.reg", kShortMapping);
  const Outcome r = run("short.csv -o a.mp4 -q --ffmpeg /usr/bin/ffmpeg");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "davrinex-export: --ffmpeg: this build writes videos with FFmpeg's libraries and runs "
            "no ffmpeg program\nRun with --help for more information.\n");
  EXPECT_FALSE(fs::exists(dir_ / "a.mp4"));
}

// A log whose name holds a line end or another control character is named
// escaped, so that every file keeps its one line.
TEST_F(CommandLineTest, NamesWithLineEndsAreShownOnOneLine) {
  fs::copy_file(dir_ / "short.csv", dir_ / "two\nlines.csv");
  fs::copy_file(dir_ / "short.csv", dir_ / "tab\tbell\a.csv");
  // With no mapping saved, the mapping line and the warning of its shared
  // column keep to one line each as well.
  const Outcome r = run("'two\nlines.csv' 'tab\tbell\a.csv' 'gone\r.csv' -o out/ --format png");
  EXPECT_EQ(r.status, 2);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> split;
    std::istringstream in(r.err);
    for (std::string line; std::getline(in, line);) {
      split.push_back(line);
    }
    return split;
  }();
  ASSERT_EQ(lines.size(), 7u) << r.err;
  EXPECT_THAT(lines[0], StartsWith("two\\nlines.csv: mapping: "));
  EXPECT_THAT(lines[1], StartsWith("two\\nlines.csv: warning: "));
  EXPECT_THAT(lines[2], StartsWith("two\\nlines.csv -> out/two\\nlines_%05d.png: 15 frames in "));
  EXPECT_THAT(lines[3], StartsWith("tab\\tbell\\x07.csv: mapping: "));
  EXPECT_THAT(lines[4], StartsWith("tab\\tbell\\x07.csv: warning: "));
  EXPECT_THAT(lines[5],
              StartsWith("tab\\tbell\\x07.csv -> out/tab\\tbell\\x07_%05d.png: 15 frames in "));
  EXPECT_EQ(lines[6], "davrinex-export: gone\\r.csv: File not found.");
  EXPECT_TRUE(fs::exists(dir_ / "out" / "two\nlines_00014.png"));
}

TEST_F(CommandLineTest, PrintMappingShowsTheSavedMappingWithTheOverrides) {
  write_text(dir_ / "config" / "davrinex" / "registry.reg",
             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
             "\"roll_pos\"=dword:00000001\r\n\"nick_pos\"=dword:00000000\r\n"
             "\"yaw_pos\"=dword:00000009\r\n\"gas_pos\"=dword:00000003\r\n"
             "\"roll_rev\"=dword:00000001\r\n\"gas_rev\"=dword:00000000\r\n");
  Outcome r = run("short.csv --print-mapping");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "short.csv\n"
            "roll  1 \"Nick\", reversed\n"
            "nick  0 \"Roll\"\n"
            "yaw   none (field 0)\n"
            "gas   3 \"Gas\"\n");
  r = run("short.csv --print-mapping --yaw Yaw --nick 1 --reverse gas,nick");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "short.csv\n"
            "roll  1 \"Nick\"\n"
            "nick  1 \"Nick\", reversed\n"
            "yaw   2 \"Yaw\"\n"
            "gas   3 \"Gas\", reversed\n");
  r = run("short.csv missing.csv --print-mapping --no-reverse --gas Throttle");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("short.csv: no column \"Throttle\" for gas in the header; the "
                               "columns are 0 Roll, 1 Nick, 2 Yaw, 3 Gas.\n"));
  EXPECT_THAT(r.err, HasSubstr("missing.csv: File not found."));
}

TEST_F(CommandLineTest, APngSequenceWithATransparentBackgroundIsRgba) {
  const Outcome r =
      run("short.csv -o frames/f_%03d.png --background transparent --fps 10 --scale 2");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("short.csv -> frames/f_%03d.png: 5 frames in"));
  for (int frame = 0; frame < 5; ++frame) {
    char name[16];
    std::snprintf(name, sizeof name, "f_%03d.png", frame);
    const std::string bytes = read_text(dir_ / "frames" / name);
    const RgbaFrame image =
        decode_png(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_EQ(image.size(), (FrameSize{1274, 420})) << name;
    EXPECT_EQ(image.data()[3], 0) << name;
    EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 6) << name;  // RGBA
  }
  EXPECT_FALSE(fs::exists(dir_ / "frames" / "f_005.png"));
}

// A comma-separated log is read at its commas: each frame is the window's
// view of the record's values decoded at ','.
TEST_F(CommandLineTest, ACommaLogRendersTheValuesDecodedAtItsCommas) {
  const std::string log =
      "Date,Time,Roll,Nick,Yaw,Gas\n"
      "2026-05-12,10:00:00.000,1500,1500,1500,988\n"
      "2026-05-12,10:00:00.100,1940,1100,1500,1300\n"
      "2026-05-12,10:00:00.200,1060,1800,1720,2012\n"
      "2026-05-12,10:00:00.300,1500;1,$5DC,,1500\n";
  write_text(dir_ / "comma.csv", log);
  const Outcome r = run("comma.csv -o - -q --fps 10 --roll Roll --nick Nick --yaw Yaw --gas Gas");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 4 * kFrameBytes);
  const auto records = decoded_records(log, {1, 2, 3, 4}, ',');
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1], (StickPositions{110, -100, 0, -50}));  // read at the commas
  for (std::size_t frame = 0; frame < records.size(); ++frame) {
    EXPECT_TRUE(frame_shows(r.out, frame, records[frame]));
  }
}

// --period auto: the median step between the records' time stamps, said on
// standard error unless quiet; a log without usable stamps is not guessed at.
TEST_F(CommandLineTest, PeriodAutoTakesTheMedianStepOfTheTimeColumn) {
  const auto stamped = [](std::initializer_list<const char*> times) {
    std::string log = "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)\n";
    int step = 0;
    for (const char* time : times) {
      const std::string v = std::to_string(1500 + 10 * step++);
      log += std::string("2026-05-12,") + time + "," + v + "," + v + "," + v + "," + v + "\n";
    }
    return log;
  };
  write_text(dir_ / "even.csv",
             stamped({"9:59:59.400", "9:59:59.600", "9:59:59.800", "10:00:00.000", "10:00:00.2"}));
  // Steps 100 100 130 90 100 400 100: the median is 100 whatever the skip.
  write_text(dir_ / "uneven.csv",
             stamped({"23:59:59.500", "23:59:59.600", "23:59:59.700", "23:59:59.830",
                      "23:59:59.920", "00:00:00.020", "00:00:00.420", "00:00:00.520"}));
  write_text(dir_ / "garbled.csv", stamped({"10:00:00.000", "10:00:00.050", "later", "10:00"}));
  write_text(dir_ / "no-time.csv", "Stamp;Roll;Nick;Yaw;Gas\r\n0;1;2;3;4\r\n50;1;2;3;4\r\n");
  write_text(dir_ / "backwards.csv", stamped({"10:00:00.300", "10:00:00.200", "10:00:00.100"}));
  write_text(dir_ / "still.csv", stamped({"10:00:00.300", "10:00:00.300", "10:00:00.300"}));
  struct Case {
    std::string args;
    int status;
    std::size_t frames;
    std::string err;  // a part of it; "" means nothing at all
  };
  const Case cases[] = {
      {"even.csv", 0, 10,
       "even.csv: period 200 ms, the median step of the Time column (5 of 5 stamps used)\n"},
      {"uneven.csv", 0, 8,
       "uneven.csv: period 100 ms, the median step of the Time column (8 of 8 stamps used)\n"},
      {"even.csv -q", 0, 10, ""},
      {"short.csv", 2, 0,
       "davrinex-export: short.csv: --period auto: the Time column holds no two neighbouring "
       "records with times of day (hh:mm:ss.mmm); give --period in milliseconds instead.\n"},
      {"garbled.csv -q", 0, 2, ""},  // one step of 50 ms: four records in 200 ms
      {"no-time.csv -q", 2, 0,
       "davrinex-export: no-time.csv: --period auto: the header has no Time column; give "
       "--period in milliseconds instead.\n"},
      {"backwards.csv -q", 2, 0,
       "davrinex-export: backwards.csv: --period auto: the stamps of the Time column go "
       "backwards; give --period in milliseconds instead.\n"},
      {"still.csv -q", 2, 0,
       "davrinex-export: still.csv: --period auto: the stamps of the Time column never move on; "
       "give --period in milliseconds instead.\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args + " -o - --fps 10 --period auto");
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_EQ(r.out.size(), c.frames * kFrameBytes) << c.args;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      EXPECT_THAT(r.err, HasSubstr(c.err)) << c.args;
    }
  }
}

// --timing log: each record at its own stamp, so a skip holds the record
// before it and a jitter moves its record; the rest of the log is timed as
// the stamps say. The radio's channels are mapped by default here.
TEST_F(CommandLineTest, TimingLogShowsEachRecordAtItsOwnTimeStamp) {
  const std::string log =
      "Date,Time,Rud,CH1(us),CH2(us),CH3(us),CH4(us)\n"
      "2026-05-12,10:00:00.000,0,1500,1500,988,1500\n"
      "2026-05-12,10:00:00.100,0,1720,1500,1200,1500\n"
      "2026-05-12,10:00:00.200,0,1940,1280,1400,1390\n"
      "2026-05-12,10:00:00.500,0,1280,1720,1600,1610\n"  // after a skip of 300 ms
      "2026-05-12,10:00:00.600,0,1060,1940,1800,1720\n"
      "2026-05-12,10:00:00.610,0,1500,1060,2012,1060\n";  // 10 ms late
  write_text(dir_ / "radio.csv", log);
  const auto records = radio_records(log, {2, 3, 5, 4});
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[2], (StickPositions{-95, -47, -24, -21}));
  // Frames every 50 ms up to the last record's period of 100 ms.
  const std::size_t shown[] = {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 4, 5, 5};
  for (const std::string period : {"100", "auto"}) {
    const Outcome r = run("radio.csv -o - --fps 20 --timing log --period " + period);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("radio.csv: no mapping saved and no sticks Ail, Ele, Rud, Thr: "
                                 "roll CH1(us), nick CH2(us), yaw CH4(us), gas CH3(us), the "
                                 "radio's default channel order; these are channel outputs after "
                                 "the model's mixing and servo reversing, so a model may reverse "
                                 "them\n"));
    EXPECT_THAT(r.err, HasSubstr(period == "auto"
                                     ? "radio.csv: period 100 ms, the median step"
                                     : "radio.csv: records at the times of the Time column (6 of "
                                       "6 stamps used)\n"));
    ASSERT_EQ(r.out.size(), std::size(shown) * kFrameBytes) << period;
    for (std::size_t frame = 0; frame < std::size(shown); ++frame) {
      EXPECT_TRUE(frame_shows(r.out, frame, records[shown[frame]])) << "--period " << period;
    }
  }
  // The uniform timing of the same log, for comparison: a frame every
  // record at 100 ms.
  const Outcome uniform = run("radio.csv -o - -q --fps 10 --timing uniform");
  ASSERT_EQ(uniform.out.size(), 6 * kFrameBytes);
  EXPECT_TRUE(frame_shows(uniform.out, 3, records[3]));

  const Outcome r = run("short.csv -o - --timing log");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("short.csv: --timing log: the Time column holds no two"));
  EXPECT_THAT(r.err, HasSubstr("render it with --timing uniform"));
}

// --print-mapping shows the radio's default channels when none is saved,
// and says so; an override or a saved mapping wins.
TEST_F(CommandLineTest, PrintMappingShowsTheRadiosDefaultChannels) {
  write_text(dir_ / "radio.csv",
             "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)\n2026-05-12,10:00:00.000,1,2,3,4\n"
             "2026-05-12,10:00:00.100,1,2,3,4\n");
  Outcome r = run("radio.csv --print-mapping");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "radio.csv\n"
            "roll  1 \"CH1(us)\", reversed, range 988:2012\n"
            "nick  2 \"CH2(us)\", range 988:2012\n"
            "yaw   4 \"CH4(us)\", range 988:2012\n"
            "gas   3 \"CH3(us)\", range 988:2012\n"
            "(no mapping saved and no sticks Ail, Ele, Rud, Thr: roll CH1(us), nick CH2(us), yaw "
            "CH4(us), gas CH3(us), the radio's default channel order; these are channel outputs "
            "after the model's mixing and servo reversing, so a model may reverse them)\n");
  r = run("radio.csv --print-mapping --yaw Time --reverse gas");
  EXPECT_EQ(r.out,
            "radio.csv\n"
            "roll  1 \"CH1(us)\", range 988:2012\n"
            "nick  2 \"CH2(us)\", range 988:2012\n"
            "yaw   0 \"Time\"\n"
            "gas   3 \"CH3(us)\", reversed, range 988:2012\n"
            "(no mapping saved and no sticks Ail, Ele, Rud, Thr: roll CH1(us), nick CH2(us), gas "
            "CH3(us), the radio's default channel order; these are channel outputs after the "
            "model's mixing and servo reversing, so a model may reverse them)\n");
  write_text(dir_ / "config" / "davrinex" / "registry.reg",
             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
             "\"roll_pos\"=dword:00000004\r\n");
  r = run("radio.csv --print-mapping");
  EXPECT_EQ(r.out,
            "radio.csv\n"
            "roll  4 \"CH4(us)\", range 988:2012\n"
            "nick  0 \"Time\"\n"
            "yaw   0 \"Time\"\n"
            "gas   0 \"Time\"\n");
}

// Ctrl-C or SIGTERM during a video: the program stops soon, says so, ends
// with the shell's status for the signal, and leaves neither the video nor
// its temporary file.
TEST_F(CommandLineTest, AnInterruptedVideoLeavesNoFile) {
  std::string log = "Time;Roll;Nick;Yaw;Gas\r\n";
  for (int r = 0; r < 20000; ++r) {
    log += std::to_string(r) + ";" + std::to_string(1000 + r % 1000) + ";1500;1500;1000\r\n";
  }
  write_text(dir_ / "long.csv", log);
  const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& [signal, status] : cases) {
    stop_a_video(signal, status);
  }
}

void CommandLineTest::stop_a_video(int signal, int status) {
  SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
  testing::RunningProgram program = start("long.csv -o long.mkv --fps 1000 -q");
  // Wait until the encoder has started writing, then interrupt.
  const auto writing = [&] {
    const std::vector<fs::path> parts = temporary_files(dir_);
    std::error_code error;
    return parts.size() == 1 && fs::file_size(parts[0], error) > 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!writing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool started = writing();
  program.stop(started ? signal : SIGKILL);
  const Outcome r = program.finish();
  ASSERT_TRUE(started);
  ASSERT_EQ(r.signal, 0) << "ended by a signal";
  EXPECT_EQ(r.status, status);
  EXPECT_THAT(r.err, HasSubstr("davrinex-export: stopped"));
  EXPECT_FALSE(fs::exists(dir_ / "long.mkv"));
  EXPECT_EQ(temporary_files(dir_), std::vector<fs::path>{});
}

// Every log's mapping is told on one line (not when quiet), and what makes
// an overlay wrong is warned of, quiet or not: axes sharing a column, a
// column of no numbers or of one value, the Date or Time column.
TEST_F(CommandLineTest, TheMappingIsToldAndWhatLooksWrongIsWarnedOf) {
  write_text(dir_ / "odd.csv",
             "Time;Roll;Nick;Mode;Note\r\n0;1500;1500;3;ok\r\n100;2000;1400;3;fine\r\n");
  write_text(dir_ / "timed.csv",
             "Date;Time;Roll;Nick\r\n2026-05-12;10:00:00.000;1500;1500\r\n"
             "2026-05-12;10:00:00.100;1600;1400\r\n");
  struct Case {
    std::string args;
    std::vector<std::string> said;  // parts of standard error, in this order
    std::vector<std::string> unsaid;
  };
  const Case cases[] = {
      {"short.csv",
       {"short.csv: mapping: roll 0 \"Roll\" window, nick 0 \"Roll\" window, yaw 0 \"Roll\" "
        "window, gas 0 \"Roll\" window\n",
        "short.csv: warning: roll, nick, yaw and gas all read the column \"Roll\"; give each axis "
        "its own with --roll, --nick, --yaw and --gas.\n"},
       {}},
      {"short.csv -q",
       {"short.csv: warning: roll, nick, yaw and gas all read the column \"Roll\""},
       {"mapping:"}},
      {"short.csv --roll Roll --nick Nick --yaw Yaw --gas Gas --reverse nick",
       {"short.csv: mapping: roll 0 \"Roll\" window, nick 1 \"Nick\" window reversed, yaw 2 "
        "\"Yaw\" window, gas 3 \"Gas\" window\n"},
       {"warning"}},
      {"odd.csv --roll Roll --nick Nick --yaw Mode --gas Note",
       {"odd.csv: warning: yaw reads \"Mode\", which never changes; pick its column with --yaw.\n",
        "odd.csv: warning: gas reads \"Note\", which holds no number in any record; pick its "
        "column with --gas.\n"},
       {"roll reads", "nick reads"}},
      {"timed.csv --roll Roll --nick Roll --yaw Nick --gas Time",
       {"warning: roll and nick both read the column \"Roll\"",
        "timed.csv: warning: gas reads the Time column, which is no stick; pick its column with "
        "--gas.\n"},
       {"yaw reads"}},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args + " -o - --fps 10");
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    std::size_t at = 0;
    for (const std::string& part : c.said) {
      const std::size_t found = r.err.find(part, at);
      EXPECT_NE(found, std::string::npos) << c.args << ": no \"" << part << "\" in\n" << r.err;
      at = found == std::string::npos ? at : found + part.size();
    }
    for (const std::string& part : c.unsaid) {
      EXPECT_THAT(r.err, ::testing::Not(HasSubstr(part))) << c.args;
    }
  }
}

// A mapping saved by the window wins on a radio log too, but an axis it
// puts on no stick or channel column is named with the option that maps
// the radio's stick instead. A stick or channel column given by option
// takes the direction rule's flag: roll on Ail is reversed.
TEST_F(CommandLineTest, ASavedMappingThatMissesTheRadiosSticksIsWarnedOf) {
  const std::string radio = std::string(DAVRINEX_EXAMPLES_DIR) + "/flight-radio.csv";
  write_text(dir_ / "config" / "davrinex" / "registry.reg", kShortMapping);
  Outcome r = run(quoted_word(radio) + " --print-mapping");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("roll  0 \"Time\"\nnick  1 \"1RSS(dB)\"\n"));  // the saved wins
  EXPECT_THAT(r.err,
              HasSubstr("flight-radio.csv: warning: the mapping saved by the window puts roll on "
                        "\"Time\", nick on \"1RSS(dB)\", yaw on \"2RSS(dB)\", gas on \"RQly(%)\", "
                        "no stick or channel column of this radio log; give --roll \"Ail\" "
                        "--nick \"Ele\" --yaw \"Rud\" --gas \"Thr\" for the radio's sticks.\n"));
  r = run(quoted_word(radio) + " --print-mapping --roll Ail --nick 'CH2(us)' --yaw Rud --gas Thr");
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("warning")));
  EXPECT_THAT(r.out, HasSubstr("roll  17 \"Ail\", reversed, range -1024:1024\n"));
}

// --range sets the values at the ends of travel for every axis; beyond
// them the knobs stay at the ends.
TEST_F(CommandLineTest, ARangeTakesItsEndsToFullTravel) {
  const std::string log =
      "Date,Time,A,B,C,D\n"
      "2026-05-12,10:00:00.000,0,50,100,150\n"
      "2026-05-12,10:00:00.100,-50,25,75,10\n";
  write_text(dir_ / "range.csv", log);
  const std::string mapping = " --roll A --nick B --yaw C --gas D --reverse nick";
  Outcome r = run("range.csv -o - -q --fps 10 --range 0:100" + mapping);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 2 * kFrameBytes);
  EXPECT_TRUE(frame_shows(r.out, 0, {-110, 0, 110, 110}));
  EXPECT_TRUE(frame_shows(r.out, 1, {-110, 55, 55, -88}));
  // The window's scale for these columns, as --range window asks.
  r = run("range.csv -o - -q --fps 10 --range window" + mapping);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto window = decoded_records(log, {1, 2, 3, 4}, ',');
  EXPECT_TRUE(frame_shows(r.out, 0, {window[0][0], -window[0][1], window[0][2], window[0][3]}));
}

// Messages that give a time write it with the read-out's decimal symbol.
TEST_F(CommandLineTest, TimesInMessagesHaveTheReadOutsDecimalSymbol) {
  // The C locale's decimal symbol is a point.
  const Outcome r = run("short.csv -o - -q --from 7", {.environment = {{"LC_ALL", "C"}}});
  ASSERT_NE(r.status, 0);
  EXPECT_THAT(r.err, HasSubstr("the log ends at 0.5 s.\n"));
}

// A file that is plainly no stick log is named and skipped.
TEST_F(CommandLineTest, AFileThatIsNoStickLogIsSkipped) {
  std::string noise;
  std::uint32_t state = 12345;
  for (int i = 0; i < 4000; ++i) {
    state = state * 1103515245u + 12345u;
    noise += static_cast<char>(state >> 24);
  }
  write_text(dir_ / "noise.csv", noise);
  // The first bytes of an mp4: its box sizes hold NULs and line ends.
  constexpr char kMp4[] =
      "\0\0\0\x20"
      "ftypisom\0\0\x02\0isomiso2avc1mp41\n\0\0\x08\x01mdat\n\x01\x02\x03\n";
  write_text(dir_ / "clip.mp4", std::string(kMp4, sizeof kMp4 - 1));
  const Outcome r = run("noise.csv clip.mp4 short.csv -o - -q --fps 10 --roll 0");
  EXPECT_EQ(r.status, 2);
  for (const std::string name : {"noise.csv", "clip.mp4"}) {
    EXPECT_THAT(r.err, HasSubstr("davrinex-export: " + name +
                                 ": This does not look like a stick log: a log is lines of "
                                 "text, a header of column names and then records.\n"));
  }
  EXPECT_EQ(r.out.size(), 5 * kFrameBytes);  // short.csv alone
}

// A comma file with nothing of a radio's log (no Time column, no stick or
// channel column, no number where the axes read) is refused: another
// device's data export, or a table of text. A semicolon file is the
// window's to show, whatever it holds.
TEST_F(CommandLineTest, ACommaFileWithNothingOfAStickLogIsRefused) {
  write_text(dir_ / "esc.csv",
             "# ESC telemetry export, firmware v16.7\n# motor, pole pairs\n"
             "state,mode,fault\nidle,normal,none\narmed,normal,none\n");
  // Its comment lines hold no comma: the header is one field alone.
  write_text(dir_ / "esc-comments.csv",
             "# ESC telemetry export\n# firmware 1.2\nTime,RPM,Voltage\n0.0,1000,16.2\n"
             "0.1,1200,16.1\n");
  write_text(dir_ / "table.csv", "Name,Colour,Shape\nalpha,red,round\nbeta,blue,square\n");
  write_text(dir_ / "table-semicolon.csv",
             "Name;Colour;Shape\nalpha;red;round\nbeta;blue;square\n");
  write_text(dir_ / "numbers.csv", "N,A,B,C,D\n1,2,3,4,5\n6,7,8,9,10\n");
  const std::string refused =
      ": This does not look like a stick log: no Time column, no "
      "stick (Ail, Ele, Rud, Thr) or channel (CH1(us)...) column and no numbers in the columns "
      "mapped.\n";
  for (const std::string name : {"esc.csv", "esc-comments.csv", "table.csv"}) {
    const Outcome r = run(name + " -o - -q --fps 10");
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_THAT(r.err, HasSubstr("davrinex-export: " + name + refused)) << name;
    EXPECT_EQ(r.out.size(), 0u) << name;
  }
  for (const std::string name : {"table-semicolon.csv", "numbers.csv"}) {
    const Outcome r = run(name + " -o - -q --fps 10 --roll A --nick B --yaw C --gas D");
    EXPECT_THAT(r.err, Not(HasSubstr("does not look like a stick log"))) << name;
  }
  const Outcome numbers = run("numbers.csv -o - -q --fps 10 --roll A --nick B --yaw C --gas D");
  EXPECT_EQ(numbers.status, 0) << numbers.err;
  EXPECT_EQ(numbers.out.size(), 2 * kFrameBytes);
}

// A radio log is placed at its own times by default, which is said unless
// quiet; a --period far from its step is warned of, quiet or not.
TEST_F(CommandLineTest, APeriodFarFromTheLogsStepIsWarnedOfEvenWhenQuiet) {
  write_text(dir_ / "radio.csv",
             "Date,Time,CH1(us),CH2(us),CH3(us),CH4(us)\n"
             "2026-05-12,10:00:00.000,1500,1500,988,1500\n"
             "2026-05-12,10:00:01.000,1720,1500,1200,1500\n"
             "2026-05-12,10:00:02.000,1940,1280,1400,1390\n");
  const std::string warning =
      "radio.csv: warning: --period 100 ms: the Time column steps by 1000 ms (median); "
      "--timing log places the records at their own times.\n";
  struct Case {
    std::string args;
    std::size_t frames;
    std::string err;  // a part of it; "" means nothing at all
  };
  const Case cases[] = {
      {"", 30,
       "radio.csv: records at the times of the Time column (3 of 3 stamps used), the median step "
       "1000 ms; --timing uniform places them at equal steps"},
      {"-q", 30, ""},
      {"--period 100", 3, warning},
      {"--period 100 -q", 3, warning},
      {"--period 1000 -q", 30, ""},
      {"--timing uniform -q", 3, ""},
  };
  for (const Case& c : cases) {
    const Outcome r = run("radio.csv -o - --fps 10 " + c.args);
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out.size(), c.frames * kFrameBytes) << c.args;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      EXPECT_THAT(r.err, HasSubstr(c.err)) << c.args;
    }
  }
}

// Logs of one name in different folders get outputs of their own.
TEST_F(CommandLineTest, LogsOfOneNameGetOutputsOfTheirOwn) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  fs::copy_file(dir_ / "short.csv", dir_ / "a" / "short.csv");
  write_text(dir_ / "b" / "Short.csv", "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n");
  const Outcome r = run("a/short.csv b/Short.csv short.csv -o out/ --format png --fps 10 -q");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "out" / "short_00004.png"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "Short-2_00000.png"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "Short-2_00001.png"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "short-3_00004.png"));
  EXPECT_EQ(output_names({"a/x.csv", "b/x.csv", "x-2.csv", "a/x.csv", "c/X.txt"}),
            (std::vector<std::string>{"x", "x-2", "x-2-2", "x", "X-3"}));
}

// The PNG files of a sequence, by name.
std::map<std::string, std::string> png_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = read_text(entry.path());
  }
  return files;
}

std::string frame_name(int frame) {
  std::string number = std::to_string(frame);
  return "f_" + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number + ".png";
}

// At 60 fps each record shows for six frames: the five repeats are the
// file of the record's first frame, byte for byte: second names of it (hard
// links), or with --copy-repeats files of their own.
TEST_F(CommandLineTest, APngSequenceRepeatsTheFileOfARepeatedFrame) {
  for (const char* options : {" -j 1", " -j 4", " -j 4 --copy-repeats", " -j 1 --force"}) {
    if (std::string_view(options).find("--force") == std::string_view::npos) {
      fs::remove_all(dir_ / "frames");
    }
    const Outcome r = run(std::string("short.csv -o frames/f_%03d.png --fps 60 -q") + options);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto files = png_files(dir_ / "frames");
    ASSERT_EQ(files.size(), 30u) << options;
    const bool copies = std::string_view(options).find("copy") != std::string_view::npos;
    for (int frame = 0; frame < 30; ++frame) {
      EXPECT_EQ(fs::hard_link_count(dir_ / "frames" / frame_name(frame)), copies ? 1u : 6u)
          << options << ", frame " << frame;
      const std::string& bytes = files.at(frame_name(frame));
      const RgbaFrame image =
          decode_png(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      ASSERT_EQ(image.size(), kViewSize) << frame;
      EXPECT_EQ(bytes, files.at(frame_name(frame / 6 * 6))) << frame;
      if (frame % 6 == 0 && frame > 0) {
        EXPECT_NE(bytes, files.at(frame_name(frame - 1))) << frame;
      }
    }
  }
}

// A disk that fills up part way: the frames on disk are 0..k-1 with no gap,
// nothing after the one that failed, no temporary file, and status 3. The
// disk is full for frame k through a file size limit just below its size.
TEST_F(CommandLineTest, APngSequenceOnAFullDiskEndsWithoutAGap) {
  std::string log = "Time;Roll;Nick;Yaw;Gas\r\n";
  std::uint32_t seed = 7;
  for (int r = 0; r < 60; ++r) {
    std::string line = std::to_string(r);
    for (int channel = 0; channel < 4; ++channel) {
      seed = seed * 1103515245u + 12345u;
      line += ';';  // apart: g++ -O3 misreads ";" + a temporary (-Wrestrict)
      line += std::to_string(1000 + (seed >> 16) % 1001);
    }
    log += line + "\r\n";
  }
  write_text(dir_ / "varied.csv", log);
  Outcome r = run("varied.csv -o whole/f_%03d.png --fps 10 -q");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::size_t> sizes;
  for (int frame = 0; frame < 60; ++frame) {
    sizes.push_back(fs::file_size(dir_ / "whole" / frame_name(frame)));
  }
  // The first frame larger than all before it that some of the frames
  // right after it are not: those would be written in a race.
  int k = 0;
  std::size_t before = sizes[0];
  for (int frame = 1; frame + 4 < 60 && k == 0; ++frame) {
    int smaller_after = 0;
    for (int next = frame + 1; next <= frame + 4; ++next) {
      smaller_after += sizes[next] < sizes[frame] ? 1 : 0;
    }
    if (sizes[frame] > before && smaller_after >= 3) {
      k = frame;
    }
    before = std::max(before, sizes[frame]);
  }
  ASSERT_GT(k, 0);

  for (int trial = 0; trial < 3; ++trial) {
    fs::remove_all(dir_ / "full");
    // The program ignores the signal of a file too large (SIGXFSZ), so that
    // the write fails with EFBIG rather than the signal ending the process.
    const Outcome r = run("varied.csv -o full/f_%03d.png --fps 10 -q -j 8",
                          {.file_size_limit = sizes[static_cast<std::size_t>(k)] - 1});
    ASSERT_EQ(r.signal, 0) << "ended by a signal";
    EXPECT_EQ(r.status, 3);
    EXPECT_THAT(r.err, HasSubstr(frame_name(k)));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : png_files(dir_ / "full")) {
      names.push_back(name);
    }
    std::vector<std::string> expected;
    for (int frame = 0; frame < k; ++frame) {
      expected.push_back(frame_name(frame));
    }
    EXPECT_EQ(names, expected) << "trial " << trial;
  }
}

// The sticks style at a width of its own: PNG frames of that width and the
// view's proportions, with the alpha of smooth edges where transparent.
TEST_F(CommandLineTest, TheSticksStyleAtAWidthWritesSmoothFramesOfThatSize) {
  const Outcome r =
      run("short.csv -o sticks_%02d.png --style sticks --width 1000 --background transparent "
          "--interpolate linear --values percent --frame circle --to 0.2");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"sticks_00.png", "sticks_05.png"}) {
    const std::string bytes = read_text(dir_ / name);
    const RgbaFrame image =
        decode_png(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // 240 x 1000 / 637 rows: the view with the numbers' band under it.
    ASSERT_EQ(image.size(), (FrameSize{1000, 377})) << name;
    EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 6) << name;  // RGBA
    std::set<int> alphas;
    for (std::size_t i = 3; i < image.size_bytes(); i += 4) {
      alphas.insert(image.data()[i]);
    }
    EXPECT_GT(alphas.size(), 50u) << name;  // far more than 0 and 255
    EXPECT_EQ(*alphas.begin(), 0) << name;
  }
}

}  // namespace
}  // namespace davrinex::exporter
