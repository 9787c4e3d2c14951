// Frame rates as the command line gives them: a whole number (30), a
// decimal (59.94) or a fraction (60000/1001) of frames per second, kept as
// an exact fraction so that frame k shows exactly k / rate seconds in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/core/options.h"

namespace davrinex::exporter {

inline constexpr std::int64_t kMaxFps = 1000;

// Rates from 1 to kMaxFps frames per second, in lowest terms: whole
// numbers, decimals with up to three places (a point or a comma), and
// fractions of whole numbers up to 1000000. A decimal of two or three
// places that is a video rate of N x 1000/1001 rounded (23.976, 29.97,
// 59.94, 119.88) is that rate, as video names it; 2997/50 is 59.94 exactly.
std::optional<FrameRate> parse_frame_rate(std::string_view text);

// "30", "60000/1001".
std::string frame_rate_text(FrameRate rate);

}  // namespace davrinex::exporter
