// Times given on the command line, as the window's time read-out shows them
// (minutes, a colon, seconds with a decimal comma or point: 01:15,3) or as
// plain seconds (75.3, 75). They become whole milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace davrinex::exporter {

// Nothing for text of neither form. Digits beyond the third decimal are
// rounded, an exact half up.
std::optional<std::int64_t> parse_time_ms(std::string_view text);

// Why parse_time_ms gives nothing for a text.
enum class TimeProblem {
  none,            // it is a time
  no_time,         // of neither form
  too_large,       // a number of either form beyond kMaxTimeNumber
  seconds_beyond,  // minutes and seconds with 60 seconds or more
};
inline constexpr std::int64_t kMaxTimeNumber = std::int64_t{1} << 40;  // far beyond any log
TimeProblem time_problem(std::string_view text);

}  // namespace davrinex::exporter
