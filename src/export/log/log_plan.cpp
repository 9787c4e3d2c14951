#include "export/log/log_plan.h"

#include <algorithm>
#include <new>

#include "export/log/mapping_checks.h"
#include "export/log/sampling.h"
#include "platform/input_file.h"
#include "stick_log/header.h"
#include "stick_log/load_log.h"
#include "stick_log/log_store.h"
#include "stick_log/record_times.h"

namespace davrinex::exporter {
namespace {

// A log that cannot be rendered, before it becomes a SkippedLog.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LoadedLog {
  HeaderColumns header;
  std::size_t records = 0;
};

// Reads the log as the window's Open command does; a file of fewer than
// two lines holds no record.
LoadedLog load(const std::string& path, LineStore& store) {
  const std::int32_t line_count = Load_log(*platform::open_for_reading(path), store);
  const std::optional<PlaybackCounters> counters = counters_after_load(line_count);
  if (!counters) {
    throw InputError("No records: the file holds a header at most");
  }
  return {Split_header(store[0]), static_cast<std::size_t>(counters->last_frame) + 1};
}

// What the stamps of neighbouring records do where both have one: none when
// no two neighbours have stamps, else whether any step goes back (a step
// over midnight goes forward, as the timing takes it).
enum class Steps { none, back, still };
Steps neighbour_steps(const TimeStamps& stamps) {
  Steps found = Steps::none;
  for (std::size_t r = 1; r < stamps.size(); ++r) {
    if (!stamps[r - 1] || !stamps[r]) {
      continue;
    }
    std::int64_t step = std::int64_t{*stamps[r]} - *stamps[r - 1];
    if (step > kDayMs / 2) {
      step -= kDayMs;
    } else if (step < -kDayMs / 2) {
      step += kDayMs;
    }
    if (step < 0) {
      return Steps::back;
    }
    found = Steps::still;
  }
  return found;
}

// Seconds with one decimal, with the read-out's decimal symbol.
std::string shown_time(std::int64_t ms, char decimal_separator) {
  return std::to_string(ms / 1000) + decimal_separator + std::to_string(ms % 1000 / 100) + " s";
}

// Whether a period the user gave is more than a tenth off the step the
// log's own times take.
bool far_from(std::uint32_t period_ms, std::int32_t median_ms) {
  const std::int64_t off = std::int64_t{period_ms} - median_ms;
  return 10 * (off < 0 ? -off : off) > std::int64_t{median_ms};
}

// The period --timing log or --period auto ask for when the Time column
// gives none, refused with what it lacks.
[[noreturn]] void refuse_timing(const Options& options, bool time_column,
                                const TimeStamps& stamps) {
  // No guess: the user names the period or the timing instead.
  const std::string asked = options.period_auto ? "--period auto" : "--timing log";
  const std::string instead = options.period_auto ? "give --period in milliseconds instead"
                                                  : "render it with --timing uniform";
  if (!time_column) {
    throw InputError(asked + ": the header has no Time column; " + instead);
  }
  // Stamps there are, but they give no step forward.
  switch (neighbour_steps(stamps)) {
    case Steps::back:
      throw InputError(asked + ": the stamps of the Time column go backwards; " + instead);
    case Steps::still:
      throw InputError(asked + ": the stamps of the Time column never move on; " + instead);
    case Steps::none:
      break;
  }
  throw InputError(asked +
                   ": the Time column holds no two neighbouring records with times of day "
                   "(hh:mm:ss.mmm); " +
                   instead);
}

}  // namespace

Timeline timeline_of(const Options& options, const TimedRecords& log, std::vector<Note>& notes) {
  const std::optional<std::int32_t> median = median_period(log.stamps);
  const bool number_given = options.period_given && !options.period_auto;
  if (number_given && median && far_from(options.period_ms, *median)) {
    const std::string remedy = options.timing == Timing::log
                                   ? "under --timing log it times only the last record"
                                   : "--timing log places the records at their own times";
    notes.push_back({Note::Kind::warning, "--period " + std::to_string(options.period_ms) +
                                              " ms: the Time column steps by " +
                                              std::to_string(*median) + " ms (median); " + remedy});
  }
  const std::string used = median ? std::to_string(trusted_count(log.stamps)) + " of " +
                                        std::to_string(log.records) + " stamps used"
                                  : std::string();
  if (!options.period_given && !options.timing_given) {
    // A radio logs every 0.1 to 1 s, and not quite evenly: its own times
    // are the only ones that keep the overlay with the flight. The
    // window's semicolon logs keep the window's steps.
    if (log.separator != ',' || !median) {
      return Timeline::uniform(log.records, options.period_ms);
    }
    const auto period = static_cast<std::uint32_t>(*median);
    notes.push_back({Note::Kind::choice, "records at the times of the Time column (" + used +
                                             "), the median step " + std::to_string(period) +
                                             " ms; --timing uniform places them at equal steps"});
    return Timeline::at_times(record_offsets(log.stamps, *median), period);
  }
  if (!options.period_auto && options.timing == Timing::uniform) {
    return Timeline::uniform(log.records, options.period_ms);
  }
  if (!median) {
    refuse_timing(options, log.time_column, log.stamps);
  }
  // The median unless the user gave a number.
  const std::uint32_t period =
      number_given ? options.period_ms : static_cast<std::uint32_t>(*median);
  if (options.period_auto) {
    notes.push_back({Note::Kind::choice, "period " + std::to_string(period) +
                                             " ms, the median step of the Time column (" + used +
                                             ")"});
  }
  if (options.timing == Timing::uniform) {
    return Timeline::uniform(log.records, period);
  }
  if (!options.period_auto) {
    notes.push_back(
        {Note::Kind::choice,
         "records at the times of the Time column (" + used + ")" +
             (number_given ? "" : ", the median step " + std::to_string(period) + " ms")});
  }
  return Timeline::at_times(record_offsets(log.stamps, static_cast<std::int32_t>(period)), period);
}

namespace {

// Everything but the error: the notes of a plan that fails are told too.
void plan_into(LogPlan& plan, const std::string& input, const Options& options,
               std::span<const MappingStep> steps, LineStore& store) {
  const LoadedLog log = load(input, store);
  if (!looks_like_stick_log(store, log.records)) {
    throw InputError(
        "This does not look like a stick log: a log is lines of text, a header of column names "
        "and then records");
  }
  const auto tell_unreadable = [&plan](const MappingNotes& notes) {
    for (const std::string& message : notes.unreadable) {
      plan.notes.push_back({Note::Kind::setting, message});
    }
  };
  const ResolvedMapping resolved = [&] {
    try {
      return resolve_mapping(log.header, steps);
    } catch (const MappingError& error) {
      tell_unreadable(error.notes());
      throw;
    }
  }();
  tell_unreadable(resolved.notes);
  if (const std::optional<std::string> note = radio_default_note(log.header, resolved)) {
    plan.notes.push_back({Note::Kind::choice, *note});
  }
  const std::array<ValueScale, kChannelCount> scales =
      axis_scales(log.header, resolved.mapping, options.range);
  plan.mapping = describe_mapping(log.header, resolved.mapping, &scales);
  plan.notes.push_back(
      {Note::Kind::mapping, mapping_line(log.header, store[0], resolved.mapping, scales)});
  const auto facts = column_facts(store, log.records, resolved.mapping, log.header.separator);
  if (!looks_like_radio_log(log.header, time_field(store[0]).has_value(), facts)) {
    throw InputError(
        "This does not look like a stick log: no Time column, no "
        "stick (Ail, Ele, Rud, Thr) or channel (CH1(us)...) column and no numbers in the columns "
        "mapped");
  }
  for (std::string& warning : mapping_warnings(log.header, store[0], resolved, facts)) {
    plan.notes.push_back({Note::Kind::warning, std::move(warning)});
  }
  if (options.print_mapping) {
    return;
  }
  std::vector<StickPositions> records =
      decode_records(store, log.records, resolved.mapping, log.header.separator, scales);
  const TimedRecords timed{log.header.separator, time_field(store[0]).has_value(),
                           read_time_stamps(store, log.records), log.records};
  Timeline timeline = timeline_of(options, timed, plan.notes);
  const std::int64_t end = timeline.end_ms();
  const FrameClock clock{options.from_ms.value_or(0), std::min(options.to_ms.value_or(end), end),
                         options.fps};
  if (clock.frame_count() == 0) {
    throw InputError("Nothing to render: the log ends at " +
                     shown_time(end, options.decimal_separator));
  }
  plan.job.emplace(
      Job{LogTrack{std::move(records), std::move(timeline), options.interpolation}, clock});
}

}  // namespace

LogPlan plan_log(const std::string& input, const Options& options,
                 std::span<const MappingStep> steps, LineStore& store) {
  LogPlan plan;
  try {
    plan_into(plan, input, options, steps, store);
  } catch (const std::bad_alloc&) {
    throw SkippedLog("Out of memory", std::move(plan.notes));
  } catch (const std::exception& error) {
    throw SkippedLog(error.what(), std::move(plan.notes));
  }
  return plan;
}

}  // namespace davrinex::exporter
