// The real davrinex-export program when its outputs meet trouble: another
// run making the same file at the same time, a file size limit, a full
// disk, a link to nothing under the output's name. Each test works in its own
// scratch folder with its own settings store; several programs may run at
// once, each in the background.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/look/window_look.h"
#include "saved_mapping.h"
#include "support/decoded_video.h"
#include "support/program_run.h"
#include "support/text_files.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::HasSubstr;
using testing::Outcome;

// What a video file holds, as FFmpeg's decoder finds it checking every
// rule of the bitstream.
struct Decoded {
  int frames = 0;
  int errors = 0;  // packets or frames the decoder found damaged
  FrameSize size;
};

Decoded decode(const fs::path& file) {
  Decoded result;
  result.errors = testing::read_video_file(file, {.checking = testing::Checking::strict},
                                           [&](const AVFrame& frame, std::int64_t) {
                                             ++result.frames;
                                             result.size = {frame.width, frame.height};
                                           })
                      .errors;
  return result;
}

// The names in `dir` that start with a dot and end in .part.
std::vector<std::string> temporary_files(const fs::path& dir) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".part")) {
      found.push_back(name);
    }
  }
  return found;
}

class OutputFailuresTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    // 60 records at 100 ms, every one moving: 180 frames at 30 fps.
    std::string log = "Time;Roll;Nick;Yaw;Gas\r\n";
    for (int r = 0; r < 60; ++r) {
      log += std::to_string(r) + ";" + std::to_string(1000 + r * 37 % 1000) + ";" +
             std::to_string(1000 + r * 53 % 1000) + ";" + std::to_string(1000 + r * 29 % 1000) +
             ";" + std::to_string(1000 + r * 11 % 1000) + "\r\n";
    }
    write_text(dir_ / "moving.csv", log);
    write_text(dir_ / "config" / "davrinex" / "registry.reg", kShortMapping);
  }
};

// Two runs make one video at once, at two scales: one publishes its own
// file, whole; the other fails with status 3, saying the name was taken, and
// leaves the winner's file as it is. Neither leaves a temporary file.
TEST_F(OutputFailuresTest, TwoRunsToOneNameLeaveTheWholeFileOfTheOneThatSucceeded) {
  const FrameSize sizes[2] = {{638, 210}, {1274, 420}};  // scales 1 and 2, made even
  for (int round = 0; round < 6; ++round) {
    fs::remove(dir_ / "same.mp4");
    // Each round another run starts first.
    const int first = round % 2;
    std::optional<testing::RunningProgram> children[2];
    for (int k = 0; k < 2; ++k) {
      const int run = (first + k) % 2;
      children[run].emplace(
          start("moving.csv -o same.mp4 -q -j 2 --scale " + std::to_string(run + 1),
                {.output = "/dev/null"}));
    }
    const Outcome outcomes[2] = {children[0]->finish(), children[1]->finish()};
    const std::string context =
        "round " + std::to_string(round) + ": " + outcomes[0].err + " / " + outcomes[1].err;
    ASSERT_EQ(outcomes[0].status + outcomes[1].status, 3) << context;
    const int winner = outcomes[0].status == 0 ? 0 : 1;
    ASSERT_EQ(outcomes[1 - winner].status, 3) << context;
    EXPECT_EQ(outcomes[winner].err, "") << context;
    EXPECT_THAT(outcomes[1 - winner].err,
                AnyOf(Eq("davrinex-export: same.mp4 was made meanwhile, and is kept (--force "
                         "replaces it)\n"),
                      Eq("davrinex-export: same.mp4 exists (--force replaces it)\n")))
        << context;
    const Decoded decoded = decode(dir_ / "same.mp4");
    EXPECT_EQ(decoded.errors, 0) << context;
    EXPECT_EQ(decoded.frames, 180) << context;
    EXPECT_EQ(decoded.size.width, sizes[winner].width) << context;
    EXPECT_EQ(decoded.size.height, sizes[winner].height) << context;
    EXPECT_EQ(temporary_files(dir_), std::vector<std::string>{}) << context;
  }
}

// Under a file size limit (ulimit -f) each output fails as on a full disk:
// status 3, the system's reason, and no file left of the output.
TEST_F(OutputFailuresTest, AFileSizeLimitIsAnOutputFailureThatLeavesNothing) {
  struct Case {
    std::string output;   // -o
    std::string out;      // standard output
    std::string message;  // a part of standard error
  };
  const Case cases[] = {
      {"big.mkv", "/dev/null", "big.mkv: writing"},
      {"big.mp4", "/dev/null", "big.mp4: writing"},
      {"f_%03d.png", "/dev/null", "f_000.png: File too large.\n"},
      {"-", "raw.bin", "davrinex-export: standard output: File too large.\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run("moving.csv -q -j 1 -o " + c.output,
                          {.output = c.out, .file_size_limit = std::uint64_t{16} << 10});
    EXPECT_EQ(r.signal, 0) << c.output;
    EXPECT_EQ(r.status, 3) << c.output << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.output;
    EXPECT_THAT(r.err, HasSubstr(": File too large.\n")) << c.output;
    EXPECT_EQ(temporary_files(dir_), std::vector<std::string>{}) << c.output;
    for (const char* name : {"big.mkv", "big.mp4", "f_000.png"}) {
      EXPECT_FALSE(fs::exists(dir_ / name)) << c.output;
    }
    fs::remove(dir_ / "raw.bin");
  }
}

// An output's error names the output once: alone where the message begins
// with it, before the message where that names another file.
TEST_F(OutputFailuresTest, AnOutputErrorNamesTheOutputOnce) {
  write_text(dir_ / "keep.mp4", "mine");
  write_text(dir_ / "plain-file", "not a folder");
  struct Case {
    std::string output;  // -o
    std::string out;     // standard output
    std::string err;     // all of it
  };
  const Case cases[] = {
      {"-", "/dev/full", "davrinex-export: standard output: No space left on device.\n"},
      {"keep.mp4", "/dev/null", "davrinex-export: keep.mp4 exists (--force replaces it)\n"},
      {"plain-file/a.mkv", "/dev/null",
       "davrinex-export: plain-file/a.mkv: plain-file: Not a directory.\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run("moving.csv -q -o " + c.output, {.output = c.out});
    EXPECT_EQ(r.status, 3) << c.output;
    EXPECT_EQ(r.err, c.err) << c.output;
  }
  EXPECT_EQ(read_text(dir_ / "keep.mp4"), "mine");
}

// A symbolic link to nothing under an output's name is an existing output:
// refused before anything is written (here nothing can be: the file size
// limit is 0), and left as it is.
TEST_F(OutputFailuresTest, ALinkToNothingIsRefusedBeforeAnythingIsWritten) {
  fs::create_symlink("nowhere.mkv", dir_ / "link.mkv");
  fs::create_symlink("nowhere.png", dir_ / "f_03.png");
  const std::pair<std::string, std::string> cases[] = {
      {"link.mkv", "davrinex-export: link.mkv exists (--force replaces it)\n"},
      {"f_%02d.png", "davrinex-export: f_%02d.png: f_03.png exists (--force replaces it)\n"},
  };
  for (const auto& [output, message] : cases) {
    const Outcome r =
        run("moving.csv -q -o " + output, {.output = "/dev/null", .file_size_limit = 0});
    EXPECT_EQ(r.signal, 0) << output;
    EXPECT_EQ(r.status, 3) << output;
    EXPECT_EQ(r.err, message) << output;
  }
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"config", "f_03.png", "link.mkv", "moving.csv"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.mkv"));
}

}  // namespace
}  // namespace davrinex::exporter
