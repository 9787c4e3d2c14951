#include "export/sync/clock/subtitle_clock.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "stick_log/record_times.h"

namespace davrinex::exporter {
namespace {

bool is_digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The digits from `at` on, at most `most` of them, as a number; `at`
// moves past them. None without a digit.
std::optional<std::int64_t> read_number(std::string_view text, std::size_t& at,
                                        std::size_t most = 9) {
  std::size_t end = at;
  std::int64_t value = 0;
  while (end < text.size() && end - at < most && is_digit(text[end])) {
    value = value * 10 + (text[end] - '0');
    ++end;
  }
  if (end == at) {
    return std::nullopt;
  }
  at = end;
  return value;
}

// Exactly `count` digits at `at`, moving past them.
std::optional<int> read_digits(std::string_view text, std::size_t& at, std::size_t count) {
  std::size_t end = at;
  const std::optional<std::int64_t> value = read_number(text, end, count);
  if (!value || end - at != count) {
    return std::nullopt;
  }
  at = end;
  return static_cast<int>(*value);
}

// A fraction of a second after its separator: its first three digits as
// milliseconds ("5" is 500), the others passed over.
std::int64_t read_fraction_ms(std::string_view text, std::size_t& at) {
  std::int64_t ms = 0;
  std::size_t digits = 0;
  while (at < text.size() && is_digit(text[at])) {
    if (digits < 3) {
      ms = ms * 10 + (text[at] - '0');
    }
    ++digits;
    ++at;
  }
  for (std::size_t d = digits; d < 3; ++d) {
    ms *= 10;
  }
  return ms;
}

// Whether a clock may read second 60: a range's may (the next minute's
// first moment, as one drone writes it), a date's may not.
enum class SecondSixty { refused, next_minute };

// hh:mm:ss from `at` (hours of `most_hour_digits` at most), then a
// fraction after `fraction_marks`; ms after midnight. `at` moves past it.
std::optional<std::int64_t> read_clock(std::string_view text, std::size_t& at,
                                       std::size_t most_hour_digits,
                                       std::string_view fraction_marks, SecondSixty sixty) {
  std::size_t p = at;
  const std::optional<std::int64_t> h = read_number(text, p, most_hour_digits);
  if (!h || p >= text.size() || text[p] != ':') {
    return std::nullopt;
  }
  ++p;
  const std::optional<int> m = read_digits(text, p, 2);
  if (!m || p >= text.size() || text[p] != ':') {
    return std::nullopt;
  }
  ++p;
  const std::optional<int> s = read_digits(text, p, 2);
  const int most_second = sixty == SecondSixty::next_minute ? 60 : 59;
  if (!s || *m > 59 || *s > most_second) {
    return std::nullopt;
  }
  std::int64_t ms = ((*h * 60 + *m) * 60 + *s) * 1000;
  if (p + 1 < text.size() && fraction_marks.find(text[p]) != std::string_view::npos &&
      is_digit(text[p + 1])) {
    ++p;
    ms += read_fraction_ms(text, p);
  } else if (p < text.size() && is_digit(text[p])) {
    return std::nullopt;  // seconds of more than two digits
  }
  at = p;
  return ms;
}

// A date and time starting at `at`, as find_local_moment describes.
std::optional<LocalMoment> moment_at(std::string_view text, std::size_t at) {
  std::size_t p = at;
  const std::optional<int> year = read_digits(text, p, 4);
  if (!year || p >= text.size()) {
    return std::nullopt;
  }
  const char mark = text[p];
  if (mark != '-' && mark != '.' && mark != '/') {
    return std::nullopt;
  }
  ++p;
  // Older drones write the month and the day without a leading zero.
  const std::optional<std::int64_t> month = read_number(text, p, 2);
  if (!month || p >= text.size() || text[p] != mark) {
    return std::nullopt;
  }
  ++p;
  const std::optional<std::int64_t> day = read_number(text, p, 2);
  if (!day) {
    return std::nullopt;
  }
  const std::size_t gap = p;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == 'T')) {
    ++p;
  }
  if (p == gap) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> ms = read_clock(text, p, 2, ".,", SecondSixty::refused);
  if (!ms || *ms >= kDayMs) {
    return std::nullopt;
  }
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", *year, static_cast<int>(*month),
                static_cast<int>(*day));
  const std::optional<std::int32_t> days = parse_date(iso);
  if (!days) {
    return std::nullopt;
  }
  return LocalMoment{*days, *ms};
}

// The text without its tags: <font size="28">, </font>, <b> and the like.
std::string without_tags(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        plain += ' ';
        i = close;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

// "hh:mm:ss,mmm --> hh:mm:ss,mmm", spaces around, anything after (SubRip's
// position marks); the start and end in ms.
std::optional<std::pair<std::int64_t, std::int64_t>> parse_range(std::string_view line) {
  const std::size_t arrow = line.find("-->");
  if (arrow == std::string_view::npos) {
    return std::nullopt;
  }
  const auto clock_of = [](std::string_view part) -> std::optional<std::int64_t> {
    std::size_t at = 0;
    while (at < part.size() && (part[at] == ' ' || part[at] == '\t')) {
      ++at;
    }
    const std::optional<std::int64_t> ms = read_clock(part, at, 4, ",.", SecondSixty::next_minute);
    if (!ms) {
      return std::nullopt;
    }
    // Only blanks, or SubRip's position marks after a blank, may follow.
    if (at < part.size() && part[at] != ' ' && part[at] != '\t') {
      return std::nullopt;
    }
    return ms;
  };
  std::string_view before = line.substr(0, arrow);
  while (!before.empty() && (before.back() == ' ' || before.back() == '\t')) {
    before.remove_suffix(1);
  }
  const std::optional<std::int64_t> start = clock_of(before);
  const std::optional<std::int64_t> end = clock_of(line.substr(arrow + 3));
  if (!start || !end) {
    return std::nullopt;
  }
  return std::make_pair(*start, *end);
}

bool blank(std::string_view line) {
  for (const char c : line) {
    if (c != ' ' && c != '\t') {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<LocalMoment> find_local_moment(std::string_view text) {
  const std::string plain = without_tags(text);
  for (std::size_t at = 0; at + 4 <= plain.size(); ++at) {
    if (at > 0 && is_digit(plain[at - 1])) {
      continue;  // not inside a longer number
    }
    if (const std::optional<LocalMoment> moment = moment_at(plain, at)) {
      return moment;
    }
  }
  return std::nullopt;
}

std::vector<SubtitleEntry> parse_subtitles(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  std::vector<SubtitleEntry> entries;
  std::optional<SubtitleEntry> open;  // the entry whose text is being read
  std::string lines;
  const auto close = [&] {
    if (open) {
      open->clock = find_local_moment(lines);
      entries.push_back(*open);
      open.reset();
    }
    lines.clear();
  };
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    const std::string_view line = text.substr(at, stop - at);
    if (line.find("-->") != std::string_view::npos) {
      close();
      if (const auto range = parse_range(line)) {
        open = SubtitleEntry{range->first, range->second, std::nullopt};
      }
    } else if (blank(line)) {
      close();
    } else if (open) {
      lines += line;
      lines += '\n';
    }
    if (end == std::string_view::npos) {
      break;
    }
    at = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
  }
  close();
  return entries;
}

std::optional<SubtitleFit> fit_subtitle_clock(const std::vector<SubtitleEntry>& entries,
                                              const LogZone& zone) {
  // Each dated entry's video time and clock, counted from the first of
  // them, so that the sums keep their precision.
  std::vector<double> xs;
  std::vector<double> ys;
  std::optional<std::int64_t> x0;
  std::optional<UtcMs> y0;
  for (const SubtitleEntry& entry : entries) {
    if (!entry.clock) {
      continue;
    }
    const UtcMs clock = local_to_utc(zone, entry.clock->day, entry.clock->ms);
    if (!x0) {
      x0 = entry.start_ms;
      y0 = clock;
    }
    xs.push_back(static_cast<double>(entry.start_ms - *x0));
    ys.push_back(static_cast<double>(clock - *y0));
  }
  if (xs.size() < kLeastDatedEntries) {
    return std::nullopt;
  }
  const double n = static_cast<double>(xs.size());
  double mean_x = 0;
  double mean_y = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    mean_x += xs[i];
    mean_y += ys[i];
  }
  mean_x /= n;
  mean_y /= n;
  double sxx = 0;
  double sxy = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    sxx += (xs[i] - mean_x) * (xs[i] - mean_x);
    sxy += (xs[i] - mean_x) * (ys[i] - mean_y);
  }
  if (!(sxx > 0)) {
    return std::nullopt;  // every dated entry at one time
  }
  SubtitleFit fit;
  fit.entries = xs.size();
  fit.fitted_rate = sxy / sxx;
  const auto [first_x, last_x] = std::minmax_element(xs.begin(), xs.end());
  fit.span_ms = static_cast<std::int64_t>(std::llround(*last_x - *first_x));

  // The slope's standard error from the scatter about the fitted line:
  // with two entries the line meets both, and nothing tells how far off
  // it may be.
  double squares = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double off = ys[i] - (mean_y + fit.fitted_rate * (xs[i] - mean_x));
    squares += off * off;
  }
  fit.rate_error = xs.size() > 2 ? std::sqrt(squares / (n - 2) / sxx) : 0;
  const double drift = std::abs(fit.fitted_rate - 1);
  if (fit.span_ms < kLeastDriftSpanMs) {
    fit.drift = DriftTaken::too_short;
  } else if (xs.size() <= 2 || !(drift > kDriftSignificance * fit.rate_error)) {
    fit.drift = DriftTaken::not_significant;
  }
  fit.rate = fit.drift == DriftTaken::yes ? fit.fitted_rate : 1.0;

  // The line taken goes through the entries' mean at the rate taken.
  const double at_first = mean_y - fit.rate * mean_x;  // the line at the first dated entry
  for (std::size_t i = 0; i < xs.size(); ++i) {
    fit.worst_residual_ms =
        std::max(fit.worst_residual_ms, std::abs(ys[i] - (at_first + fit.rate * xs[i])));
  }
  fit.start_utc_ms = static_cast<double>(*y0) + at_first - fit.rate * static_cast<double>(*x0);

  // The clock's steps against the video's from one dated entry to the next.
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const double step = (ys[i] - ys[i - 1]) - (xs[i] - xs[i - 1]);
    if (std::abs(step) > kMostJumpMs) {
      ++fit.jumps;
      if (std::abs(step) > std::abs(fit.largest_jump_ms)) {
        fit.largest_jump_ms = step;
      }
    }
  }
  return fit;
}

std::optional<std::string> joined_clips(const SubtitleFit& fit, const std::string& file) {
  if (fit.jumps == 0) {
    return std::nullopt;
  }
  char text[320];
  std::snprintf(text, sizeof text,
                "the subtitles %s jump in time between entries %zu time%s (by as much as "
                "%+.3f s): an edited video, joined from clips?",
                file.c_str(), fit.jumps, fit.jumps == 1 ? "" : "s", fit.largest_jump_ms / 1000);
  return std::string(text);
}

std::optional<std::string> untrusted_fit(const SubtitleFit& fit, const std::string& file) {
  constexpr const char* kSuggestion = ": check the file, or give the offset with --offset";
  // Jumps first: the residuals and the drift of a line through joined
  // clips say nothing of any clock.
  if (const std::optional<std::string> joined = joined_clips(fit, file)) {
    return *joined + kSuggestion;
  }
  char text[256];
  if (fit.worst_residual_ms > kMostResidualMs) {
    std::snprintf(text, sizeof text,
                  "the subtitles %s date an entry %.3f s off the steady clock their %zu dated "
                  "entries give (more than %.0f s)",
                  file.c_str(), fit.worst_residual_ms / 1000, fit.entries, kMostResidualMs / 1000);
    return std::string(text) + kSuggestion;
  }
  if (!(std::abs(fit.rate - 1) <= kMostDrift)) {
    std::snprintf(text, sizeof text,
                  "the subtitles %s run at a drift of %s against the video (more than %.0f %%)",
                  file.c_str(), drift_text(fit.rate).c_str(), kMostDrift * 100);
    return std::string(text) + kSuggestion;
  }
  return std::nullopt;
}

std::string fit_text(const SubtitleFit& fit) {
  const std::string entries = std::to_string(fit.entries) + " dated entries";
  char text[160];
  switch (fit.drift) {
    case DriftTaken::yes:
      return entries + ", drift " + drift_text(fit.rate) + " (standard error " +
             spread_text(fit.rate_error) + ")";
    case DriftTaken::too_short:
      std::snprintf(text, sizeof text, " over %.3f s, too short for a drift (%.0f s at least)",
                    static_cast<double>(fit.span_ms) / 1000,
                    static_cast<double>(kLeastDriftSpanMs) / 1000);
      return entries + text + ": none taken";
    case DriftTaken::not_significant:
      break;
  }
  if (fit.entries <= 2) {
    return entries + ", drift " + drift_text(fit.fitted_rate) +
           " not significant (two entries cannot tell): none taken";
  }
  std::snprintf(text, sizeof text, " not significant (less than %.0f standard errors of ",
                kDriftSignificance);
  return entries + ", drift " + drift_text(fit.fitted_rate) + text + spread_text(fit.rate_error) +
         "): none taken";
}

std::string drift_text(double rate) {
  const double drift = rate - 1;
  const long long ppm = std::llround(drift * 1e6);
  char text[48];
  if (std::llabs(ppm) >= 1000) {
    std::snprintf(text, sizeof text, "%+.3f %%", drift * 100);
  } else {
    std::snprintf(text, sizeof text, "%+lld ppm", ppm);
  }
  return text;
}

std::string spread_text(double fraction) {
  std::string text = drift_text(1 + std::abs(fraction));
  return text.substr(1);  // a size, without its sign
}

}  // namespace davrinex::exporter
