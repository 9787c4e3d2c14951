// What a VP9 packet does to the decoder's eight reference slots, read from
// the uncompressed header of each frame in it (and the superframe index
// that packs several frames into one packet), and the one-byte frame that
// shows a slot again: a repeated picture at almost no cost.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace davrinex::exporter {

// The frames of a packet: those of its superframe index, or the packet
// itself where it has none (or a damaged one).
std::vector<std::span<const std::uint8_t>> vp9_frames(std::span<const std::uint8_t> packet);

struct Vp9Header {
  int profile = 0;
  bool show_existing = false;
  int existing_slot = 0;     // the slot shown, with show_existing
  bool shown = false;        // a new picture shown (not with show_existing)
  std::uint8_t refresh = 0;  // the slots this frame's picture goes into
};

// The frame's uncompressed header as far as the slots go; nothing for
// bytes that are no VP9 frame.
std::optional<Vp9Header> read_vp9_header(std::span<const std::uint8_t> frame);

// What the decoder's slots hold, as numbers of the pictures decoded, and
// the picture shown last; -1 for none.
struct Vp9Slots {
  std::array<std::int64_t, 8> held{-1, -1, -1, -1, -1, -1, -1, -1};
  std::int64_t decoded = 0;  // pictures decoded so far
  std::int64_t shown = -1;
  int profile = 0;
};

// The slots after the decoder has taken the packet; a packet that cannot
// be read leaves no picture known as shown.
Vp9Slots after_vp9_packet(Vp9Slots slots, std::span<const std::uint8_t> packet);

// A slot that holds the picture shown last, if any.
std::optional<int> vp9_slot_of_shown(const Vp9Slots& slots);

// The frame that shows slot `slot` again (one byte, two at profile 3).
std::vector<std::uint8_t> vp9_show_existing(int profile, int slot);

}  // namespace davrinex::exporter
