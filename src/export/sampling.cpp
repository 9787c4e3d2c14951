#include "export/sampling.h"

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

StickSample sample_at(std::span<const StickPositions> records, RecordPosition position,
                      Interpolation interpolation) {
  StickSample sample{};
  if (records.empty()) {
    return sample;
  }
  const std::size_t index = std::min(position.record, records.size() - 1);
  const StickPositions& here = records[index];
  const bool between =
      interpolation == Interpolation::linear && position.fraction > 0 && index + 1 < records.size();
  const StickPositions& next = between ? records[index + 1] : here;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const double a = here[c];
    const double b = next[c];
    sample[c] = between ? a + (b - a) * position.fraction : a;
  }
  return sample;
}

}  // namespace davrinex::exporter
