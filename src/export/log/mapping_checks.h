// What a log's resolved mapping is rendered with and what looks wrong about
// it: the value scale of each axis (the window's, or a range of its own per
// column), the one-line account of the mapping, and the warnings a pilot
// needs before trusting the overlay (axes sharing a column, a column of no
// numbers or of one value, the Date or Time column, a saved mapping that
// misses a radio log's sticks or mirrors one against the direction rule).
// Pure functions over the header, the
// mapping and the log's lines.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/core/options.h"
#include "export/log/mapping_steps.h"
#include "settings/default_mapping.h"
#include "stick_log/header.h"
#include "stick_log/line_store.h"
#include "stick_log/record.h"

namespace davrinex::exporter {

// The ends of travel of radio logs' columns: the channel outputs
// CHn(us) in microseconds, and the sticks Ail, Ele, Rud, Thr.
inline constexpr ValueScale kChannelRange{ValueScale::Kind::range, 988, 2012};
inline constexpr ValueScale kStickRange{ValueScale::Kind::range, -1024, 1024};

// Whether a column name is a channel output (CH, digits, "(us)") or one
// of the sticks (Ail, Ele, Rud, Thr), as the direction rule knows them.
using settings::is_channel_column;
using settings::is_stick_column;

// A column's own scale: in a comma-separated log, kChannelRange for a
// channel column and kStickRange for a stick column; the window's scale for
// every other column and for every column of a semicolon log, so that those
// render as the window shows them.
ValueScale column_scale(const HeaderColumns& header, std::int32_t selector_index);

// `range` for every axis when given, else each axis's column_scale.
std::array<ValueScale, kChannelCount> axis_scales(const HeaderColumns& header,
                                                  const ChannelMapping& mapping,
                                                  const std::optional<ValueScale>& range);

// The name of the column a selector index reads: the header's name, or
// for no selection the text of field 0 (the header's first field).
std::string column_title(const HeaderColumns& header, std::string_view header_line,
                         std::int32_t selector_index);

// "mapping: roll 1 "CH1(us)" 988:2012 reversed, nick 0 "Roll" window, yaw
// field 0 "Time" window, ...".
std::string mapping_line(const HeaderColumns& header, std::string_view header_line,
                         const ChannelMapping& mapping,
                         const std::array<ValueScale, kChannelCount>& scales);

// What the records hold in the column of each axis.
struct ColumnFacts {
  bool any_number = false;  // some record holds a number there
  bool changes = false;     // two records hold different numbers there
};
std::array<ColumnFacts, kChannelCount> column_facts(const LineStore& lines, std::size_t records,
                                                    const ChannelMapping& mapping, char separator);

// The warnings about a mapping, each a sentence without its full stop,
// naming what fixes it.
std::vector<std::string> mapping_warnings(const HeaderColumns& header, std::string_view header_line,
                                          const ResolvedMapping& resolved,
                                          const std::array<ColumnFacts, kChannelCount>& facts);

// Whether a text is a number as convert_number reads it, rather than the 0
// that it gives for anything else.
bool holds_number(std::string_view text);

// Whether the first lines of a file could be a stick log: a header of
// printable text (no control characters but tabs) and a printable line among
// the first 16 of its `records`. An mp4 or random bytes are not.
// The saved mapping's axes whose stick or channel column it reads against
// the direction rule (settings::direction_reversed): one warning each,
// saying how the knob moves and the --reverse (or --no-reverse) that draws
// every knob where its stick is. The window's saved mapping is the pilot's,
// so it is kept; mapping_warnings tells these unless the command line set
// the flags.
std::vector<std::string> mirrored_warnings(const HeaderColumns& header,
                                           std::string_view header_line,
                                           const ResolvedMapping& resolved);

bool looks_like_stick_log(const LineStore& lines, std::size_t records);

// Whether a file that reads at commas, or whose header is one field alone,
// could be a stick log: one with a Time column, a stick or channel column,
// or a number in a column mapped. A data export of another device (its
// comment lines first), or a table of text, has none of them. Semicolon
// logs of columns are the window's, which shows whatever they hold: always.
bool looks_like_radio_log(const HeaderColumns& header, bool time_column,
                          const std::array<ColumnFacts, kChannelCount>& facts);

}  // namespace davrinex::exporter
