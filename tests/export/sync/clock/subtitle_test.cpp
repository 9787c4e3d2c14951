// Frame-dated subtitle files without a video: the dates found in an
// entry's text, the entries of whole files as drones write them, the
// camera's clock fitted through them (with its drift), and the fits that
// are not to be trusted. The files are written here.
#include "export/sync/clock/subtitle_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "export/sync/clock/video_clock.h"

namespace davrinex::exporter {
namespace {

using ::testing::HasSubstr;

LocalMoment local(const char* date, int h, int m, int s, int ms) {
  return {*parse_date(date), ((h * 60 + m) * 60 + s) * std::int64_t{1000} + ms};
}

struct MomentCase {
  const char* text;
  std::optional<LocalMoment> moment;
};

class SubtitleMoments : public ::testing::TestWithParam<MomentCase> {};

TEST_P(SubtitleMoments, FindTheFirstDateAndTimeInTheText) {
  const MomentCase& c = GetParam();
  EXPECT_EQ(find_local_moment(c.text), c.moment) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SubtitleMoments,
    ::testing::Values(
        MomentCase{"2024-05-01 12:34:56.789", local("2024-05-01", 12, 34, 56, 789)},
        MomentCase{"2024-05-01 12:34:56,789", local("2024-05-01", 12, 34, 56, 789)},
        // Microseconds after the milliseconds, as some drones write them.
        MomentCase{"2024-05-01 12:34:56,789,123", local("2024-05-01", 12, 34, 56, 789)},
        MomentCase{"2024-05-01 12:34:56.7891234", local("2024-05-01", 12, 34, 56, 789)},
        MomentCase{"2024-05-01 12:34:56.5", local("2024-05-01", 12, 34, 56, 500)},
        MomentCase{"2024-05-01T12:34:56", local("2024-05-01", 12, 34, 56, 0)},
        MomentCase{"HOME(149.0251,-20.2532) 2017.08.05 14:11:51",
                   local("2017-08-05", 14, 11, 51, 0)},
        MomentCase{"2024/05/01 1:02:03", local("2024-05-01", 1, 2, 3, 0)},
        MomentCase{"FrameCnt: 12, DiffTime: 33ms\n2024-05-01 23:59:59.999 [iso : 100]",
                   local("2024-05-01", 23, 59, 59, 999)},
        MomentCase{"<font size=\"28\">2024-05-01</font> <b>12:34:56.100</b>",
                   local("2024-05-01", 12, 34, 56, 100)},
        MomentCase{"[rel_alt: 1.300] 2024-05-01  12:34:56", local("2024-05-01", 12, 34, 56, 0)},
        MomentCase{"no date here", std::nullopt}, MomentCase{"2024-05-01", std::nullopt},
        MomentCase{"12:34:56.789", std::nullopt}, MomentCase{"2024-02-30 12:00:00", std::nullopt},
        MomentCase{"2024-13-01 12:00:00", std::nullopt},
        MomentCase{"2024-05-01 24:00:00", std::nullopt},
        MomentCase{"2024-05-01 12:60:00", std::nullopt},
        MomentCase{"2024-05-01 12:34:567", std::nullopt},
        MomentCase{"2024-05.01 12:34:56", std::nullopt},
        MomentCase{"92024-05-01 12:34:56", std::nullopt}, MomentCase{"", std::nullopt}));

struct FileCase {
  const char* name;
  std::string text;
  std::vector<SubtitleEntry> entries;
};

SubtitleEntry entry(std::int64_t start, std::int64_t end, std::optional<LocalMoment> clock) {
  return {start, end, clock};
}

class SubtitleFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(SubtitleFiles, GiveEachEntrysRangeAndDate) {
  const FileCase& c = GetParam();
  EXPECT_EQ(parse_subtitles(c.text), c.entries) << c.name;
}

const LocalMoment kFirst = local("2024-05-01", 12, 34, 56, 789);
const LocalMoment kSecond = local("2024-05-01", 12, 34, 56, 822);

INSTANTIATE_TEST_SUITE_P(
    Table, SubtitleFiles,
    ::testing::Values(
        FileCase{"a drone's, with a byte order mark, CR LF and font tags",
                 "\xEF\xBB\xBF"
                 "1\r\n00:00:00,000 --> 00:00:00,033\r\n<font size=\"28\">FrameCnt: 1, DiffTime: "
                 "33ms\r\n2024-05-01 12:34:56.789\r\n[iso : 100] [shutter : 1/1000.0] "
                 "[latitude: 52.5]</font>\r\n\r\n2\r\n00:00:00,033 --> 00:00:00,066\r\n<font "
                 "size=\"28\">FrameCnt: 2, DiffTime: 33ms\r\n2024-05-01 12:34:56.822\r\n[iso : "
                 "100]</font>\r\n\r\n",
                 {entry(0, 33, kFirst), entry(33, 66, kSecond)}},
        FileCase{"line feeds, no numbers, no blank line at the end",
                 "00:00:00,000 --> 00:00:00,033\n2024-05-01 12:34:56,789\n\n"
                 "00:00:00,033 --> 00:00:00,066\n2024-05-01 12:34:56,822",
                 {entry(0, 33, kFirst), entry(33, 66, kSecond)}},
        FileCase{"carriage returns alone",
                 "1\r00:00:00,000 --> 00:00:00,033\r2024-05-01 12:34:56.789\r\r2\r00:00:00,033 "
                 "--> 00:00:00,066\r2024-05-01 12:34:56.822\r",
                 {entry(0, 33, kFirst), entry(33, 66, kSecond)}},
        FileCase{"an entry without a date is kept without one",
                 "1\n00:00:01,000 --> 00:00:02,000\nF/2.8, SS 100, ISO 100\n\n2\n00:00:02,000 --> "
                 "00:00:03,000\n2024-05-01 12:34:56.789\n",
                 {entry(1000, 2000, std::nullopt), entry(2000, 3000, kFirst)}},
        FileCase{"an entry without text, then one whose range cannot be read",
                 "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:0x,000 --> 00:00:03,000\n"
                 "2024-05-01 12:34:56.822\n\n3\n01:02:03.400 --> 01:02:03.500 X1:10 X2:20\n"
                 "2024-05-01 12:34:56.789\n",
                 {entry(1000, 2000, std::nullopt), entry(3'723'400, 3'723'500, kFirst)}},
        FileCase{"the second entry's date is its own, not the first's",
                 "1\n00:00:00,000 --> 00:00:00,033\nnone\n\n2\n00:00:00,033 --> 00:00:00,066\n"
                 "2024-05-01 12:34:56.822\n",
                 {entry(0, 33, std::nullopt), entry(33, 66, kSecond)}},
        FileCase{"no entries", "just some text\n\n", {}}, FileCase{"empty", "", {}},
        FileCase{"a byte order mark alone", "\xEF\xBB\xBF", {}}));

// A drone's file: an entry per frame at `fps` for `seconds`, the camera's
// clock (local, from `first_ms` after the midnight of 2024-05-01) running
// at `rate` against the frames, jittered by up to `jitter_ms` either way.
std::string drone_file(double fps, double seconds, std::int64_t first_ms, double rate,
                       int jitter_ms = 0) {
  std::string text = "\xEF\xBB\xBF";
  const int frames = static_cast<int>(fps * seconds);
  for (int k = 0; k < frames; ++k) {
    const auto at = [&](int frame) { return static_cast<std::int64_t>(frame * 1000 / fps); };
    const std::int64_t start = at(k);
    const std::int64_t end = at(k + 1);
    const int jitter = jitter_ms == 0 ? 0 : (k * 37) % (2 * jitter_ms + 1) - jitter_ms;
    const std::int64_t clock =
        first_ms + static_cast<std::int64_t>(std::llround(rate * static_cast<double>(start))) +
        jitter;
    char line[512];
    std::snprintf(
        line, sizeof line,
        "%d\r\n%02lld:%02lld:%02lld,%03lld --> %02lld:%02lld:%02lld,%03lld\r\n<font "
        "size=\"28\">FrameCnt: %d, DiffTime: 33ms\r\n2024-05-01 "
        "%02lld:%02lld:%02lld.%03lld\r\n[iso : 100] [shutter : 1/500.0] [fnum : "
        "280]</font>\r\n\r\n",
        k + 1, static_cast<long long>(start / 3'600'000),
        static_cast<long long>(start / 60'000 % 60), static_cast<long long>(start / 1000 % 60),
        static_cast<long long>(start % 1000), static_cast<long long>(end / 3'600'000),
        static_cast<long long>(end / 60'000 % 60), static_cast<long long>(end / 1000 % 60),
        static_cast<long long>(end % 1000), k + 1, static_cast<long long>(clock / 3'600'000),
        static_cast<long long>(clock / 60'000 % 60), static_cast<long long>(clock / 1000 % 60),
        static_cast<long long>(clock % 1000));
    text += line;
  }
  return text;
}

constexpr std::int64_t kNoon = 12 * 3'600'000;

TEST(SubtitleFit, FindsADriftOfHalfAPerCentAndTheStartWithinAFrame) {
  // 60 s at 30 fps, the camera's clock 0.5 % fast, each date up to 20 ms
  // off, read at +02:00: the first frame was at 10:00:00.250Z.
  const std::vector<SubtitleEntry> entries =
      parse_subtitles(drone_file(30, 60, kNoon + 250, 1.005, 20));
  ASSERT_EQ(entries.size(), 1800U);
  const std::optional<SubtitleFit> fit = fit_subtitle_clock(entries, *parse_log_zone("+02:00"));
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->entries, 1800U);
  EXPECT_NEAR(fit->rate, 1.005, 1e-4);
  EXPECT_NEAR(fit->start_utc_ms,
              static_cast<double>(*parse_creation_time("2024-05-01T10:00:00.250Z")), 1000.0 / 30);
  EXPECT_LE(fit->worst_residual_ms, 21);
  EXPECT_EQ(untrusted_fit(*fit, "DJI_0001.SRT"), std::nullopt);
  EXPECT_EQ(drift_text(fit->rate), "+0.500 %");
}

TEST(SubtitleFit, ReadsTheLocalClockInTheZoneWithItsDaylightSavingRule) {
  // Berlin on 2024-05-01 is at +02:00; a steady clock keeps rate 1.
  const std::optional<SubtitleFit> fit = fit_subtitle_clock(
      parse_subtitles(drone_file(1, 10, kNoon, 1.0)), *parse_log_zone("Europe/Berlin"));
  ASSERT_TRUE(fit);
  EXPECT_DOUBLE_EQ(fit->rate, 1.0);
  EXPECT_DOUBLE_EQ(fit->start_utc_ms,
                   static_cast<double>(*parse_creation_time("2024-05-01T10:00:00Z")));
  EXPECT_EQ(fit->worst_residual_ms, 0);
}

TEST(SubtitleFit, NeedsTwoEntriesDatedAtDifferentTimes) {
  const LogZone utc{0, {}};
  const LocalMoment at = local("2024-05-01", 12, 0, 0, 0);
  EXPECT_EQ(fit_subtitle_clock({}, utc), std::nullopt);
  EXPECT_EQ(fit_subtitle_clock({entry(0, 33, at)}, utc), std::nullopt);
  EXPECT_EQ(fit_subtitle_clock({entry(0, 33, at), entry(33, 66, std::nullopt)}, utc), std::nullopt);
  EXPECT_EQ(fit_subtitle_clock({entry(0, 33, at), entry(0, 33, at)}, utc), std::nullopt);
  const std::optional<SubtitleFit> two = fit_subtitle_clock(
      {entry(0, 33, at), entry(33, 66, std::nullopt), entry(1000, 1033, at)}, utc);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->entries, 2U);
  // A clock that stood still, but over a second: too short to take a drift from.
  EXPECT_DOUBLE_EQ(two->fitted_rate, 0.0);
  EXPECT_EQ(two->drift, DriftTaken::too_short);
  EXPECT_DOUBLE_EQ(two->rate, 1.0);
}

struct TrustCase {
  const char* name;
  std::string file;
  std::optional<std::string> told;  // a part of the message; none when trusted
};

class SubtitleTrust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(SubtitleTrust, ALargeResidualOrDriftIsNotTrusted) {
  const TrustCase& c = GetParam();
  const std::optional<SubtitleFit> fit =
      fit_subtitle_clock(parse_subtitles(c.file), LogZone{0, {}});
  ASSERT_TRUE(fit) << c.name;
  const std::optional<std::string> told = untrusted_fit(*fit, "dvr.srt");
  ASSERT_EQ(told.has_value(), c.told.has_value()) << c.name << ": " << told.value_or("");
  if (told) {
    EXPECT_THAT(*told, HasSubstr(*c.told)) << c.name;
    EXPECT_THAT(*told, HasSubstr("give the offset with --offset")) << c.name;
  }
}

// A file of ten entries a second apart, the clock steady but for entry
// `odd` put `off_ms` off.
std::string one_entry_off(int odd, int off_ms) {
  std::string text;
  for (int k = 0; k < 10; ++k) {
    char line[160];
    const int ms = k * 1000 + (k == odd ? off_ms : 0);
    std::snprintf(line, sizeof line,
                  "%d\n00:00:%02d,000 --> 00:00:%02d,000\n2024-05-01 12:00:%02d.%03d\n\n", k + 1, k,
                  k + 1, ms / 1000, ms % 1000);
    text += line;
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SubtitleTrust,
    ::testing::Values(
        TrustCase{"steady", drone_file(30, 10, kNoon, 1.0), std::nullopt},
        TrustCase{"4.9 % fast", drone_file(1, 20, kNoon, 1.049), std::nullopt},
        TrustCase{"4.9 % slow", drone_file(1, 20, kNoon, 0.951), std::nullopt},
        TrustCase{"5.5 % fast", drone_file(1, 20, kNoon, 1.055),
                  "the subtitles dvr.srt run at a drift of +5.500 % against the video (more "
                  "than 5 %)"},
        TrustCase{"twice as slow", drone_file(1, 20, kNoon, 0.5), "drift of -50.000 %"},
        TrustCase{"one entry 0.5 s off", one_entry_off(4, 500), std::nullopt},
        // Nine seconds of entries give no drift: the line taken runs at
        // rate 1 through their mean, 0.2 s after the steady ones.
        TrustCase{"one entry 2 s off", one_entry_off(4, 2000),
                  "the subtitles dvr.srt date an entry 1.800 s off the steady clock their 10 "
                  "dated entries give (more than 1 s)"}));

TEST(SubtitleFit, TellsTheDriftInPartsPerMillionOrPerCent) {
  EXPECT_EQ(drift_text(1.005), "+0.500 %");
  EXPECT_EQ(drift_text(0.98), "-2.000 %");
  EXPECT_EQ(drift_text(1.001), "+0.100 %");
  EXPECT_EQ(drift_text(1.00025), "+250 ppm");
  EXPECT_EQ(drift_text(0.99998), "-20 ppm");
  EXPECT_EQ(drift_text(1.0), "+0 ppm");
}

}  // namespace
}  // namespace davrinex::exporter
