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

}  // namespace davrinex::exporter
