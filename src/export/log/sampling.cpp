/*
 * Decodes a log's records into stick positions in order, then reads the sticks at a given position
 * from that list. Decoding is sequential because each record is handed the one before it. When an
 * axis has a range of its own, a second pass replaces that axis's values, and sample_at reads
 * either result alike.
 */
#include "export/log/sampling.h"

#include <algorithm>

namespace davrinex::exporter {

std::vector<StickPositions> decode_records(const LineStore& lines, std::size_t records,
                                           const ChannelMapping& mapping, char separator) {
  records = std::min(records, lines.size() - 1);
  std::vector<StickPositions> decoded;
  decoded.reserve(records);
  StickPositions current{};
  for (std::size_t r = 0; r < records; ++r) {
    current = decode_record(lines[r + 1], mapping, current, separator);
    decoded.push_back(current);
  }
  return decoded;
}

std::vector<StickPositions> decode_records(const LineStore& lines, std::size_t records,
                                           const ChannelMapping& mapping, char separator,
                                           const std::array<ValueScale, kChannelCount>& scales) {
  const bool window = std::all_of(scales.begin(), scales.end(), [](const ValueScale& scale) {
    return scale.kind == ValueScale::Kind::window;
  });
  std::vector<StickPositions> decoded = decode_records(lines, records, mapping, separator);
  if (window) {
    return decoded;
  }
  // Runs upwards so that an empty line copies a record already rescaled; the first pass left
  // window values there.
  for (std::size_t r = 0; r < decoded.size(); ++r) {
    const std::string& line = lines[r + 1];
    if (line.empty()) {
      // Playback keeps the values before an empty line.
      decoded[r] = r == 0 ? StickPositions{} : decoded[r - 1];
      continue;
    }
    const std::array<std::int32_t, kChannelCount> numbers =
        record_numbers(line, mapping, separator);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      if (scales[c].kind == ValueScale::Kind::range) {
        const std::int32_t v = scale_to_range(numbers[c], scales[c].low, scales[c].high);
        decoded[r][c] = mapping.reversed[c] ? -v : v;
      }
    }
  }
  return decoded;
}

StickSample sample_at(std::span<const StickPositions> records, RecordPosition position,
                      Interpolation interpolation) {
  StickSample sample{};
  if (records.empty()) {
    return sample;
  }
  // A position past the end is held at the last record.
  const std::size_t index = std::min(position.record, records.size() - 1);
  const StickPositions& here = records[index];
  const bool between =
      interpolation == Interpolation::linear && position.fraction > 0 && index + 1 < records.size();
  const StickPositions& next = between ? records[index + 1] : here;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const double a = here[c];
    const double b = next[c];
    // With a = 100, b = 200 and a fraction of 0.25 the sample is 125.
    sample[c] = between ? a + (b - a) * position.fraction : a;
  }
  return sample;
}

}  // namespace davrinex::exporter
