// The texts of the command line's options whose values are more than a
// number or a name: where the overlay goes on a video, how wide and how
// opaque it is, the background behind the knobs and the sticks style's
// colours. Pure functions over plain values: each gives nothing for a text
// it does not take, and leaves the usage error's words to the option that
// reads it. Times and frame rates have files of their own (time_arg.h,
// frame_rate.h).
#pragma once

#include <optional>
#include <string_view>

#include "export/core/options.h"

namespace davrinex::exporter {

// "top-left" ... "bottom-right", "center", or "X,Y" (whole pixels, either
// may be negative).
std::optional<OverlayPosition> parse_position(std::string_view text);

// "800" or "40%" (a decimal point allowed in a percentage); more than 0.
std::optional<OverlayWidth> parse_overlay_width(std::string_view text);

// 0..1, a decimal number.
std::optional<double> parse_opacity(std::string_view text);

// "#RRGGBB" (either case), "picture" or "transparent".
std::optional<Background> parse_background(std::string_view text);

// "#RRGGBB" or "#RRGGBBAA" (AA the opacity, ff when left out).
std::optional<Rgba> parse_colour(std::string_view text);

}  // namespace davrinex::exporter
