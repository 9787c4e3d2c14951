#include "export/video/vp9_frames.h"

#include <algorithm>
#include <cstddef>

namespace davrinex::exporter {
namespace {

// Bits of a header, most significant first; reading beyond its end fails.
class Bits {
 public:
  explicit Bits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::optional<unsigned> read(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
      if (position_ >= bytes_.size() * 8) {
        return std::nullopt;
      }
      const unsigned bit = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u;
      value = (value << 1) | bit;
      ++position_;
    }
    return value;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

constexpr unsigned kFrameMarker = 2;
constexpr unsigned kSyncCode = 0x498342;
constexpr unsigned kColourSpaceRgb = 7;

// color_config() of a frame that carries one: true when it reads.
bool skip_colour_config(Bits& bits, int profile) {
  if (profile >= 2 && !bits.read(1)) {  // ten_or_twelve_bit
    return false;
  }
  const auto space = bits.read(3);
  if (!space) {
    return false;
  }
  const bool subsampling = profile == 1 || profile == 3;
  if (*space != kColourSpaceRgb) {
    // colour range, then subsampling x, y and a reserved bit
    return bits.read(subsampling ? 4 : 1).has_value();
  }
  return !subsampling || bits.read(1).has_value();
}

}  // namespace

std::vector<std::span<const std::uint8_t>> vp9_frames(std::span<const std::uint8_t> packet) {
  if (packet.empty()) {
    return {};
  }
  const std::uint8_t marker = packet.back();
  if ((marker & 0xe0) == 0xc0) {
    const std::size_t count = (marker & 7u) + 1;
    const std::size_t width = ((marker >> 3) & 3u) + 1;
    const std::size_t index = 2 + width * count;
    if (packet.size() >= index && packet[packet.size() - index] == marker) {
      std::vector<std::span<const std::uint8_t>> frames;
      const std::uint8_t* entry = packet.data() + packet.size() - index + 1;
      std::size_t start = 0;
      for (std::size_t f = 0; f < count; ++f) {
        std::size_t size = 0;
        for (std::size_t b = 0; b < width; ++b) {
          size |= static_cast<std::size_t>(entry[f * width + b]) << (8 * b);
        }
        if (start + size > packet.size() - index) {
          return {packet};
        }
        frames.push_back(packet.subspan(start, size));
        start += size;
      }
      return frames;
    }
  }
  return {packet};
}

std::optional<Vp9Header> read_vp9_header(std::span<const std::uint8_t> frame) {
  Bits bits(frame);
  const auto marker = bits.read(2);
  const auto low = bits.read(1);
  const auto high = bits.read(1);
  if (!marker || *marker != kFrameMarker || !low || !high) {
    return std::nullopt;
  }
  Vp9Header h;
  h.profile = static_cast<int>((*high << 1) | *low);
  if (h.profile == 3 && !bits.read(1)) {
    return std::nullopt;
  }
  const auto existing = bits.read(1);
  if (!existing) {
    return std::nullopt;
  }
  if (*existing != 0) {
    const auto slot = bits.read(3);
    if (!slot) {
      return std::nullopt;
    }
    h.show_existing = true;
    h.existing_slot = static_cast<int>(*slot);
    return h;
  }
  const auto inter = bits.read(1);  // frame_type: 0 for a key frame
  const auto shown = bits.read(1);
  const auto resilient = bits.read(1);
  if (!inter || !shown || !resilient) {
    return std::nullopt;
  }
  h.shown = *shown != 0;
  if (*inter == 0) {
    h.refresh = 0xff;
    return h;
  }
  unsigned intra_only = 0;
  if (!h.shown) {
    const auto bit = bits.read(1);
    if (!bit) {
      return std::nullopt;
    }
    intra_only = *bit;
  }
  if (*resilient == 0 && !bits.read(2)) {  // reset_frame_context
    return std::nullopt;
  }
  if (intra_only != 0) {
    const auto sync = bits.read(24);
    if (!sync || *sync != kSyncCode || (h.profile > 0 && !skip_colour_config(bits, h.profile))) {
      return std::nullopt;
    }
  }
  const auto refresh = bits.read(8);
  if (!refresh) {
    return std::nullopt;
  }
  h.refresh = static_cast<std::uint8_t>(*refresh);
  return h;
}

Vp9Slots after_vp9_packet(Vp9Slots slots, std::span<const std::uint8_t> packet) {
  for (const std::span<const std::uint8_t> frame : vp9_frames(packet)) {
    const std::optional<Vp9Header> h = read_vp9_header(frame);
    if (!h) {
      slots.shown = -1;
      return slots;
    }
    slots.profile = h->profile;
    if (h->show_existing) {
      slots.shown = slots.held[static_cast<std::size_t>(h->existing_slot)];
      continue;
    }
    const std::int64_t picture = slots.decoded++;
    for (std::size_t i = 0; i < slots.held.size(); ++i) {
      if ((h->refresh >> i) & 1u) {
        slots.held[i] = picture;
      }
    }
    if (h->shown) {
      slots.shown = picture;
    }
  }
  return slots;
}

std::optional<int> vp9_slot_of_shown(const Vp9Slots& slots) {
  if (slots.shown < 0) {
    return std::nullopt;
  }
  const auto slot = std::find(slots.held.begin(), slots.held.end(), slots.shown);
  if (slot == slots.held.end()) {
    return std::nullopt;
  }
  return static_cast<int>(slot - slots.held.begin());
}

std::vector<std::uint8_t> vp9_show_existing(int profile, int slot) {
  // frame_marker, profile_low_bit, profile_high_bit, (reserved_zero at
  // profile 3), show_existing_frame, frame_to_show_map_idx
  unsigned bits = (kFrameMarker << 2) | (static_cast<unsigned>(profile & 1) << 1) |
                  static_cast<unsigned>((profile >> 1) & 1);
  int count = 4;
  if (profile == 3) {
    bits <<= 1;
    ++count;
  }
  bits = (bits << 4) | 8u | static_cast<unsigned>(slot & 7);
  count += 4;
  const int bytes = (count + 7) / 8;
  bits <<= bytes * 8 - count;
  std::vector<std::uint8_t> frame;
  for (int b = bytes - 1; b >= 0; --b) {
    frame.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  return frame;
}

}  // namespace davrinex::exporter
