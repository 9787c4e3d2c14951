// Frame-dated subtitle files without a video: the dates found in an
// entry's text, the entries of whole files as drones write them, the
// camera's clock fitted through them (with its drift, where it is
// significant), the jumps of an edited video, and the fits that are not
// to be trusted. The files are written here, but for two real drones'.
#include "export/sync/clock/subtitle_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/sync/clock/video_clock.h"

namespace davrinex::exporter {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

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
        // Older drones' dates: one-digit months, days and hours.
        MomentCase{"HOME(149.0251,-20.2532) 2017.8.5 14:11:51", local("2017-08-05", 14, 11, 51, 0)},
        MomentCase{"GPS(8.1,47.3,18) 2017.12.5 4:01:09", local("2017-12-05", 4, 1, 9, 0)},
        MomentCase{"2024-5-1 9:02:03.250", local("2024-05-01", 9, 2, 3, 250)},
        MomentCase{"2024-05-123 12:00:00", std::nullopt},
        MomentCase{"2024-5-1 12:5:00", std::nullopt},
        MomentCase{"2024-05-01 12:34:60", std::nullopt},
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
        // One drone ends each minute's last entry at second 60: the next
        // minute's first moment.
        FileCase{"a range ending at second 60",
                 "59\n00:00:59,000 --> 00:00:60,000\n2024-05-01 12:34:56.789\n\n60\n"
                 "00:00:60,000 --> 00:01:01,000\n2024-05-01 12:34:56.822\n\n61\n"
                 "00:00:59,000 --> 00:00:61,000\nnone\n",
                 {entry(59'000, 60'000, kFirst), entry(60'000, 61'000, kSecond)}},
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

struct DriftCase {
  const char* name;
  std::vector<SubtitleEntry> entries;
  DriftTaken drift;
  double rate;  // as taken
};

class SubtitleDrift : public ::testing::TestWithParam<DriftCase> {};

TEST_P(SubtitleDrift, IsTakenOnlyFromTenSecondsOfEntriesAndWhereItIsSignificant) {
  const DriftCase& c = GetParam();
  const std::optional<SubtitleFit> fit = fit_subtitle_clock(c.entries, LogZone{0, {}});
  ASSERT_TRUE(fit) << c.name;
  EXPECT_EQ(fit->drift, c.drift) << c.name;
  EXPECT_NEAR(fit->rate, c.rate, 1e-4) << c.name;
  if (c.drift != DriftTaken::yes) {
    EXPECT_EQ(fit->rate, 1.0) << c.name;
    // At rate 1 the line goes through the entries' mean offset: the start
    // is the mean of clock minus video time.
    double sum = 0;
    std::size_t dated = 0;
    for (const SubtitleEntry& e : c.entries) {
      if (e.clock) {
        sum += static_cast<double>(local_to_utc(LogZone{0, {}}, e.clock->day, e.clock->ms) -
                                   e.start_ms);
        ++dated;
      }
    }
    EXPECT_NEAR(fit->start_utc_ms, sum / static_cast<double>(dated), 1e-3) << c.name;
  }
}

// Entries a second apart for `seconds`, dated from noon by a clock
// running at `rate`, each date off by the next of `offs` in turn.
std::vector<SubtitleEntry> clock_entries(int seconds, double rate, std::vector<int> offs = {0}) {
  std::vector<SubtitleEntry> entries;
  for (int k = 0; k <= seconds; ++k) {
    const std::int64_t clock =
        kNoon + std::llround(rate * k * 1000) + offs[static_cast<std::size_t>(k) % offs.size()];
    entries.push_back(
        entry(k * 1000, k * 1000 + 1000, LocalMoment{*parse_date("2024-05-01"), clock}));
  }
  return entries;
}

std::vector<SubtitleEntry> first_and_last(const std::vector<SubtitleEntry>& entries) {
  return {entries.front(), entries.back()};
}

INSTANTIATE_TEST_SUITE_P(
    Table, SubtitleDrift,
    ::testing::Values(
        // Two frames 39 ms apart, their dates 40 ms apart: +2.564 % fitted,
        // none taken.
        DriftCase{"two entries 39 ms apart",
                  {entry(0, 39, local("2024-05-01", 12, 0, 0, 0)),
                   entry(39, 78, local("2024-05-01", 12, 0, 0, 40))},
                  DriftTaken::too_short,
                  1.0},
        DriftCase{"9 s of a clock 1 % fast", clock_entries(9, 1.01), DriftTaken::too_short, 1.0},
        DriftCase{"10 s of a clock 1 % fast", clock_entries(10, 1.01), DriftTaken::yes, 1.01},
        // Two entries leave no scatter to tell the slope's uncertainty by.
        DriftCase{"two entries 20 s apart", first_and_last(clock_entries(20, 1.001)),
                  DriftTaken::not_significant, 1.0},
        // Dates up to 0.9 s off (as whole-second stamps are) on a steady
        // clock fit a small slope, within its noise; a clock 0.5 % fast
        // stands out of the same noise over five minutes.
        DriftCase{"5 min of a steady clock, jittered",
                  clock_entries(300, 1.0, {0, -400, 300, -900, 100}), DriftTaken::not_significant,
                  1.0},
        DriftCase{"5 min of a clock 0.5 % fast, jittered",
                  clock_entries(300, 1.005, {0, -400, 300, -900, 100}), DriftTaken::yes, 1.005},
        DriftCase{"a steady clock with no jitter at all", clock_entries(30, 1.0),
                  DriftTaken::not_significant, 1.0}));

TEST(SubtitleFit, TellsTheDriftTakenOrWhyNone) {
  const LogZone utc{0, {}};
  EXPECT_EQ(fit_text(*fit_subtitle_clock(clock_entries(10, 1.01), utc)),
            "11 dated entries, drift +1.000 % (standard error 0 ppm)");
  EXPECT_EQ(fit_text(*fit_subtitle_clock(clock_entries(5, 1.01), utc)),
            "6 dated entries over 5.000 s, too short for a drift (10 s at least): none taken");
  const SubtitleFit noisy =
      *fit_subtitle_clock(clock_entries(300, 1.0, {0, -400, 300, -900, 100}), utc);
  EXPECT_THAT(fit_text(noisy), HasSubstr("301 dated entries, drift "));
  EXPECT_THAT(fit_text(noisy), HasSubstr(" not significant (less than 3 standard errors of " +
                                         spread_text(noisy.rate_error) + "): none taken"));
  EXPECT_GT(noisy.rate_error, 0);
  EXPECT_LT(std::abs(noisy.fitted_rate - 1), 3 * noisy.rate_error);
  EXPECT_EQ(spread_text(0.0015), "0.150 %");
  EXPECT_EQ(spread_text(-12e-6), "12 ppm");
}

TEST(SubtitleFit, NamesTheJumpsOfAnEditedVideo) {
  // Three clips joined: 10 s from noon, 10 s from 11:00, 10 s from 12:30.
  std::vector<SubtitleEntry> entries;
  for (const std::int64_t from : {kNoon, kNoon - 3'600'000, kNoon + 1'800'000}) {
    for (int k = 0; k < 10; ++k) {
      const std::int64_t at = static_cast<std::int64_t>(entries.size()) * 1000;
      entries.push_back(
          entry(at, at + 1000, LocalMoment{*parse_date("2024-05-01"), from + k * 1000}));
    }
  }
  const SubtitleFit fit = *fit_subtitle_clock(entries, LogZone{0, {}});
  EXPECT_EQ(fit.jumps, 2U);
  EXPECT_DOUBLE_EQ(fit.largest_jump_ms, 5'391'000 - 1000);  // 11:00:09 to 12:30:00 in a second
  const std::string joined =
      "the subtitles DJI_0001.SRT jump in time between entries 2 times (by as much as "
      "+5390.000 s): an edited video, joined from clips?";
  EXPECT_EQ(joined_clips(fit, "DJI_0001.SRT"), joined);
  // Named as that, without the drift of a line through the clips.
  const std::optional<std::string> told = untrusted_fit(fit, "DJI_0001.SRT");
  ASSERT_TRUE(told);
  EXPECT_EQ(*told, joined + ": check the file, or give the offset with --offset");
  EXPECT_THAT(*told, Not(HasSubstr("%")));
  // A steady clock, or one 1.9 s off for an entry, does not jump.
  EXPECT_EQ(joined_clips(*fit_subtitle_clock(clock_entries(30, 1.0), LogZone{0, {}}), "a"),
            std::nullopt);
  EXPECT_EQ(fit_subtitle_clock(clock_entries(30, 1.0, {0, 0, 1900}), LogZone{0, {}})->jumps, 0U);
}

// Real drones' files (tests/export/data/subtitles, SOURCES.md): the
// ranges and dates the test reads from their lines itself.
class RealSubtitleFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(RealSubtitleFiles, GiveEachFramesDateAndNoDriftFromAFewFrames) {
  std::ifstream in(std::string(DAVRINEX_SUBTITLES_DIR) + "/" + GetParam(), std::ios::binary);
  ASSERT_TRUE(in) << GetParam();
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A range line, then the entry's date line: YYYY-MM-DD hh:mm:ss.mmm.
  const std::regex range(R"((\d\d):(\d\d):(\d\d),(\d{3}) --> (\d\d):(\d\d):(\d\d),(\d{3}))");
  const std::regex date(R"((\d{4}-\d\d-\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3}))");
  const auto ms_of = [](const std::smatch& m, std::size_t first) {
    return ((std::stoll(m[first]) * 60 + std::stoll(m[first + 1])) * 60 +
            std::stoll(m[first + 2])) *
               1000 +
           std::stoll(m[first + 3]);
  };
  std::vector<SubtitleEntry> expected;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, range)) {
      expected.push_back(entry(ms_of(m, 1), ms_of(m, 5), std::nullopt));
    } else if (std::regex_search(line, m, date) && !expected.empty()) {
      expected.back().clock = LocalMoment{*parse_date(m[1].str()), ms_of(m, 2)};
    }
  }
  ASSERT_EQ(expected.size(), 5U) << GetParam();
  EXPECT_EQ(parse_subtitles(text), expected) << GetParam();

  // Five frames are far too short for a drift: rate 1, the start the
  // mean of the dates less the frames' times.
  const LogZone utc{0, {}};
  const std::optional<SubtitleFit> fit = fit_subtitle_clock(expected, utc);
  ASSERT_TRUE(fit);
  double sum = 0;
  for (const SubtitleEntry& e : expected) {
    sum += static_cast<double>(local_to_utc(utc, e.clock->day, e.clock->ms) - e.start_ms);
  }
  EXPECT_EQ(fit->drift, DriftTaken::too_short);
  EXPECT_EQ(fit->rate, 1.0);
  EXPECT_NEAR(fit->start_utc_ms, sum / 5, 1e-3);
  EXPECT_EQ(fit->jumps, 0U);
  EXPECT_EQ(untrusted_fit(*fit, GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, RealSubtitleFiles,
                         ::testing::Values("neo2_clip.SRT", "mini5pro_clip.SRT"));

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
