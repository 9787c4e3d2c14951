// Time stamps of records: parsing, the trusted run, the median period and
// the time of every record.
#include "stick_log/record_times.h"

#include <algorithm>
#include <string>

#include "stick_log/header.h"

namespace davrinex {
namespace {

// The value of a run of decimal digits; -1 for an empty text or any other
// character.
int digits_value(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return -1;
    }
    value = value * 10 + (c - '0');
  }
  return text.empty() ? -1 : value;
}

}  // namespace

std::optional<std::int32_t> parse_time_of_day(std::string_view text) {
  const std::size_t first_colon = text.find(':');
  if (first_colon != 1 && first_colon != 2) {
    return std::nullopt;
  }
  const int hours = digits_value(text.substr(0, first_colon));
  text.remove_prefix(first_colon + 1);
  if (text.size() < 5 || text[2] != ':') {
    return std::nullopt;
  }
  const int minutes = digits_value(text.substr(0, 2));
  const int seconds = digits_value(text.substr(3, 2));
  text.remove_prefix(5);
  int milliseconds = 0;
  if (!text.empty()) {
    if (text[0] != '.' || text.size() < 2 || text.size() > 4) {
      return std::nullopt;
    }
    milliseconds = digits_value(text.substr(1));
    for (std::size_t d = text.size() - 1; d < 3; ++d) {
      milliseconds *= 10;
    }
  }
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
      milliseconds < 0) {
    return std::nullopt;
  }
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

std::string_view record_field(std::string_view line, std::size_t field, char separator) {
  std::size_t start = 0;
  for (std::size_t f = 0; f < field; ++f) {
    const std::size_t end = line.find(separator, start);
    if (end == std::string_view::npos) {
      return {};
    }
    start = end + 1;
  }
  const std::size_t end = line.find(separator, start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<std::size_t> named_field(std::string_view header, std::string_view wanted) {
  const char separator = log_separator(header);
  std::size_t field = 0;
  std::string name;
  for (std::size_t i = 0; i <= header.size(); ++i) {
    if (i == header.size() || header[i] == separator) {
      if (name == wanted) {
        return field;
      }
      name.clear();
      ++field;
    } else if (header[i] != '"') {
      name.push_back(header[i]);
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> time_field(std::string_view header) {
  return named_field(header, "Time");
}

TimeStamps read_time_stamps(const LineStore& store, std::size_t record_count) {
  TimeStamps stamps(record_count);
  const std::optional<std::size_t> field = time_field(store[0]);
  if (!field) {
    return stamps;
  }
  const char separator = log_separator(store[0]);
  for (std::size_t r = 0; r < record_count && r + 1 < store.size(); ++r) {
    stamps[r] = parse_time_of_day(record_field(store[r + 1], *field, separator));
  }
  return stamps;
}

std::vector<std::optional<std::int64_t>> trusted_times(const TimeStamps& stamps) {
  // Over midnight the clock starts again at 0: each stamp is taken on the
  // day that puts it nearest to the stamp before it.
  std::vector<std::optional<std::int64_t>> times(stamps.size());
  std::vector<std::size_t> stamped;
  std::int64_t day = 0;
  std::optional<std::int64_t> previous;
  for (std::size_t r = 0; r < stamps.size(); ++r) {
    if (!stamps[r]) {
      continue;
    }
    std::int64_t t = *stamps[r] + day * kDayMs;
    if (previous && t - *previous > kDayMs / 2) {
      --day;
      t -= kDayMs;
    } else if (previous && *previous - t > kDayMs / 2) {
      ++day;
      t += kDayMs;
    }
    times[r] = t;
    previous = t;
    stamped.push_back(r);
  }

  // The longest run of stamped records whose times never decrease (patience
  // sorting, O(n log n)); the stamps outside it are not trusted.
  std::vector<std::size_t> tails;  // tails[k]: the last record of the best run of length k + 1
  std::vector<std::ptrdiff_t> before(stamps.size(), -1);
  for (const std::size_t r : stamped) {
    const auto at =
        std::upper_bound(tails.begin(), tails.end(), *times[r],
                         [&](std::int64_t t, std::size_t tail) { return t < *times[tail]; });
    if (at != tails.begin()) {
      before[r] = static_cast<std::ptrdiff_t>(*(at - 1));
    }
    if (at == tails.end()) {
      tails.push_back(r);
    } else {
      *at = r;
    }
  }
  std::vector<bool> in_run(stamps.size(), false);
  for (std::ptrdiff_t r = tails.empty() ? -1 : static_cast<std::ptrdiff_t>(tails.back()); r >= 0;
       r = before[static_cast<std::size_t>(r)]) {
    in_run[static_cast<std::size_t>(r)] = true;
  }
  // Counted from midnight before the first trusted stamp.
  std::int64_t first_day = 0;
  bool first = true;
  for (std::size_t r = 0; r < stamps.size(); ++r) {
    if (!in_run[r]) {
      times[r].reset();
    } else if (first) {
      first_day = (*times[r] - *stamps[r]) / kDayMs;
      first = false;
    }
  }
  for (std::optional<std::int64_t>& t : times) {
    if (t) {
      *t -= first_day * kDayMs;
    }
  }
  return times;
}

std::size_t trusted_count(const TimeStamps& stamps) {
  const std::vector<std::optional<std::int64_t>> times = trusted_times(stamps);
  return static_cast<std::size_t>(
      std::count_if(times.begin(), times.end(), [](const auto& t) { return t.has_value(); }));
}

std::optional<std::int32_t> median_period(const TimeStamps& stamps) {
  const std::vector<std::optional<std::int64_t>> times = trusted_times(stamps);
  std::vector<std::int64_t> steps;
  for (std::size_t r = 1; r < times.size(); ++r) {
    if (times[r - 1] && times[r] && *times[r] > *times[r - 1]) {
      steps.push_back(*times[r] - *times[r - 1]);
    }
  }
  if (steps.empty()) {
    return std::nullopt;
  }
  const auto middle = steps.begin() + static_cast<std::ptrdiff_t>((steps.size() - 1) / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  // Neighbouring stamps lie at most half a day apart, so the median fits.
  return static_cast<std::int32_t>(*middle);
}

std::vector<std::int64_t> record_offsets(const TimeStamps& stamps, std::int32_t period_ms) {
  const std::vector<std::optional<std::int64_t>> times = trusted_times(stamps);
  const std::int64_t period = std::max(period_ms, 0);
  std::vector<std::int64_t> offsets(stamps.size());
  // The trusted record before the one being placed, and the next after it.
  std::optional<std::size_t> last;
  std::size_t next = 0;
  for (std::size_t r = 0; r < times.size(); ++r) {
    if (times[r]) {
      offsets[r] = *times[r];
      last = r;
      continue;
    }
    next = std::max(next, r);
    while (next < times.size() && !times[next]) {
      ++next;
    }
    const bool has_next = next < times.size();
    const std::int64_t records = static_cast<std::int64_t>(r);
    if (last && has_next) {
      const std::int64_t i = static_cast<std::int64_t>(*last);
      const std::int64_t j = static_cast<std::int64_t>(next);
      offsets[r] = *times[*last] + (*times[next] - *times[*last]) * (records - i) / (j - i);
    } else if (last) {
      offsets[r] = *times[*last] + (records - static_cast<std::int64_t>(*last)) * period;
    } else if (has_next) {
      offsets[r] = *times[next] - (static_cast<std::int64_t>(next) - records) * period;
    } else {
      offsets[r] = records * period;
    }
  }
  if (!offsets.empty()) {
    const std::int64_t start = offsets[0];
    for (std::int64_t& offset : offsets) {
      offset -= start;
    }
  }
  return offsets;
}

}  // namespace davrinex
