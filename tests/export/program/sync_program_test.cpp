// davrinex-export --onto by the clocks as a user runs it, with logs and
// videos made here: the end-to-end offset, --print-sync's table, folders of
// logs and videos paired, and the clocks that cannot be trusted. Each test
// works in its own scratch folder with its own settings store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/decoded_video.h"
#include "support/program_run.h"
#include "video_fixture.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Outcome;
using testing::VideoRecipe;

// The mapping of the logs below, so that no saved one is read.
constexpr const char* kMapping = " --roll Roll --nick Nick --yaw Yaw --gas Gas --quiet";
// The same, telling what is done.
constexpr const char* kToldMapping = " --roll Roll --nick Nick --yaw Yaw --gas Gas";

// Records at 100 ms from `first` (hh:mm:ss.mmm on `date`): sticks centred
// but gas at full for the first record, then all centred.
std::string log_text(const std::string& date, int h, int m, int s, int ms, int records) {
  std::string text = "Date;Time;Roll;Nick;Yaw;Gas\n";
  for (int r = 0; r < records; ++r) {
    const int at = ((h * 60 + m) * 60 + s) * 1000 + ms + r * 100;
    char line[96];
    std::snprintf(line, sizeof line, "%s;%02d:%02d:%02d.%03d;1500;1500;1500;%d\n", date.c_str(),
                  at / 3'600'000, at / 60'000 % 60, at / 1000 % 60, at % 1000,
                  r == 0 ? 2000 : 1000);
    text += line;
  }
  return text;
}

class SyncProgram : public testing::ProgramTest {
 protected:
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void video(const std::string& name, VideoRecipe recipe) {
    fs::create_directories((dir_ / name).parent_path());
    recipe.audio = false;
    testing::make_source_video(dir_ / name, recipe);
  }
};

// A log starting 10:15:03.200 local time at +02:00 and a video created at
// 08:15:00Z: the log starts 3.2 s into the video.
TEST_F(SyncProgram, PutsTheFirstRecordWhereTheClocksSay) {
  write("flight.csv", log_text("2026-05-01", 10, 15, 3, 200, 60));
  VideoRecipe recipe;
  recipe.width = 320;
  recipe.height = 240;
  recipe.frame_rate = {10, 1};
  recipe.time_base = {1, 10};
  recipe.frames = 80;
  recipe.creation_time = "2026-05-01T08:15:00.000000Z";
  video("dvr.mp4", recipe);

  const Outcome sync =
      run(std::string("flight.csv --onto dvr.mp4 --log-tz +02:00 --print-sync") + kMapping);
  EXPECT_EQ(sync.status, 0) << sync.err;
  EXPECT_THAT(sync.out, HasSubstr("dvr.mp4  2026-05-01T08:15:00.000Z to 2026-05-01T08:15:08.000Z  "
                                  "flight.csv  2026-05-01T08:15:03.200Z to "
                                  "2026-05-01T08:15:09.100Z  4.800 s  -3.200 s  movie header; "
                                  "Date and Time, +02:00\n"));
  EXPECT_FALSE(fs::exists(dir_ / "out.mp4"));
  // A camera that stamps the end of its recording: the start is 8 s before.
  recipe.creation_time = "2026-05-01T08:15:08.000000Z";
  video("end.mp4", recipe);
  const Outcome end = run(std::string("flight.csv --onto end.mp4 --log-tz +02:00 --print-sync "
                                      "--video-clock end") +
                          kMapping);
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_THAT(end.out, HasSubstr("end.mp4  2026-05-01T08:15:00.000Z to 2026-05-01T08:15:08.000Z"));
  EXPECT_THAT(end.out, HasSubstr("-3.200 s  movie header (end)"));

  const Outcome r = run(std::string("flight.csv --onto dvr.mp4 -o out.mp4 --sync clock "
                                    "--log-tz +02:00 --background picture --crf 0") +
                        kMapping);
  ASSERT_EQ(r.status, 0) << r.err;
  const testing::DecodedVideo in = testing::read_video(dir_ / "dvr.mp4");
  const testing::DecodedVideo out = testing::read_video(dir_ / "out.mp4");
  ASSERT_EQ(out.frames.size(), in.frames.size());
  // Frame 32 is at 3.2 s: the overlay's picture over the source; frame 31
  // is the source as it was.
  const auto differs = [&](std::size_t f) {
    int changed = 0;
    for (int y = 0; y < out.frames[f].height; y += 4) {
      for (int x = 0; x < out.frames[f].width; x += 4) {
        changed += std::abs(out.frames[f].sample(0, x, y) - in.frames[f].sample(0, x, y)) > 8;
      }
    }
    return changed;
  };
  EXPECT_EQ(differs(31), 0);
  EXPECT_GT(differs(32), 100);
}

// An action camera at Berlin's summer time that writes its local time as
// UTC: created "10:15:00Z", two hours late against the log from 10:15:03.200
// local; --video-clock local reads the stamp in the log's zone.
TEST_F(SyncProgram, ReadsACreationTimeStampedInLocalTimeWithVideoClockLocal) {
  write("flight.csv", log_text("2026-05-01", 10, 15, 3, 200, 60));
  VideoRecipe recipe;
  recipe.width = 160;
  recipe.height = 120;
  recipe.frame_rate = {10, 1};
  recipe.time_base = {1, 10};
  recipe.frames = 80;
  recipe.creation_time = "2026-05-01T10:15:00.000000Z";
  video("GOPR0001.MP4", recipe);

  const Outcome utc = run(std::string("flight.csv --onto GOPR0001.MP4 --log-tz Europe/Berlin "
                                      "--print-sync") +
                          kMapping);
  EXPECT_EQ(utc.status, 2) << utc.err;
  EXPECT_THAT(utc.out,
              HasSubstr("the video runs 2026-05-01T10:15:00.000Z to 2026-05-01T10:15:08.000Z, "
                        "flight.csv 2026-05-01T08:15:03.200Z to 2026-05-01T08:15:09.100Z: they "
                        "overlap by 0.000 s, less than half the video; 2 hours earlier, the "
                        "video would lie within a flight: the camera may stamp its local time "
                        "as UTC, as many action cameras and drones do (try --video-clock local"));

  const Outcome local = run(std::string("flight.csv --onto GOPR0001.MP4 --log-tz Europe/Berlin "
                                        "--print-sync --video-clock local") +
                            kMapping);
  EXPECT_EQ(local.status, 0) << local.err;
  EXPECT_THAT(local.out,
              HasSubstr("GOPR0001.MP4  2026-05-01T08:15:00.000Z to 2026-05-01T08:15:08.000Z  "
                        "flight.csv  2026-05-01T08:15:03.200Z to 2026-05-01T08:15:09.100Z  "
                        "4.800 s  -3.200 s  movie header (local time, Europe/Berlin); Date and "
                        "Time, Europe/Berlin\n"));
  const Outcome r = run(std::string("flight.csv --onto GOPR0001.MP4 -o out.mp4 --sync clock "
                                    "--log-tz Europe/Berlin --video-clock local") +
                        kToldMapping);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("flight.csv: onto GOPR0001.MP4 at offset -3.200 s by the clocks"));
  EXPECT_TRUE(fs::exists(dir_ / "out.mp4"));
}

TEST_F(SyncProgram, PairsFoldersOfVideosWithTheirFlights) {
  // Two logs, four flights; three videos, one without a flight.
  write("logs/a.csv", log_text("2026-05-01", 10, 0, 0, 0, 30) +
                          log_text("2026-05-01", 10, 20, 0, 0, 30).substr(28));
  write("logs/b.csv", log_text("2026-05-01", 11, 0, 0, 0, 30) +
                          log_text("2026-05-02", 9, 0, 0, 0, 30).substr(28));
  VideoRecipe recipe;
  recipe.width = 160;
  recipe.height = 120;
  recipe.frames = 10;
  recipe.frame_rate = {10, 1};
  recipe.time_base = {1, 10};
  recipe.creation_time = "2026-05-01T10:20:01.000000Z";
  video("videos/one.mp4", recipe);
  recipe.creation_time = "2026-05-01T11:00:00.500000Z";
  video("videos/two.mp4", recipe);
  recipe.creation_time = "2026-05-01T12:00:00.000000Z";
  video("videos/three.mp4", recipe);

  const Outcome table =
      run(std::string("logs/ --onto videos/ -o out/ --log-tz UTC --print-sync") + kMapping);
  EXPECT_EQ(table.status, 2);
  EXPECT_THAT(table.out, HasSubstr("videos/one.mp4"));
  EXPECT_THAT(table.out, HasSubstr("logs/a.csv#2"));
  EXPECT_THAT(table.out, HasSubstr("1.000 s  1.000 s  movie header"));
  EXPECT_THAT(table.out, HasSubstr("video without a flight: videos/three.mp4\n"));
  EXPECT_THAT(table.out, HasSubstr("flight without a video: logs/a.csv ("));
  EXPECT_THAT(table.out,
              HasSubstr("flight without a video: logs/b.csv#2 (2026-05-02T09:00:00.000Z"));
  EXPECT_FALSE(fs::exists(dir_ / "out"));

  const Outcome r = run(std::string("logs/ --onto videos/ -o out/ --log-tz UTC") + kMapping);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "out/one.mp4"));
  EXPECT_TRUE(fs::exists(dir_ / "out/two.mp4"));
  EXPECT_FALSE(fs::exists(dir_ / "out/three.mp4"));
  EXPECT_THAT(r.err,
              HasSubstr("davrinex-export: videos/three.mp4: the video runs "
                        "2026-05-01T12:00:00.000Z to 2026-05-01T12:00:01.000Z, logs/b.csv "
                        "2026-05-01T11:00:00.000Z to 2026-05-01T11:00:02.900Z: they overlap by "
                        "0.000 s, less than half the video"));
  EXPECT_THAT(r.err, HasSubstr("video without a flight: videos/three.mp4\n"));
  EXPECT_THAT(r.err, HasSubstr("flight without a video: logs/b.csv#2\n"));
}

TEST_F(SyncProgram, SaysWhenTheClocksCannotBeTrusted) {
  VideoRecipe recipe;
  recipe.width = 160;
  recipe.height = 120;
  recipe.frames = 10;
  recipe.frame_rate = {10, 1};
  recipe.time_base = {1, 10};
  recipe.creation_time = "2026-05-01T08:15:00.000000Z";
  video("dated.mp4", recipe);
  recipe.creation_time.clear();
  video("undated.mp4", recipe);
  recipe.creation_time = "2026-05-01T08:15:00.000000Z";
  recipe.quicktime_date = "2026-05-01T12:15:00+0200";
  video("disagreeing.mov", recipe);
  write("flight.csv", log_text("2026-05-01", 10, 15, 0, 0, 20));
  write("old.csv", log_text("2009-01-01", 10, 15, 0, 0, 20));
  write("nodate.csv", "Time;Roll;Nick;Yaw;Gas\n10:15:00.000;1500;1500;1500;1000\n");

  struct Case {
    std::string args;
    int status;
    std::vector<std::string> told;  // on standard error
  };
  const std::vector<Case> cases = {
      {"flight.csv --onto undated.mp4 -o out.mp4 --log-tz +02:00",
       2,
       {"davrinex-export: undated.mp4: the video holds no creation time: give the offset with "
        "--offset"}},
      {"old.csv --onto dated.mp4 -o out.mp4 --log-tz +02:00",
       2,
       {"the log's clock says 2009-01-01T08:15:00.000Z, before 2015", "--log-tz", "--offset"}},
      {"nodate.csv --onto dated.mp4 -o out.mp4",
       2,
       {"davrinex-export: nodate.csv: no clock to pair it by: no Date column, and no date and "
        "time in its name",
        "davrinex-export: dated.mp4: no log with a clock to pair it with"}},
      // The zone forgotten: two hours away from the video.
      {"flight.csv --onto dated.mp4 -o out.mp4 --log-tz UTC",
       2,
       {"the video runs 2026-05-01T08:15:00.000Z to 2026-05-01T08:15:01.000Z, flight.csv "
        "2026-05-01T10:15:00.000Z to 2026-05-01T10:15:01.900Z: they overlap by 0.000 s"}},
      // QuickTime's key wins over the movie header, with a warning.
      {"flight.csv --onto disagreeing.mov -o out.mp4 --log-tz +02:00",
       2,
       {"disagreeing.mov: warning: the movie header says 2026-05-01T08:15:00.000Z, the QuickTime "
        "creation date 2026-05-01T10:15:00.000Z: taking the QuickTime creation date.",
        "the video runs 2026-05-01T10:15:00.000Z"}},
      {"flight.csv --onto dated.mp4 -o out.mp4 --log-tz Mars/Olympus",
       1,
       {"--log-tz: \"Mars/Olympus\""}},
      {"flight.csv --onto dated.mp4 -o out.mp4 --offset 1 --print-sync",
       1,
       {"--print-sync: --offset gives the offset by hand"}},
      {"flight.csv old.csv --onto dated.mp4 -o out.mp4 --offset 1",
       1,
       {"several logs or videos with --offset"}},
      {"flight.csv --onto . -o out.mp4", 1, {"give -o a folder"}},
      {"flight.csv --onto dated.mp4 -o out.mp4 --flight-gap 0", 1, {"--flight-gap: \"0\""}},
      {"flight.csv -o out.mp4 --log-tz UTC", 1, {"--log-tz needs --onto"}},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args + kMapping);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    for (const std::string& text : c.told) {
      EXPECT_THAT(r.err, HasSubstr(text)) << c.args;
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.mp4")) << c.args;
  }
  // With the zone right, the same pair composites.
  const Outcome r =
      run(std::string("flight.csv --onto dated.mp4 -o out.mp4 --log-tz Europe/Berlin") + kMapping);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "out.mp4"));
}

// hh:mm:ss,mmm, as SubRip writes a time.
std::string srt_time(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld",
                static_cast<long long>(ms / 3'600'000), static_cast<long long>(ms / 60'000 % 60),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return text;
}

// A drone's subtitle file: an entry per frame of `frames` at `fps`, dated
// 2026-05-01 from `first_ms` after local midnight by a clock running at
// `rate` against the frames; the first `undated` entries carry no date.
std::string drone_subtitles(int fps, int frames, std::int64_t first_ms, double rate,
                            int undated = 0) {
  std::string text;
  for (int k = 0; k < frames; ++k) {
    const std::int64_t start = k * 1000 / fps;
    const std::int64_t clock = first_ms + std::llround(rate * static_cast<double>(start));
    char date[64];
    std::snprintf(date, sizeof date, "2026-05-01 %02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(clock / 3'600'000),
                  static_cast<long long>(clock / 60'000 % 60),
                  static_cast<long long>(clock / 1000 % 60), static_cast<long long>(clock % 1000));
    text += std::to_string(k + 1) + "\r\n" + srt_time(start) + " --> " +
            srt_time((k + 1) * 1000 / fps) +
            "\r\n<font size=\"28\">FrameCnt: " + std::to_string(k + 1) +
            ", DiffTime: " + std::to_string(1000 / fps) + "ms\r\n" +
            (k < undated ? std::string("[iso : 100]") : std::string(date)) +
            " [shutter : 1/500.0]</font>\r\n\r\n";
  }
  return text;
}

// Records at 100 ms from `first_ms` after local midnight of 2026-05-01:
// sticks centred, gas at full for the even records and at its bottom for
// the odd ones, so that neighbouring records look apart.
std::string alternating_log(std::int64_t first_ms, int records) {
  std::string text = "Date;Time;Roll;Nick;Yaw;Gas\n";
  for (int r = 0; r < records; ++r) {
    const std::int64_t at = first_ms + r * 100;
    char line[96];
    std::snprintf(line, sizeof line, "2026-05-01;%02lld:%02lld:%02lld.%03lld;1500;1500;1500;%d\n",
                  static_cast<long long>(at / 3'600'000), static_cast<long long>(at / 60'000 % 60),
                  static_cast<long long>(at / 1000 % 60), static_cast<long long>(at % 1000),
                  r % 2 == 0 ? 2000 : 1000);
    text += line;
  }
  return text;
}

constexpr std::int64_t kTenFifteen = (10 * 60 + 15) * 60'000;  // 10:15 local

// A drone's video whose subtitles date its frames on a clock 0.5 % fast,
// its first frame at 10:15:00.050 at +02:00, and a log from 10:15:00.000:
// the subtitles win over the creation time (an hour off), and frame k at
// k/10 s shows the log at 0.05 + 1.005 k/10 s. From frame 100 on that is a
// record later than the offset alone would show.
TEST_F(SyncProgram, FollowsTheDriftOfAVideoDatedByItsSubtitles) {
  write("flight.csv", alternating_log(kTenFifteen, 170));
  VideoRecipe recipe;
  recipe.width = 160;
  recipe.height = 120;
  recipe.frame_rate = {10, 1};
  recipe.time_base = {1, 10};
  recipe.frames = 160;
  recipe.creation_time = "2026-05-01T09:15:00.000000Z";
  video("DJI_0001.MP4", recipe);
  write("DJI_0001.SRT", "\xEF\xBB\xBF" + drone_subtitles(10, 160, kTenFifteen + 50, 1.005));

  const Outcome sync =
      run(std::string("flight.csv --onto DJI_0001.MP4 --log-tz +02:00 --print-sync") + kMapping);
  EXPECT_EQ(sync.status, 0) << sync.err;
  EXPECT_THAT(sync.out, HasSubstr("DJI_0001.MP4  2026-05-01T08:15:00.050Z to "
                                  "2026-05-01T08:15:16.130Z  flight.csv"));
  EXPECT_THAT(sync.out, HasSubstr("  0.050 s  subtitles DJI_0001.SRT (160 dated entries, drift "
                                  "+0.500 % (standard error 5 ppm)); Date and Time, +02:00\n"));

  const Outcome r =
      run(std::string("flight.csv --onto DJI_0001.MP4 -o out.mp4 --log-tz +02:00 "
                      "--style window --margin 0 --background picture --size 100% --crf 0") +
          kToldMapping);
  ASSERT_EQ(r.status, 0) << r.err;
  const testing::DecodedVideo out = testing::read_video(dir_ / "out.mp4");
  ASSERT_EQ(out.frames.size(), 160U);
  // The overlay covers the bottom of the picture; frames 0 and 1 show
  // records 0 (gas at full) and 1 (at its bottom) by either map.
  const auto distance = [&](std::size_t a, std::size_t b) {
    long sum = 0;
    for (int y = out.frames[a].height - 40; y < out.frames[a].height; ++y) {
      for (int x = 0; x < out.frames[a].width; ++x) {
        sum += std::abs(out.frames[a].sample(0, x, y) - out.frames[b].sample(0, x, y));
      }
    }
    return sum;
  };
  ASSERT_GT(distance(0, 1), 1000);
  const auto gas_at_full = [&](std::size_t f) { return distance(f, 0) < distance(f, 1); };
  int drifted = 0;
  for (std::size_t f = 0; f < out.frames.size(); ++f) {
    const double mapped = (0.05 + 1.005 * static_cast<double>(f) / 10) * 10;  // in records
    const double fixed = (0.05 + static_cast<double>(f) / 10) * 10;
    const double margin = mapped - std::floor(mapped);
    if (margin < 0.1 || margin > 0.9) {
      continue;  // too near a change of record to tell
    }
    const int record = static_cast<int>(std::floor(mapped));
    EXPECT_EQ(gas_at_full(f), record % 2 == 0) << "frame " << f << " record " << record;
    drifted += record != static_cast<int>(std::floor(fixed));
  }
  EXPECT_GT(drifted, 30);
  // Late in the video: frame 150 shows record 151, where the offset alone
  // would show 150.
  EXPECT_FALSE(gas_at_full(150));
  EXPECT_TRUE(gas_at_full(151));
  EXPECT_THAT(r.err, HasSubstr("flight.csv: onto DJI_0001.MP4 at offset 0.050 s, drift +0.500 %, "
                               "by the clocks"));
}

TEST_F(SyncProgram, TrustsSubtitlesOnlyWhenTheirClockIsSteadyAndNearTheVideos) {
  write("flight.csv", alternating_log(kTenFifteen, 40));
  VideoRecipe recipe;
  recipe.width = 160;
  recipe.height = 120;
  recipe.frame_rate = {10, 1};
  recipe.time_base = {1, 10};
  recipe.frames = 10;
  recipe.creation_time = "2026-05-01T08:15:01.000000Z";
  for (const char* name : {"fast", "short", "jumpy", "joined", "undated", "dated"}) {
    video(std::string(name) + ".mp4", recipe);
  }
  recipe.creation_time.clear();
  video("joined_undated.mp4", recipe);
  // A drift is taken from 10 s of entries on: 12 s of them 8 % fast are
  // refused, 1 s of them 8 % fast gives rate 1.
  write("fast.srt", drone_subtitles(10, 120, kTenFifteen, 1.08));
  write("short.srt", drone_subtitles(10, 10, kTenFifteen, 1.08));
  // One entry 1.5 s off: no jump, but off the steady clock.
  std::string jumpy = drone_subtitles(10, 10, kTenFifteen, 1.0);
  jumpy.replace(jumpy.find("10:15:00.500"), 12, "10:15:02.000");
  write("jumpy.srt", jumpy);
  // Clips joined: the clock jumps 40 s back after the fifth entry.
  std::string joined = drone_subtitles(10, 5, kTenFifteen + 60'000, 1.0) +
                       drone_subtitles(10, 10, kTenFifteen + 20'000, 1.0)
                           .substr(drone_subtitles(10, 5, kTenFifteen, 1.0).size());
  write("joined.srt", joined);
  write("joined_undated.srt", joined);
  write("undated.srt", drone_subtitles(10, 10, kTenFifteen, 1.0, 9));
  write("dated.srt", drone_subtitles(10, 10, kTenFifteen + 200, 1.0));

  struct Case {
    const char* video;
    int status;
    std::vector<std::string> told;  // on standard error
  };
  const std::vector<Case> cases = {
      {"fast.mp4",
       2,
       {"davrinex-export: fast.mp4: the subtitles fast.srt run at a drift of +8.000 % against "
        "the video (more than 5 %): check the file, or give the offset with --offset"}},
      {"short.mp4", 0, {"flight.csv: onto short.mp4 at offset 0.036 s by the clocks"}},
      {"jumpy.mp4", 2, {"the subtitles jumpy.srt date an entry 1.350 s off the steady clock"}},
      // An edited video: its creation time stands in for the subtitles.
      {"joined.mp4",
       0,
       {"joined.mp4: warning: the subtitles joined.srt jump in time between entries 1 time (by "
        "as much as -40.000 s): an edited video, joined from clips?: left aside, the video is "
        "timed by its creation time.",
        "flight.csv: onto joined.mp4 at offset 1.000 s by the clocks"}},
      {"joined_undated.mp4",
       2,
       {"davrinex-export: joined_undated.mp4: the subtitles joined_undated.srt jump in time "
        "between entries 1 time (by as much as -40.000 s): an edited video, joined from clips?: "
        "give the offset with --offset"}},
      {"undated.mp4",
       0,
       {"undated.mp4: warning: the subtitles undated.srt hold fewer than 2 entries dated at "
        "different times: left aside, the video is timed by its creation time.",
        "flight.csv: onto undated.mp4 at offset 1.000 s by the clocks"}},
      {"dated.mp4", 0, {"flight.csv: onto dated.mp4 at offset 0.200 s"}},
  };
  for (const Case& c : cases) {
    const Outcome r = run(std::string("flight.csv --onto ") + c.video +
                          " -o out.mp4 --force --log-tz +02:00" + kToldMapping);
    EXPECT_EQ(r.status, c.status) << c.video << "\n" << r.err;
    for (const std::string& text : c.told) {
      EXPECT_THAT(r.err, HasSubstr(text)) << c.video;
    }
    EXPECT_EQ(fs::exists(dir_ / "out.mp4"), c.status == 0) << c.video;
    fs::remove(dir_ / "out.mp4");
  }
}

}  // namespace
}  // namespace davrinex::exporter
