// The clocks lined up without files: the log's zone and dates, flights,
// the video's creation times, pairing and the trust rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "export/sync/clock/flights.h"
#include "export/sync/clock/log_clock.h"
#include "export/sync/clock/sync_plan.h"
#include "export/sync/clock/video_clock.h"
#include "stick_log/line_store.h"

namespace davrinex::exporter {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The result counts days from 1970-01-01. The optional is dereferenced unchecked, so pass only a
// date that parse_date accepts; texts meant to be refused go to parse_date itself.
std::int32_t day(const char* text) {
  return *parse_date(text);
}
// Milliseconds since 1970 in UTC, by the same parser the video tests check. As with day(), the
// text must be one it can read, because an empty optional is dereferenced here.
UtcMs utc(const char* text) {
  return *parse_creation_time(text);
}

// A zone is held in one of two ways: a fixed offset in minutes with an empty name, or a name with
// no offset, because a named zone's offset depends on the date it is applied to.
TEST(LogZone, ReadsOffsetsAndNames) {
  struct Case {
    const char* text;
    std::optional<LogZone> zone;
  };
  // The sign covers the minutes as well as the hours: "-09:30" is -(9 * 60 + 30) = -570 and
  // "+05:45" is 345. An empty expectation means the text is refused: an unknown name, hours or
  // minutes out of range, a one-digit minute, or an offset without its sign.
  const Case cases[] = {
      {"+02:00", LogZone{120, {}}},
      {"+0200", LogZone{120, {}}},
      {"-3", LogZone{-180, {}}},
      {"+05:45", LogZone{345, {}}},
      {"-09:30", LogZone{-570, {}}},
      {"Z", LogZone{0, {}}},
      {"UTC", LogZone{0, {}}},
      {"Europe/Berlin", LogZone{std::nullopt, "Europe/Berlin"}},
      {"America/New_York", LogZone{std::nullopt, "America/New_York"}},
      {"Mars/Olympus", std::nullopt},
      {"+25:00", std::nullopt},
      {"+2:3", std::nullopt},
      {"+02:60", std::nullopt},
      {"02:00", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_log_zone(c.text), c.zone) << c.text;
  }
  // No zone named: the machine's, a zone of the database.
  const std::optional<LogZone> machine = parse_log_zone("");
  // An assertion rather than an expectation, because the next line dereferences the optional. Only
  // the presence of a name is checked, as the name itself differs from machine to machine.
  ASSERT_TRUE(machine.has_value());
  EXPECT_FALSE(machine->name.empty());
  EXPECT_EQ(zone_text(LogZone{-570, {}}), "-09:30");
  EXPECT_EQ(zone_text(LogZone{120, {}}), "+02:00");
}

// Each case goes through parse_log_zone, local_to_utc and utc_text, so a failure may come from any
// of the three. Expectations are texts, which makes a wrong hour readable in the failure message.
TEST(LogZone, TurnsLocalTimeIntoUtcWithEachDatesRule) {
  struct Case {
    const char* zone;
    const char* date;
    std::int64_t ms;  // after local midnight
    const char* utc;
  };
  constexpr std::int64_t h = 3'600'000;
  // The offset is taken away from local time: 10:15:03.200 at +02:00 is 08:15:03.200Z, and
  // midnight at -05:30 is 05:30Z. The two New York rows read the same local 03:30 on either side
  // of a change: 07:30Z on 8 March at -4, but 08:30Z the day before at -5.
  const Case cases[] = {
      {"+02:00", "2026-05-01", 10 * h + 15 * 60'000 + 3'200, "2026-05-01T08:15:03.200Z"},
      {"-05:30", "2026-01-01", 0, "2026-01-01T05:30:00.000Z"},
      {"UTC", "2026-01-01", 0, "2026-01-01T00:00:00.000Z"},
      {"Europe/Berlin", "2026-01-15", 12 * h, "2026-01-15T11:00:00.000Z"},  // CET, +1
      {"Europe/Berlin", "2026-07-15", 12 * h, "2026-07-15T10:00:00.000Z"},  // CEST, +2
      // Clocks forward at 02:00 on 29 March: 01:59 is +1, 03:00 is +2; the
      // hour between does not exist and is taken at the change.
      {"Europe/Berlin", "2026-03-29", 2 * h - 60'000, "2026-03-29T00:59:00.000Z"},
      {"Europe/Berlin", "2026-03-29", 3 * h, "2026-03-29T01:00:00.000Z"},
      {"Europe/Berlin", "2026-03-29", 2 * h + 30 * 60'000, "2026-03-29T01:00:00.000Z"},
      // Back at 03:00 on 25 October: 02:30 comes twice, the first at +2.
      {"Europe/Berlin", "2026-10-25", 2 * h + 30 * 60'000, "2026-10-25T00:30:00.000Z"},
      {"Europe/Berlin", "2026-10-25", 4 * h, "2026-10-25T03:00:00.000Z"},
      {"America/New_York", "2026-03-08", 3 * h + 30 * 60'000, "2026-03-08T07:30:00.000Z"},
      {"America/New_York", "2026-03-07", 3 * h + 30 * 60'000, "2026-03-07T08:30:00.000Z"},
      {"Asia/Kolkata", "2026-07-01", 5 * h + 30 * 60'000, "2026-07-01T00:00:00.000Z"},  // no DST
      {"Australia/Sydney", "2026-01-10", 11 * h, "2026-01-10T00:00:00.000Z"},  // summer, +11
  };
  for (const Case& c : cases) {
    const LogZone zone = *parse_log_zone(c.zone);
    EXPECT_EQ(utc_text(local_to_utc(zone, day(c.date), c.ms)), c.utc) << c.zone << " " << c.date;
  }
}

TEST(LogClock, ReadsDatesAndFileNameAnchors) {
  // Days are counted from 1970-01-01 as day 0. The next line checks a month's end: 2026 is no leap
  // year, so 28 February is the day just before 1 March.
  EXPECT_EQ(parse_date("1970-01-02"), 1);
  EXPECT_EQ(parse_date("2026-02-28"), day("2026-03-01") - 1);
  // The whole text must be a four-digit year and two-digit month and day. One-digit months and
  // even a trailing space are refused, unlike in the search for dates within a subtitle's text,
  // which takes "2024-5-1".
  for (const char* bad : {"2026-02-30", "2026-13-01", "26-05-01", "2026-5-1", "2026-05-01 ", ""}) {
    EXPECT_EQ(parse_date(bad), std::nullopt) << bad;
  }
  struct Case {
    const char* name;
    std::optional<NameAnchor> anchor;
  };
  // The anchor is a day and the milliseconds after its midnight: 101503 is 10 * 3600 + 15 * 60 + 3
  // = 36,903 s, and 235959 is 86,399 s, the last whole second of a day. The extension may be in
  // capitals and the model may contain a space, but a model must come before the date.
  const Case cases[] = {
      {"TX16S-2026-05-01-101503.csv",
       NameAnchor{day("2026-05-01"), (10 * 3600 + 15 * 60 + 3) * 1000}},
      {"Heli 450-2025-12-31-235959.CSV", NameAnchor{day("2025-12-31"), 86'399'000}},
      {"2026-05-01-101503.csv", std::nullopt},  // no model
      {"flight.csv", std::nullopt},
      {"X-2026-13-01-101503.csv", std::nullopt},
      {"X-2026-05-01-251503.csv", std::nullopt},
      {"X-2026-05-01_101503.csv", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_anchor(c.name), c.anchor) << c.name;
  }

  const auto store = std::make_unique<LineStore>();
  (*store)[0] = "Date,Time,Rud";
  (*store)[1] = "2026-05-01,10:00:00.000,1500";
  (*store)[2] = "bad,10:00:00.100,1500";
  EXPECT_EQ(read_dates(*store, 3), (std::vector<std::optional<std::int32_t>>{
                                       day("2026-05-01"), std::nullopt, std::nullopt}));
  (*store)[0] = "Time,Rud";
  // Without a Date column the result still has its full size, two empty optionals, so it can be
  // indexed by record just the same.
  EXPECT_EQ(read_dates(*store, 2), (std::vector<std::optional<std::int32_t>>(2)));
}

// A log of (date, time) records, "" for a field left empty.
LogClockInput log_of(std::vector<std::pair<const char*, const char*>> records) {
  LogClockInput log;
  // Both vectors grow by one for each record, so index k means the same record in each. An empty
  // field becomes an empty optional, and the anchor stays unset unless a test fills it in.
  for (const auto& [date, time] : records) {
    log.dates.push_back(parse_date(date));
    log.times.push_back(parse_time_of_day(time));
  }
  return log;
}

// A flight is a half-open range of records with the UTC moments of its first and last timed
// records: {0, 2} and {2, 4} are two neighbours sharing no record. A flight of a single record
// starts and ends at the same moment.
TEST(Flights, SplitAtGapsButNotAtMidnight) {
  const LogZone utc_zone{0, {}};
  const LogZone berlin = *parse_log_zone("Europe/Berlin");
  struct Case {
    const char* what;
    LogClockInput log;
    LogZone zone;
    std::vector<Flight> flights;
  };
  // Gaps are judged by real time passed, neither by the date nor by the time of day alone. A date
  // written a record late would put 00:00:00 almost a day back, and one written early 23:59:59.500
  // a day ahead, yet both stay one flight. The same half second across a true day's change splits.
  // On 29 March in Berlin 01:59:59.900 to 03:00:00 looks like an hour but is 0.1 s, as both are
  // read through the zone.
  const Case cases[] = {
      {"one flight",
       log_of({{"2026-05-01", "10:00:00.000"},
               {"2026-05-01", "10:00:00.100"},
               {"2026-05-01", "10:00:00.200"}}),
       utc_zone,
       {{0, 3, utc("2026-05-01T10:00:00Z"), utc("2026-05-01T10:00:00.200Z")}}},
      {"a gap of 10 s is no new flight, one of 10.1 s is",
       log_of({{"2026-05-01", "10:00:00.000"},
               {"2026-05-01", "10:00:10.000"},
               {"2026-05-01", "10:00:20.100"},
               {"2026-05-01", "10:00:20.200"}}),
       utc_zone,
       {{0, 2, utc("2026-05-01T10:00:00Z"), utc("2026-05-01T10:00:10Z")},
        {2, 4, utc("2026-05-01T10:00:20.100Z"), utc("2026-05-01T10:00:20.200Z")}}},
      {"the date changes at midnight with the time going on: one flight",
       log_of({{"2026-05-01", "23:59:59.500"},
               {"2026-05-02", "00:00:00.000"},
               {"2026-05-02", "00:00:00.500"}}),
       utc_zone,
       {{0, 3, utc("2026-05-01T23:59:59.500Z"), utc("2026-05-02T00:00:00.500Z")}}},
      {"midnight in the radio's zone, not UTC's: one flight",
       log_of({{"2026-05-01", "23:59:59.500"}, {"2026-05-02", "00:00:00.000"}}),
       berlin,
       {{0, 2, utc("2026-05-01T21:59:59.500Z"), utc("2026-05-01T22:00:00Z")}}},
      {"the date written a record late: one flight",
       log_of({{"2026-05-01", "23:59:59.500"},
               {"2026-05-01", "00:00:00.000"},
               {"2026-05-02", "00:00:00.500"}}),
       utc_zone,
       {{0, 3, utc("2026-05-01T23:59:59.500Z"), utc("2026-05-02T00:00:00.500Z")}}},
      {"the date written a record early: one flight",
       log_of({{"2026-05-01", "23:59:59.000"},
               {"2026-05-02", "23:59:59.500"},
               {"2026-05-02", "00:00:00.000"}}),
       utc_zone,
       {{0, 3, utc("2026-05-01T23:59:59Z"), utc("2026-05-02T00:00:00Z")}}},
      {"a gap over midnight is a new flight",
       log_of({{"2026-05-01", "23:59:55.000"}, {"2026-05-02", "00:00:05.100"}}),
       utc_zone,
       {{0, 1, utc("2026-05-01T23:59:55Z"), utc("2026-05-01T23:59:55Z")},
        {1, 2, utc("2026-05-02T00:00:05.100Z"), utc("2026-05-02T00:00:05.100Z")}}},
      {"a day later at the same time is a new flight",
       log_of({{"2026-05-01", "10:00:00.000"}, {"2026-05-02", "10:00:00.500"}}),
       utc_zone,
       {{0, 1, utc("2026-05-01T10:00:00Z"), utc("2026-05-01T10:00:00Z")},
        {1, 2, utc("2026-05-02T10:00:00.500Z"), utc("2026-05-02T10:00:00.500Z")}}},
      {"the clock goes back: a flight of its own",
       log_of({{"2026-05-01", "10:00:00.000"}, {"2026-05-01", "09:00:00.000"}}),
       utc_zone,
       {{0, 1, utc("2026-05-01T10:00:00Z"), utc("2026-05-01T10:00:00Z")},
        {1, 2, utc("2026-05-01T09:00:00Z"), utc("2026-05-01T09:00:00Z")}}},
      {"records without a time belong to the flight around them",
       log_of({{"2026-05-01", "10:00:00.000"},
               {"2026-05-01", ""},
               {"", "10:00:00.200"},
               {"2026-05-01", "10:00:00.300"}}),
       utc_zone,
       {{0, 4, utc("2026-05-01T10:00:00Z"), utc("2026-05-01T10:00:00.300Z")}}},
      {"across the change to daylight saving time: one flight",
       log_of({{"2026-03-29", "01:59:59.900"}, {"2026-03-29", "03:00:00.000"}}),
       berlin,
       {{0, 2, utc("2026-03-29T00:59:59.900Z"), utc("2026-03-29T01:00:00Z")}}},
  };
  for (const Case& c : cases) {
    const FlightsOrNot split = split_flights(c.log, c.zone, kFlightGapMs);
    // The reason for having no flights must be empty as well: an empty list alone would not tell a
    // log that could not be dated from one wrongly split.
    EXPECT_FALSE(split.none.has_value()) << c.what;
    EXPECT_EQ(split.flights, c.flights) << c.what;
  }
}

TEST(Flights, WithoutDatesCountOnFromTheFileNamesAnchor) {
  // The times fall from 23:59:59.500 to 00:00:00.500 with no date to explain it, so the day must
  // be carried over from the anchor when the time of day wraps.
  LogClockInput log = log_of(
      {{"", "23:59:59.000"}, {"", "23:59:59.500"}, {"", "00:00:00.500"}, {"", "00:05:00.000"}});
  log.anchor = name_anchor("TX16S-2026-05-01-235958.csv");  // the name's second, not the Time's
  const FlightsOrNot split = split_flights(log, *parse_log_zone("+02:00"), kFlightGapMs);
  // The anchor stands for the first record, and later ones keep their distance from it. The third
  // is 1.5 s after the first: 23:59:58 + 1.5 s = 23:59:59.500 local, 21:59:59.500Z at +02:00. The
  // fourth is 301 s after the first, so 00:04:59 local on the next day, or 22:04:59Z; 299.5 s
  // after the third, it begins a new flight.
  const std::vector<Flight> expected = {
      {0, 3, utc("2026-05-01T21:59:58Z"), utc("2026-05-01T21:59:59.500Z")},
      {3, 4, utc("2026-05-01T22:04:59Z"), utc("2026-05-01T22:04:59Z")}};
  EXPECT_EQ(split.flights, expected);
  // The first flight keeps the bare file name and later ones get their number counted from 1, so
  // index 1 is "#2".
  EXPECT_EQ(flight_name("flight.csv", 0), "flight.csv");
  EXPECT_EQ(flight_name("flight.csv", 1), "flight.csv#2");
}

TEST(Flights, NoneWithoutAClock) {
  LogClockInput undated = log_of({{"", "10:00:00.000"}});
  // Neither a date in the records nor an anchor from the name: a time of day alone cannot be
  // placed on any day. The reason is read straight from the optional, so split_flights must have
  // set it.
  EXPECT_THAT(split_flights(undated, LogZone{0, {}}, kFlightGapMs).none->reason,
              HasSubstr("no Date column, and no date and time in its name"));
  LogClockInput untimed = log_of({{"2026-05-01", ""}});
  EXPECT_THAT(split_flights(untimed, LogZone{0, {}}, kFlightGapMs).none->reason,
              HasSubstr("no Time column"));
}

TEST(VideoClock, ReadsCreationTimes) {
  struct Case {
    const char* text;
    std::optional<UtcMs> moment;
  };
  const UtcMs at = 1'777'623'300'000;  // 2026-05-01T08:15:00Z
  // A text without a zone is read as UTC, and an offset may be written with or without its colon.
  // The offset is taken away: 10:15 at +0200 and 03:15 at -0500 are both 08:15Z. Anything after a
  // complete time makes the whole text unreadable.
  const Case cases[] = {
      {"2026-05-01T08:15:00.000000Z", at}, {"2026-05-01T08:15:00Z", at},
      {"2026-05-01 08:15:00", at},         {"2026-05-01T10:15:00+0200", at},
      {"2026-05-01T10:15:00+02:00", at},   {"2026-05-01T03:15:00.250-0500", at + 250},
      {"yesterday", std::nullopt},         {"2026-05-01T08:15:00Z and more", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_creation_time(c.text), c.moment) << c.text;
  }
}

// clock_readings gathers the times the tags hold and choose_video_clock takes one by rank. The
// clocks passed over are not dropped silently: those that clearly disagree with the one taken each
// leave a warning.
TEST(VideoClock, TakesQuickTimesKeyThenTheMovieHeaderThenTheTracks) {
  struct Case {
    const char* what;
    VideoTags tags;
    std::optional<UtcMs> created;
    std::string source;
    std::size_t warnings;
  };
  const Tags qt = {{"com.apple.quicktime.creationdate", "2026-05-01T10:15:00+0200"}};
  const Tags movie = {{"creation_time", "2026-05-01T08:15:00.000000Z"}, {"major_brand", "isom"}};
  const Tags late_movie = {{"creation_time", "2026-05-01T09:15:00.000000Z"}};
  const Tags track = {{"creation_time", "2026-05-01T08:15:00.800000Z"}};
  const Tags late_track = {{"creation_time", "2026-05-01T08:16:00.000000Z"}};
  const Tags plain = {{"language", "und"}};
  // Both times sit in the container's own tags here, as a file can carry the key beside the
  // header's time. They are an hour apart, so which one was taken can be told from the result.
  const Tags merged = {qt[0], late_movie[0]};
  const UtcMs at = utc("2026-05-01T08:15:00Z");
  // The tags are the container's first, then one set per track. A track 0.8 s after the header
  // raises no warning, while one 60 s after it does. Tracks are numbered from 1 with untagged ones
  // counted, which is why the second track is named "track 2 header" though it is the only one
  // with a time.
  const Case cases[] = {
      {"all agree", {Tags{qt[0], movie[0]}, {track, track}}, at, "QuickTime creation date", 0},
      {"the key and the movie header disagree",
       {merged, {track}},
       at,
       "QuickTime creation date",
       1},
      {"the movie header over a track", {movie, {plain, late_track}}, at, "movie header", 1},
      {"a track alone", {plain, {plain, track}}, at + 800, "track 2 header", 0},
      {"none", {plain, {plain}}, std::nullopt, "", 0},
  };
  for (const Case& c : cases) {
    const VideoClock clock = choose_video_clock(clock_readings(c.tags));
    EXPECT_EQ(clock.created, c.created) << c.what;
    EXPECT_EQ(clock.source, c.source) << c.what;
    EXPECT_EQ(clock.warnings.size(), c.warnings) << c.what;
  }
  const VideoClock disagreeing = choose_video_clock(clock_readings({merged, {}}));
  ASSERT_EQ(disagreeing.warnings.size(), 1U);
  EXPECT_EQ(disagreeing.warnings[0],
            "the movie header says 2026-05-01T09:15:00.000Z, the QuickTime creation date "
            "2026-05-01T08:15:00.000Z: taking the QuickTime creation date");
}

// The log's index tells apart files, not flights, so two flights of one file share it. The record
// range is the same 0 to 10 for each flight, as these tests compare only the UTC spans.
NamedFlight flight(const char* name, std::size_t log, const char* from, const char* to) {
  return {name, log, {0, 10, utc(from), utc(to)}, "Date and Time, UTC"};
}

// Rate and timed_by keep their defaults; a test that needs a drifting video or another time source
// sets them on the result. Without a start the span's start stays unset, which stands for a video
// that holds no creation time.
VideoSpan video(const char* name, std::optional<const char*> start, std::int64_t ms) {
  VideoSpan v;
  v.name = name;
  if (start) {
    v.start = utc(*start);
  }
  v.duration_ms = ms;
  v.clock = "movie header";
  return v;
}

TEST(SyncPlan, PairsEachVideoWithTheFlightOverlappingItMost) {
  const std::vector<NamedFlight> flights = {
      flight("a.csv", 0, "2026-05-01T08:00:00Z", "2026-05-01T08:19:30Z"),
      flight("a.csv#2", 0, "2026-05-01T08:20:00Z", "2026-05-01T08:30:00Z"),
      flight("b.csv", 1, "2026-05-01T09:00:00Z", "2026-05-01T09:10:00Z"),
      flight("b.csv#2", 1, "2026-05-01T11:00:00Z", "2026-05-01T11:10:00Z"),
  };
  const std::vector<VideoSpan> videos = {
      // Mostly over a.csv#2, a little over a.csv.
      video("one.mp4", "2026-05-01T08:19:00Z", 10 * 60'000),
      video("two.mp4", "2026-05-01T09:01:00Z", 60'000),
      video("three.mp4", "2026-05-01T10:00:00Z", 60'000),  // between the flights
  };
  // The third argument is the present moment. A fixed one keeps the result from depending on the
  // day the test is run.
  const SyncPlan plan = plan_sync(videos, flights, utc("2026-12-20T00:00:00Z"));
  ASSERT_EQ(plan.rows.size(), 3U);
  // one.mp4 runs 08:19 to 08:29. It shares 30 s with a.csv, which ends at 08:19:30, and 9 minutes
  // with a.csv#2 from 08:20 on, so the second flight wins although the first comes earlier in the
  // list.
  EXPECT_EQ(plan.rows[0].flight, 1U);
  EXPECT_TRUE(plan.rows[0].paired()) << plan.rows[0].problem;
  EXPECT_EQ(plan.rows[0].overlap_ms, 9 * 60'000);
  // The offset is the video's start less the flight's start, so it is negative when the camera was
  // started first: 08:19 less 08:20 is -60 s, and 09:01 less 09:00 is +60 s.
  EXPECT_DOUBLE_EQ(plan.rows[0].map.offset_s, -60);
  EXPECT_EQ(plan.rows[1].flight, 2U);
  EXPECT_TRUE(plan.rows[1].paired());
  EXPECT_DOUBLE_EQ(plan.rows[1].map.offset_s, 60);
  EXPECT_FALSE(plan.rows[2].paired());
  EXPECT_EQ(plan.rows[2].overlap_ms, 0);
  // Flight 0 is listed although one.mp4 overlaps it by 30 s: a flight counts as having a video
  // only when a row is paired with it.
  EXPECT_EQ(plan.without_video, (std::vector<std::size_t>{0, 3}));

  const std::string table = sync_table(plan, videos, flights);
  // Columns are as wide as their longest name plus two spaces. "three.mp4" has nine characters, so
  // "video" is followed by six spaces; in the flights' column "a.csv#2" has seven, so "b.csv" is
  // followed by four.
  EXPECT_THAT(table, HasSubstr("video      video span (UTC)"));
  EXPECT_THAT(table, HasSubstr("two.mp4    2026-05-01T09:01:00.000Z to 2026-05-01T09:02:00.000Z  "
                               "b.csv    2026-05-01T09:00:00.000Z to 2026-05-01T09:10:00.000Z  "
                               "60.000 s"));
  EXPECT_THAT(table, HasSubstr("60.000 s"));
  EXPECT_THAT(table, HasSubstr("-60.000 s"));
  EXPECT_THAT(table, HasSubstr("video without a flight: three.mp4\n"));
  EXPECT_THAT(table, HasSubstr("flight without a video: a.csv (2026-05-01T08:00:00.000Z to "
                               "2026-05-01T08:19:30.000Z)\n"));
  EXPECT_THAT(table, HasSubstr("flight without a video: b.csv#2"));
}

TEST(SyncPlan, TheTableEscapesNewlinesAndTabsInNames) {
  // A name holding a newline or a tab would start a row or a column of its
  // own; each row must stay one line with its columns lined up.
  const std::vector<NamedFlight> flights = {
      flight("a\nb.csv", 0, "2026-05-01T08:00:00Z", "2026-05-01T08:10:00Z"),
      flight("c\td.csv", 1, "2026-05-01T11:00:00Z", "2026-05-01T11:10:00Z"),
  };
  const std::vector<VideoSpan> videos = {
      video("one\n.mp4", "2026-05-01T08:01:00Z", 60'000),
      video("two\t.mp4", "2026-05-01T10:00:00Z", 60'000),  // between the flights
  };
  const SyncPlan plan = plan_sync(videos, flights, utc("2026-12-20T00:00:00Z"));
  ASSERT_EQ(plan.rows.size(), 2U);
  ASSERT_TRUE(plan.rows[0].paired()) << plan.rows[0].problem;
  ASSERT_FALSE(plan.rows[1].paired());

  const std::string table = sync_table(plan, videos, flights);
  EXPECT_EQ(table.find('\t'), std::string::npos) << table;
  // The doubled backslash is C++ spelling: the table holds a backslash and the letter n, two
  // visible characters. Padding has to count the escaped form, or the columns after it would
  // shift.
  EXPECT_THAT(table, HasSubstr("one\\n.mp4  2026-05-01T08:01:00.000Z to 2026-05-01T08:02:00.000Z  "
                               "a\\nb.csv  2026-05-01T08:00:00.000Z"));
  // The leading newline in these texts checks that each really begins a line, not just that it
  // occurs somewhere in the table.
  EXPECT_THAT(table, HasSubstr("\ntwo\\t.mp4  2026-05-01T10:00:00.000Z"));
  EXPECT_THAT(table, HasSubstr("\nvideo without a flight: two\\t.mp4\n"));
  EXPECT_THAT(table, HasSubstr("\nflight without a video: c\\td.csv (2026-05-01T11:00:00.000Z"));
  // The header, the two rows, their warnings and the two unpaired lines:
  // every line of the table begins as one of them.
  std::size_t start = 0;
  while (start < table.size()) {
    const std::size_t end = table.find('\n', start);
    // The last line must end in a newline too. This has to stop the test: with npos, end + 1 would
    // wrap to 0 and the loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    const std::string line = table.substr(start, end - start);
    EXPECT_TRUE(line.starts_with("video ") || line.starts_with("one\\n.mp4 ") ||
                line.starts_with("two\\t.mp4 ") || line.starts_with("  warning: ") ||
                line.starts_with("video without a flight: ") ||
                line.starts_with("flight without a video: "))
        << line;
    start = end + 1;
  }
}

TEST(SyncPlan, ADriftingVideosRateGoesIntoItsTimeMap) {
  // 200 s of video on a clock running 0.5 % fast span 201 s of it: the
  // flight covers that span only with the drift counted.
  const std::vector<NamedFlight> flights = {
      flight("a.csv", 0, "2026-05-01T08:00:00Z", "2026-05-01T08:03:20.500Z")};
  VideoSpan drifting = video("drone.mp4", "2026-05-01T08:00:02Z", 200'000);
  drifting.rate = 1.005;
  // The end is the start plus the duration times the rate: 200 s * 1.005 = 201 s after 08:00:02 is
  // 08:03:23. Without the rate it would be 08:03:22.
  EXPECT_EQ(utc_text(drifting.end()), "2026-05-01T08:03:23.000Z");
  const SyncPlan plan = plan_sync({drifting}, flights, utc("2026-12-20T00:00:00Z"));
  ASSERT_EQ(plan.rows.size(), 1U);
  EXPECT_TRUE(plan.rows[0].paired()) << plan.rows[0].problem;
  EXPECT_EQ(plan.rows[0].map, (TimeMap{2, 1.005}));
  // From the video's start at 08:00:02 to the flight's end at 08:03:20.500. The video runs on 2.5
  // s past the flight, but well over half of it overlaps, so the pair holds.
  EXPECT_EQ(plan.rows[0].overlap_ms, 198'500);
  // A steady one keeps rate 1.
  const SyncPlan steady = plan_sync({video("dvr.mp4", "2026-05-01T08:00:02Z", 200'000)}, flights,
                                    utc("2026-12-20T00:00:00Z"));
  EXPECT_EQ(steady.rows[0].map, (TimeMap{2, 1.0}));
}

TEST(SyncPlan, TrustsNoClockThatIsClearlyWrong) {
  const UtcMs now = utc("2026-12-20T00:00:00Z");
  struct Case {
    const char* what;
    VideoSpan video;
    NamedFlight flight;
    std::vector<std::string> told;
  };
  // The factory-date row must report the implausible clock, not merely the missing overlap. In the
  // row from the future, video and flight overlap completely, so only the comparison with `now`
  // can refuse them. In the last row 08:09:31 to 08:10:00 is 29 s of a 60 s video, one second
  // short of half.
  const Case cases[] = {
      {"no creation time",
       video("v.mp4", std::nullopt, 60'000),
       flight("f.csv", 0, "2026-05-01T08:00:00Z", "2026-05-01T08:10:00Z"),
       {"the video holds no creation time", "--offset"}},
      {"a radio still at its factory date",
       video("v.mp4", "2026-05-01T08:00:00Z", 60'000),
       flight("f.csv", 0, "2000-01-01T00:00:00Z", "2000-01-01T00:10:00Z"),
       {"the log's clock says 2000-01-01T00:00:00.000Z, before 2015",
        "the video runs 2026-05-01T08:00:00.000Z to 2026-05-01T08:01:00.000Z",
        "f.csv 2000-01-01T00:00:00.000Z to 2000-01-01T00:10:00.000Z", "--log-tz", "--offset"}},
      {"a log from the future",
       video("v.mp4", "2027-05-01T08:00:00Z", 60'000),
       flight("f.csv", 0, "2027-05-01T08:00:00Z", "2027-05-01T08:10:00Z"),
       {"after today", "--offset"}},
      {"less than half the video overlapping (a zone off by hours)",
       video("v.mp4", "2026-05-01T08:09:31Z", 60'000),
       flight("f.csv", 0, "2026-05-01T08:00:00Z", "2026-05-01T08:10:00Z"),
       {"the video runs 2026-05-01T08:09:31.000Z to 2026-05-01T08:10:31.000Z, f.csv "
        "2026-05-01T08:00:00.000Z to 2026-05-01T08:10:00.000Z: they overlap by 29.000 s, "
        "less than half the video; check the clocks, or give the log's zone with --log-tz or "
        "the offset with --offset"}},
  };
  for (const Case& c : cases) {
    const SyncPlan plan = plan_sync({c.video}, {c.flight}, now);
    ASSERT_EQ(plan.rows.size(), 1U);
    EXPECT_FALSE(plan.rows[0].paired()) << c.what;
    for (const std::string& text : c.told) {
      EXPECT_THAT(plan.rows[0].problem, HasSubstr(text)) << c.what;
    }
    // A flight whose only candidate video was refused is listed as being without one, so it still
    // shows up in the table.
    EXPECT_EQ(plan.without_video, (std::vector<std::size_t>{0})) << c.what;
  }
  // Half the video is enough.
  const SyncPlan half =
      plan_sync({video("v.mp4", "2026-05-01T08:09:30Z", 60'000)},
                {flight("f.csv", 0, "2026-05-01T08:00:00Z", "2026-05-01T08:10:00Z")}, now);
  EXPECT_TRUE(half.rows[0].paired()) << half.rows[0].problem;
}

// The hours are those to add to the video's time: negative for a stamp that is late. They only
// shape the advice in the message; the row stays unpaired, so a guessed shift is never applied.
TEST(SyncPlan, TellsAVideoWholeHoursOffTheFlightAsAClockInAnotherZone) {
  const UtcMs now = utc("2026-12-20T00:00:00Z");
  const NamedFlight f = flight("f.csv", 0, "2026-05-01T08:00:00Z", "2026-05-01T08:10:00Z");
  struct Case {
    const char* what;
    VideoSpan video;
    std::optional<int> hours;
    std::vector<std::string> told;
  };
  // How the video was timed decides the advice. Subtitles, or a creation time already read as
  // local, cannot be helped by --video-clock local, so for these two the message points to the
  // radio's and the camera's zones instead.
  VideoSpan dronish = video("DJI_0001.MP4", "2026-05-01T06:00:05Z", 60'000);
  dronish.timed_by = VideoTimedBy::subtitles;
  VideoSpan local = video("v.mp4", "2026-05-01T10:00:05Z", 60'000);
  local.timed_by = VideoTimedBy::local_creation_time;
  // The moved video has to overlap the flight enough, not lie wholly inside it: 02:59:58 plus 5 h
  // is 07:59:58, which still leaves 58 s of 60 s. At 90 minutes off, 1 h earlier gives 08:30 and 2
  // h earlier 07:30, both outside 08:00 to 08:10. A day off is 24 whole hours and would fit
  // exactly, yet it is not taken for a difference of zones.
  const Case cases[] = {
      // A camera at +02:00 stamping its local time as UTC: two hours late.
      {"two hours late, by the creation time",
       video("v.mp4", "2026-05-01T10:00:03Z", 60'000),
       -2,
       {"they overlap by 0.000 s, less than half the video; 2 hours earlier, the video would lie "
        "within a flight: the camera may stamp its local time as UTC, as many action cameras "
        "and drones do (try --video-clock local, which reads it in the --log-tz zone), or the "
        "log's zone is not the one --log-tz gives"}},
      // Moved by whole hours it starts 2 s before the flight: still enough.
      {"five hours early, 2 s off",
       video("v.mp4", "2026-05-01T02:59:58Z", 60'000),
       5,
       {"5 hours later, the video would lie within a flight", "--video-clock local"}},
      {"one hour late", video("v.mp4", "2026-05-01T09:09:00Z", 60'000), -1, {"1 hour earlier"}},
      {"subtitles two hours early",
       dronish,
       2,
       {"2 hours later, the video would lie within a flight: the camera's clock may be set to "
        "another zone than the radio's: give the log's zone with --log-tz, or the offset with "
        "--offset"}},
      {"read in local time already", local, -2, {"another zone than the radio's"}},
      // Hours and a half off, or not near at all: the plain advice.
      {"90 minutes off",
       video("v.mp4", "2026-05-01T09:30:00Z", 60'000),
       std::nullopt,
       {"less than half the video; check the clocks, or give the log's zone with --log-tz or "
        "the offset with --offset"}},
      {"a day off",
       video("v.mp4", "2026-05-02T08:00:00Z", 60'000),
       std::nullopt,
       {"check the clocks"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(whole_hours_off(c.video, {f}), c.hours) << c.what;
    const SyncPlan plan = plan_sync({c.video}, {f}, now);
    ASSERT_FALSE(plan.rows[0].paired()) << c.what;
    for (const std::string& text : c.told) {
      EXPECT_THAT(plan.rows[0].problem, HasSubstr(text)) << c.what;
    }
    // With no whole-hour shift found, the message must not suggest reading the stamp as local
    // time, since that would not bring the two together.
    if (!c.hours) {
      EXPECT_THAT(plan.rows[0].problem, Not(HasSubstr("--video-clock"))) << c.what;
    }
  }
  // The fewest hours among several flights.
  const NamedFlight later = flight("g.csv", 1, "2026-05-01T11:00:00Z", "2026-05-01T11:10:00Z");
  // The video at 10:00:03 fits f two hours earlier and g one hour later. The smaller shift is
  // reported, whatever its sign and the flights' order.
  EXPECT_EQ(whole_hours_off(video("v.mp4", "2026-05-01T10:00:03Z", 60'000), {f, later}), 1);
  EXPECT_EQ(whole_hours_off(video("v.mp4", std::nullopt, 60'000), {f}), std::nullopt);
}

// The stamp's date and time of day are kept as they read and taken as local time in the log's
// zone. The result is therefore earlier than the stamp for zones east of UTC and later for those
// to the west.
TEST(VideoClock, ReadsALocalTimeStampedAsUtcInTheLogsZone) {
  struct Case {
    const char* stamped;  // as the camera wrote it, "UTC"
    const char* zone;
    const char* utc;
  };
  // The day may change either way: 01:00 at +05:30 falls on the evening before, 23:30 in New York
  // on the next morning. The last stamp is before 1970 and so a negative count, -3,600,000 ms,
  // which lies in day -1 at 23:00; splitting it into day and time must round down, not towards
  // zero.
  const Case cases[] = {
      {"2026-05-01T10:15:00Z", "Europe/Berlin", "2026-05-01T08:15:00Z"},  // summer time
      {"2026-01-15T10:15:00.250Z", "Europe/Berlin", "2026-01-15T09:15:00.250Z"},
      {"2026-05-01T01:00:00Z", "+05:30", "2026-04-30T19:30:00Z"},
      {"2026-05-01T23:30:00Z", "America/New_York", "2026-05-02T03:30:00Z"},
      {"2026-05-01T10:15:00Z", "UTC", "2026-05-01T10:15:00Z"},
      {"1969-12-31T23:00:00Z", "+01:00", "1969-12-31T22:00:00Z"},
  };
  for (const Case& c : cases) {
    // Both sides pass through utc_text, so a failure prints two dates instead of two long counts
    // of milliseconds.
    EXPECT_EQ(utc_text(local_stamp_in_utc(utc(c.stamped), *parse_log_zone(c.zone))),
              utc_text(utc(c.utc)))
        << c.stamped << " " << c.zone;
  }
}

}  // namespace
}  // namespace davrinex::exporter
