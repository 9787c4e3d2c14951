// Where a log's records are placed in time by the options given: a comma
// log whose Time column gives a step at its own times unless --period or
// --timing is given, every other log at equal steps; a period far from the
// log's own step warned of.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "export/log/log_plan.h"

namespace davrinex::exporter {
namespace {

using ::testing::HasSubstr;

// Checks how the options, the separator and the stamps together decide where records stand in
// time. Each table row describes its command line as a Given, which options_of turns into an
// Options with the matching "given" flags set. The row then goes through timeline_of, which
// returns the timeline and appends its remarks to a notes vector, or throws when the times asked
// for cannot be had. The first test compares timeline and notes with the row, the second the text
// of the exception. The stamps count milliseconds from midnight, so ten hours are 10 x 3600 x 1000
// = 36,000,000.
constexpr std::int32_t kTen = 36'000'000;  // 10:00:00.000

// Four records at 10:00:00, :01, :02 and :02.5: steps of 1000 ms (median)
// and one of 500 ms.
TimeStamps radio_stamps() {
  // The uneven last step tells the median from the mean: the steps 1000, 1000 and 500 have the
  // median 1000, but their mean is about 833.
  return {kTen, kTen + 1000, kTen + 2000, kTen + 2500};
}

// Both defaults mean "not given", so a row writes {} for a bare command line and {"100", {}} for a
// period alone.
struct Given {
  const char* period = nullptr;  // "auto" or milliseconds; none when not given
  std::optional<Timing> timing;
};

Options options_of(const Given& given) {
  Options options;
  if (given.period) {
    options.period_given = true;
    // The std::string makes this a comparison of text; two const char pointers would compare
    // addresses.
    if (std::string(given.period) == "auto") {
      options.period_auto = true;
    } else {
      options.period_ms = static_cast<std::uint32_t>(std::stoul(given.period));
    }
  }
  // The flag is set apart from the value because an explicit uniform differs from silence: on a
  // comma log with times the former gives 0, 100, 200, 300 and the latter 0, 1000, 2000, 2500.
  if (given.timing) {
    options.timing_given = true;
    options.timing = *given.timing;
  }
  return options;
}

TEST(TimelineChoice, FollowsTheSeparatorTheTimeColumnAndTheOptionsGiven) {
  // Round brackets make four stamps without a time, one for each record; braces would make a
  // single stamp of 4 ms.
  const TimeStamps none(4);
  const std::string used = "records at the times of the Time column (4 of 4 stamps used)";
  // Ends before the advice, which depends on the timing: without --timing log the warning
  // recommends it, with it the warning says that the period covers only the last record.
  const std::string far = "--period 100 ms: the Time column steps by 1000 ms (median); ";
  struct Case {
    const char* what;
    char separator;
    bool time_column;
    TimeStamps stamps;
    Given given;
    std::vector<std::int64_t> record_ms;
    std::uint32_t period_ms;
    // Compared whole and in order, so a surplus note fails the row too, and a warning must come
    // before the choice it accompanies.
    std::vector<Note> notes;
  };
  // The rows around the warning's limit: 950 is 50 ms off the median of 1000, a twentieth, and
  // stays silent; 1200 is 200 ms off, a fifth, and warns.
  const Case cases[] = {
      {"a comma log with times, nothing given: at its own times",
       ',',
       true,
       radio_stamps(),
       {},
       {0, 1000, 2000, 2500},
       1000,
       {{Note::Kind::choice,
         used + ", the median step 1000 ms; --timing uniform places them at equal steps"}}},
      {"a semicolon log with times, nothing given: 100 ms apart as ever",
       ';',
       true,
       radio_stamps(),
       {},
       {0, 100, 200, 300},
       100,
       {}},
      {"a comma log without a Time column", ',', false, none, {}, {0, 100, 200, 300}, 100, {}},
      {"a comma log whose Time column holds no times",
       ',',
       true,
       none,
       {},
       {0, 100, 200, 300},
       100,
       {}},
      {"--period alone keeps equal steps, warned of when far from the log's",
       ',',
       true,
       radio_stamps(),
       {"100", {}},
       {0, 100, 200, 300},
       100,
       {{Note::Kind::warning, far + "--timing log places the records at their own times"}}},
      {"--period within a tenth of the log's step: no warning",
       ',',
       true,
       radio_stamps(),
       {"950", {}},
       {0, 950, 1900, 2850},
       950,
       {}},
      {"--period a fifth off",
       ',',
       true,
       radio_stamps(),
       {"1200", {}},
       {0, 1200, 2400, 3600},
       1200,
       {{Note::Kind::warning,
         "--period 1200 ms: the Time column steps by 1000 ms (median); --timing log places the "
         "records at their own times"}}},
      {"--period on a semicolon log with times is warned of too",
       ';',
       true,
       radio_stamps(),
       {"100", {}},
       {0, 100, 200, 300},
       100,
       {{Note::Kind::warning, far + "--timing log places the records at their own times"}}},
      {"--timing uniform",
       ',',
       true,
       radio_stamps(),
       {nullptr, Timing::uniform},
       {0, 100, 200, 300},
       100,
       {}},
      {"--timing log: the median times the last record",
       ',',
       true,
       radio_stamps(),
       {nullptr, Timing::log},
       {0, 1000, 2000, 2500},
       1000,
       {{Note::Kind::choice, used + ", the median step 1000 ms"}}},
      {"--timing log --period 100: the period times the last record",
       ',',
       true,
       radio_stamps(),
       {"100", Timing::log},
       {0, 1000, 2000, 2500},
       100,
       {{Note::Kind::warning, far + "under --timing log it times only the last record"},
        {Note::Kind::choice, used}}},
      {"--period auto: equal steps of the median",
       ',',
       true,
       radio_stamps(),
       {"auto", {}},
       {0, 1000, 2000, 3000},
       1000,
       {{Note::Kind::choice,
         "period 1000 ms, the median step of the Time column (4 of 4 stamps used)"}}},
      {"--timing log on a semicolon log",
       ';',
       true,
       radio_stamps(),
       {nullptr, Timing::log},
       {0, 1000, 2000, 2500},
       1000,
       {{Note::Kind::choice, used + ", the median step 1000 ms"}}},
  };
  for (const Case& c : cases) {
    std::vector<Note> notes;
    const Timeline timeline =
        timeline_of(options_of(c.given), {c.separator, c.time_column, c.stamps, 4}, notes);
    std::vector<std::int64_t> record_ms;
    for (std::size_t r = 0; r < timeline.records(); ++r) {
      record_ms.push_back(timeline.record_ms(r));
    }
    EXPECT_EQ(record_ms, c.record_ms) << c.what;
    EXPECT_EQ(timeline.period_ms(), c.period_ms) << c.what;
    // The last record lasts one period: 2500 + 1000 = 3500 ms at the log's own times, but 2500 +
    // 100 = 2600 ms when --period 100 joins --timing log.
    EXPECT_EQ(timeline.end_ms(), c.record_ms.back() + c.period_ms) << c.what;
    EXPECT_EQ(notes, c.notes) << c.what;
  }
}

// Covers three ways to have no usable step: no Time column, steps of 0 ms, and steps of -100 ms.
// Each row asks for the log's times explicitly, by --timing log or --period auto.
TEST(TimelineChoice, TimesAskedForByHandNeedAStep) {
  const struct {
    Given given;
    bool time_column;
    TimeStamps stamps;
    const char* message;
  } cases[] = {
      {{nullptr, Timing::log}, false, TimeStamps(3), "--timing log: the header has no Time column"},
      {{"auto", {}},
       true,
       {kTen, kTen, kTen},
       "--period auto: the stamps of the Time column never move on"},
      {{nullptr, Timing::log},
       true,
       {kTen + 200, kTen + 100, kTen},
       "--timing log: the stamps of the Time column go backwards"},
  };
  for (const auto& c : cases) {
    std::vector<Note> notes;
    try {
      timeline_of(options_of(c.given), {',', c.time_column, c.stamps, 3}, notes);
      // Reached only when nothing was thrown; it records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
}

}  // namespace
}  // namespace davrinex::exporter
