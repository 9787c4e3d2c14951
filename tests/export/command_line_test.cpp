// The real davrinex-export program, run as a user runs it: exit statuses,
// messages, outputs. Each test works in its own scratch folder with its own
// settings store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "assets.h"
#include "export/png_image.h"
#include "presentation/bmp.h"
#include "presentation/stick_view.h"
#include "stick_log/record.h"
#include "support/text_files.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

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

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("davrinex-export-test-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Five records at 100 ms: 15 frames at 30 fps.
    write_text(dir_ / "short.csv",
               "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n1;2000;1000;1500;900\r\n"
               "2;1000;2000;1800;1200\r\n3;1500;1500;1500;440\r\n4;1700;1300;1200;1000\r\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in the scratch folder with `args` (shell words).
  Outcome run(const std::string& args) {
    const std::string command = "cd '" + dir_.string() + "' && XDG_CONFIG_HOME='" +
                                (dir_ / "config").string() + "' '" + DAVRINEX_EXPORT_EXE + "' " +
                                args + " > out.txt 2> err.txt";
    const int raw = std::system(command.c_str());
    Outcome result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_text(dir_ / "out.txt");
    result.err = read_text(dir_ / "err.txt");
    return result;
  }

  fs::path dir_;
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
      {"short.csv -o a.mp4 --bogus", "--bogus"},
      {"short.csv -o a.mkv --crf 20", "ffv1 takes no --crf"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_THAT(r.err, HasSubstr(message)) << args;
    EXPECT_THAT(r.err, HasSubstr("Run with --help")) << args;
  }
  EXPECT_FALSE(fs::exists(dir_ / "a.mp4"));
}

TEST_F(CommandLineTest, HelpGoesToStandardOutput) {
  const Outcome r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("--interpolate"));
  EXPECT_EQ(r.err, "");
}

TEST_F(CommandLineTest, RawFramesGoToStandardOutput) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"short.csv -o - -q", 15u * 637 * 210 * 4},
      {"short.csv -o - -q --fps 10 --scale 2", 5u * 1274 * 420 * 4},
      {"short.csv -o - -q --from 0,2 --to 00:00,4", 6u * 637 * 210 * 4},
      {"short.csv -o - -q --to 99", 15u * 637 * 210 * 4},  // cut to the log's end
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
  write_text(dir_ / "a.mkv", "mine");
  write_text(dir_ / "f" / "frame_00003.png", "mine too");
  Outcome r = run("short.csv -o a.mkv -q");
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(r.err, HasSubstr("a.mkv exists (--force replaces it)"));
  EXPECT_EQ(read_text(dir_ / "a.mkv"), "mine");
  r = run("short.csv -o f/frame_%05d.png -q");
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(r.err, HasSubstr("frame_00003.png exists (--force replaces it)"));
  EXPECT_FALSE(fs::exists(dir_ / "f" / "frame_00000.png"));

  r = run("short.csv -o a.mkv -q --force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_text(dir_ / "a.mkv"), "mine");
  EXPECT_FALSE(fs::exists(dir_ / ".a.mkv.part"));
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
  EXPECT_THAT(r.err, HasSubstr("short.csv: no column \"Throttle\" for gas in the header.\n"));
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
    for (const char* time : times) {
      log += std::string("2026-05-12,") + time + ",1500,1500,988,1500\n";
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
  const auto records = decoded_records(log, {2, 3, 5, 4}, ',');
  ASSERT_EQ(records.size(), 6u);
  // Frames every 50 ms up to the last record's period of 100 ms.
  const std::size_t shown[] = {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 4, 5, 5};
  for (const std::string period : {"100", "auto"}) {
    const Outcome r = run("radio.csv -o - --fps 20 --timing log --period " + period);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("radio.csv: no mapping saved: roll CH1(us), nick CH2(us), yaw "
                                 "CH4(us), gas CH3(us), the radio's default channel order\n"));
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
  const Outcome uniform = run("radio.csv -o - -q --fps 10");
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
            "roll  1 \"CH1(us)\"\n"
            "nick  2 \"CH2(us)\"\n"
            "yaw   4 \"CH4(us)\"\n"
            "gas   3 \"CH3(us)\"\n"
            "(no mapping saved: roll CH1(us), nick CH2(us), yaw CH4(us), gas CH3(us), the "
            "radio's default channel order)\n");
  r = run("radio.csv --print-mapping --yaw Time --reverse gas");
  EXPECT_EQ(r.out,
            "radio.csv\n"
            "roll  1 \"CH1(us)\"\n"
            "nick  2 \"CH2(us)\"\n"
            "yaw   0 \"Time\"\n"
            "gas   3 \"CH3(us)\", reversed\n"
            "(no mapping saved: roll CH1(us), nick CH2(us), gas CH3(us), the radio's default "
            "channel order)\n");
  write_text(dir_ / "config" / "davrinex" / "registry.reg",
             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
             "\"roll_pos\"=dword:00000004\r\n");
  r = run("radio.csv --print-mapping");
  EXPECT_EQ(r.out,
            "radio.csv\n"
            "roll  4 \"CH4(us)\"\n"
            "nick  0 \"Time\"\n"
            "yaw   0 \"Time\"\n"
            "gas   0 \"Time\"\n");
}

// Ctrl-C during a video: the program stops soon, says so, and leaves neither
// the video nor its temporary file.
TEST_F(CommandLineTest, AnInterruptedVideoLeavesNoFile) {
  std::string log = "Time;Roll;Nick;Yaw;Gas\r\n";
  for (int r = 0; r < 20000; ++r) {
    log += std::to_string(r) + ";" + std::to_string(1000 + r % 1000) + ";1500;1500;1000\r\n";
  }
  write_text(dir_ / "long.csv", log);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::chdir(dir_.c_str());
    std::freopen("err.txt", "w", stderr);
    ::execl(DAVRINEX_EXPORT_EXE, DAVRINEX_EXPORT_EXE, "long.csv", "-o", "long.mkv", "--fps", "1000",
            "-q", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  // Wait until the encoder has started writing, then interrupt.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(dir_ / ".long.mkv.part") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fs::exists(dir_ / ".long.mkv.part"));
  ::kill(child, SIGINT);
  int raw = 0;
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 130);
  EXPECT_THAT(read_text(dir_ / "err.txt"), HasSubstr("davrinex-export: stopped"));
  EXPECT_FALSE(fs::exists(dir_ / "long.mkv"));
  EXPECT_FALSE(fs::exists(dir_ / ".long.mkv.part"));
}

}  // namespace
}  // namespace davrinex::exporter
