/*
 * Pairs videos with flights by where their UTC spans overlap, and prints the result as a text
 * table. plan_sync takes the videos one at a time, picks a flight for each, works out the offset
 * between the two starts and then either accepts the pair or writes a problem into the row. The
 * rows hold indices into the video and flight vectors, so sync_table must be given the same
 * vectors, in the same order, as plan_sync was. A non-empty problem is what marks a row as
 * unpaired throughout.
 */
#include "export/sync/clock/sync_plan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "export/core/progress.h"

namespace davrinex::exporter {
namespace {

// The earlier end minus the later start. A video from 10:00 to 10:10 and a flight from 10:04 to
// 10:20 share 6 minutes; spans that lie apart give a negative difference, raised to 0. The video's
// start is read unchecked here and in distance, so callers must first see that it is set.
std::int64_t overlap(const VideoSpan& video, const Flight& flight) {
  return std::max<std::int64_t>(
      0, std::min(video.end(), flight.last) - std::max(*video.start, flight.start));
}

// How far apart the two spans lie; 0 where they touch.
std::int64_t distance(const VideoSpan& video, const Flight& flight) {
  if (flight.last < *video.start) {
    return *video.start - flight.last;
  }
  return std::max<std::int64_t>(0, flight.start - video.end());
}

std::string span_text(UtcMs from, UtcMs to) {
  return utc_text(from) + " to " + utc_text(to);
}

std::string flight_span(const NamedFlight& flight) {
  return span_text(flight.flight.start, flight.flight.last);
}

constexpr const char* kSuggestion =
    "check the clocks, or give the log's zone with --log-tz or the offset with --offset";

// Why a video's clock may be whole hours off the log's, by what it was
// read from, and what to do of it.
std::string hours_off_cause(VideoTimedBy timed_by) {
  // The two timings read in the log's zone leave the switch and share the advice after it, since
  // trying --video-clock local would change nothing for them.
  switch (timed_by) {
    case VideoTimedBy::creation_time:
    case VideoTimedBy::nothing:
      return "the camera may stamp its local time as UTC, as many action cameras and drones "
             "do (try --video-clock local, which reads it in the --log-tz zone), or the log's "
             "zone is not the one --log-tz gives";
    case VideoTimedBy::local_creation_time:
    case VideoTimedBy::subtitles:
      break;
  }
  return "the camera's clock may be set to another zone than the radio's: give the log's zone "
         "with --log-tz, or the offset with --offset";
}

std::string hours_text(int hours) {
  const int size = std::abs(hours);
  return std::to_string(size) + (size == 1 ? " hour " : " hours ") +
         (hours < 0 ? "earlier" : "later");
}

}  // namespace

// Tries shifts from the smallest up, the negative one first: -1, 1, -2, 2 and so on, so of two
// equal sizes the earlier wins. A video from 08:00 to 08:10 and a flight from 10:00 to 10:30 give
// 2. The half-length test matches the one in plan_sync, so a shift named here would also pass
// there.
std::optional<int> whole_hours_off(const VideoSpan& video,
                                   const std::vector<NamedFlight>& flights) {
  if (!video.start) {
    return std::nullopt;
  }
  for (int size = 1; size <= kMostWholeHours; ++size) {
    for (const int hours : {-size, size}) {
      VideoSpan moved = video;
      // Moving the start moves end() with it, as that is computed from the start, so the span
      // keeps its length.
      moved.start = *video.start + std::int64_t{hours} * 3'600'000;
      for (const NamedFlight& flight : flights) {
        if (overlap(moved, flight.flight) * 2 >= video.duration_ms) {
          return hours;
        }
      }
    }
  }
  return std::nullopt;
}

std::string seconds_text(std::int64_t ms) {
  char text[32];
  // The sign is written apart from the digits because whole seconds under one divide to 0 and
  // would lose it: -250 gives "-0.250 s".
  std::snprintf(text, sizeof text, "%s%lld.%03lld s", ms < 0 ? "-" : "",
                static_cast<long long>(std::llabs(ms) / 1000),
                static_cast<long long>(std::llabs(ms) % 1000));
  return text;
}

SyncPlan plan_sync(const std::vector<VideoSpan>& videos, const std::vector<NamedFlight>& flights,
                   UtcMs now) {
  SyncPlan plan;
  std::vector<bool> used(flights.size(), false);
  for (std::size_t v = 0; v < videos.size(); ++v) {
    const VideoSpan& video = videos[v];
    SyncRow row;
    row.video = v;
    if (!video.problem.empty()) {
      row.problem = video.problem;
      plan.rows.push_back(row);
      continue;
    }
    if (!video.start) {
      row.problem = "the video holds no creation time: give the offset with --offset";
      plan.rows.push_back(row);
      continue;
    }
    if (flights.empty()) {
      row.problem = "no log with a clock to pair it with: give the offset with --offset";
      plan.rows.push_back(row);
      continue;
    }
    // The flight overlapping most; among none overlapping, the nearest.
    std::size_t best = 0;
    for (std::size_t f = 1; f < flights.size(); ++f) {
      const std::int64_t a = overlap(video, flights[f].flight);
      const std::int64_t b = overlap(video, flights[best].flight);
      // Distance decides only while neither flight overlaps. Equal overlaps above 0 keep the
      // flight that comes first.
      if (a > b || (a == b && a == 0 &&
                    distance(video, flights[f].flight) < distance(video, flights[best].flight))) {
        best = f;
      }
    }
    const NamedFlight& flight = flights[best];
    row.flight = best;
    row.overlap_ms = overlap(video, flight.flight);
    // Positive when the video starts after the flight: starts of 10:00:05.500 and 10:00:00 give
    // 5.5. It is set before the checks below, so a refused row carries it too.
    row.map.offset_s = static_cast<double>(*video.start - flight.flight.start) / 1000;
    row.map.rate = video.rate;
    const std::string spans = "the video runs " + span_text(*video.start, video.end()) + ", " +
                              flight.name + " " + flight_span(flight);
    const UtcMs trusted_from = std::int64_t{kTrustedFromDay} * kDayMs;
    // The flight's start is held against 2015 and its last moment against now.
    if (flight.flight.start < trusted_from || flight.flight.last > now) {
      row.problem = "the log's clock says " + utc_text(flight.flight.start) +
                    (flight.flight.start < trusted_from ? ", before 2015" : ", after today") +
                    " (" + spans + "): " + kSuggestion;
    } else if (row.overlap_ms * 2 < video.duration_ms) {
      row.problem = spans + ": they overlap by " + seconds_text(row.overlap_ms) +
                    ", less than half the video";
      // Searches all the flights, not just the one chosen above, as the right one may not be the
      // nearest before the shift.
      if (const std::optional<int> hours = whole_hours_off(video, flights)) {
        row.problem += "; " + hours_text(*hours) +
                       ", the video would lie within a flight: " + hours_off_cause(video.timed_by);
      } else {
        row.problem += std::string("; ") + kSuggestion;
      }
    } else {
      // Reached only by an accepted pair, so a flight picked for a refused video is still listed
      // as without a video. Several videos may share one flight.
      used[best] = true;
    }
    plan.rows.push_back(row);
  }
  for (std::size_t f = 0; f < flights.size(); ++f) {
    if (!used[f]) {
      plan.without_video.push_back(f);
    }
  }
  return plan;
}

std::string sync_table(const SyncPlan& plan, const std::vector<VideoSpan>& videos,
                       const std::vector<NamedFlight>& flights) {
  std::vector<std::vector<std::string>> cells = {
      {"video", "video span (UTC)", "flight", "flight span (UTC)", "overlap", "offset", "clocks"}};
  std::vector<std::vector<std::string>> warnings;
  for (const SyncRow& row : plan.rows) {
    const VideoSpan& video = videos[row.video];
    std::vector<std::string> line;
    line.push_back(one_line(video.name));
    line.push_back(video.start ? span_text(*video.start, video.end()) : "-");
    const NamedFlight* flight = row.flight ? &flights[*row.flight] : nullptr;
    line.push_back(flight ? one_line(flight->name) : "-");
    line.push_back(flight ? flight_span(*flight) : "-");
    line.push_back(flight ? seconds_text(row.overlap_ms) : "-");
    char offset[32];
    std::snprintf(offset, sizeof offset, "%.3f s", row.map.offset_s);
    // A refused row may still name its flight and overlap, but its offset is withheld.
    line.push_back(row.paired() ? offset : "-");
    line.push_back(one_line(video.clock + (flight ? "; " + flight->clock : "")));
    cells.push_back(line);
    std::vector<std::string> told = video.warnings;
    if (!row.paired()) {
      told.push_back(row.problem);
    }
    warnings.push_back(told);
  }
  std::vector<std::size_t> widths(cells[0].size(), 0);
  for (const auto& line : cells) {
    for (std::size_t c = 0; c < line.size(); ++c) {
      widths[c] = std::max(widths[c], line[c].size());
    }
  }
  std::string table;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    std::string text;
    for (std::size_t c = 0; c < cells[r].size(); ++c) {
      text += cells[r][c];
      if (c + 1 < cells[r].size()) {
        // Two blanks part the columns; the subtraction cannot go below 0, as widths holds each
        // column's largest size.
        text += std::string(widths[c] - cells[r][c].size() + 2, ' ');
      }
    }
    table += text + "\n";
    if (r > 0) {
      // Row 0 of cells is the heading, which has no warnings, hence the shift by one.
      for (const std::string& warning : warnings[r - 1]) {
        table += "  warning: " + one_line(warning) + "\n";
      }
    }
  }
  for (const SyncRow& row : plan.rows) {
    if (!row.paired()) {
      table += "video without a flight: " + one_line(videos[row.video].name) + "\n";
    }
  }
  for (const std::size_t f : plan.without_video) {
    table += "flight without a video: " + one_line(flights[f].name) + " (" +
             flight_span(flights[f]) + ")\n";
  }
  return table;
}

}  // namespace davrinex::exporter
