// The stick values of a log over time: every record decoded once with the
// window's own decoder, then the values at any moment of a timeline, either
// the record in force (as the window shows it) or interpolated between the
// record in force and the next one.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "export/core/options.h"
#include "export/log/timeline.h"
#include "stick_log/log_store.h"
#include "stick_log/record.h"

namespace davrinex::exporter {

// Records 0..records-1 of the store (line r + 1 is record r), divided at
// `separator` (the header's), decoded in order as playback meets them: an
// empty line keeps the values before it, and before record 0 every value is
// 0, as at the window's start.
std::vector<StickPositions> decode_records(const LineStore& lines, std::size_t records,
                                           const ChannelMapping& mapping, char separator = ';');

// The same with each axis at its own scale: axes at the window's scale are
// decoded exactly as above; an axis with a range takes the number of its
// field to that range (scale_to_range), then reverses it where mapped so.
std::vector<StickPositions> decode_records(const LineStore& lines, std::size_t records,
                                           const ChannelMapping& mapping, char separator,
                                           const std::array<ValueScale, kChannelCount>& scales);

StickSample sample_at(std::span<const StickPositions> records, RecordPosition position,
                      Interpolation interpolation);

}  // namespace davrinex::exporter
