// The column mapping a log is rendered with, resolved in steps over the
// log's header: it starts as the window's Open command leaves the selectors
// (nothing selected, no axis reversed), then each step changes what it
// knows about and returns what it found to say. The steps now are the
// mapping saved by the window, restored by its own rules, the radio's
// sticks (or else its default channels) when nothing is saved, and the
// overrides of the command line.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/core/options.h"
#include "settings/default_mapping.h"
#include "settings/registry.h"
#include "stick_log/header.h"
#include "stick_log/record.h"

namespace davrinex::exporter {

// What the steps found to say about a log's mapping.
struct MappingNotes {
  // The store's messages for saved values that could not be read (they
  // count as absent), in the order they were read.
  std::vector<std::string> unreadable;
  // The radio's sticks or default channels, when a step applied them.
  std::optional<settings::DefaultMapping> radio_default;
  // The window's saved mapping, when the store holds one: the selector
  // indices as it restored them.
  std::optional<std::array<std::int32_t, kChannelCount>> saved;
  // The axes whose column the command line gave.
  std::array<bool, kChannelCount> given{};
  // Whether the command line set the reverse flags (--reverse, --no-reverse).
  bool reverse_given = false;
};

using MappingStep =
    std::function<MappingNotes(const HeaderColumns& header, ChannelMapping& mapping)>;

// A column or axis name that the log cannot satisfy; that log is skipped.
// Raised by resolve_mapping, it carries the notes of the steps before the
// one that failed, which are told all the same.
class MappingError : public std::runtime_error {
 public:
  explicit MappingError(const std::string& message, MappingNotes notes = {})
      : std::runtime_error(message), notes_(std::move(notes)) {}
  const MappingNotes& notes() const { return notes_; }

 private:
  MappingNotes notes_;
};

struct ResolvedMapping {
  ChannelMapping mapping;
  MappingNotes notes;  // of every step, in their order
};
ResolvedMapping resolve_mapping(const HeaderColumns& header, std::span<const MappingStep> steps);

// The window's saved mapping, restored as the Open command restores it.
MappingStep saved_mapping_step(settings::Registry& registry);

// When the settings store holds none of the saved mapping's values,
// settings::default_mapping: the sticks Ail, Ele, Rud, Thr when the header
// names them, else the radio's default channel order (roll CH1, nick CH2,
// gas CH3, yaw CH4), with the direction rule's reverse flags so that every
// knob shows where its stick is.
MappingStep default_mapping_step(settings::Registry& registry);

// The columns and reverse flags of the command line. An axis given a
// stick or channel column without --reverse or --no-reverse takes the
// direction rule's flag (settings::direction_reversed); on any other
// column it keeps the flag of the steps before.
MappingStep override_step(MappingOverrides overrides);

// "no mapping saved: roll Ail, nick Ele, ..., the radio's sticks", or for
// the channels "no mapping saved and no sticks in the header: roll CH1(us),
// ..., the radio's default channel order" with what the channels are,
// naming the axes that kept the default after every step; nothing when
// none did.
std::optional<std::string> radio_default_note(const HeaderColumns& header,
                                              const ResolvedMapping& resolved);

// Up to three of `names` closest to `text`, closest first: the same name in
// another case, then names that hold the text or that it holds, then names
// a few edits away (at most a third of the text's length, or one).
std::vector<std::string> closest_names(const std::vector<std::string>& names,
                                       std::string_view text);

// "roll", "nick", "yaw", "gas".
std::string_view channel_name(Channel channel);
std::optional<Channel> channel_from_name(std::string_view name);

// One line per axis: its name, the selector index and column name, and
// "reversed" where it is; with `scales`, each axis's range where it is not
// the window's scale.
std::string describe_mapping(const HeaderColumns& header, const ChannelMapping& mapping,
                             const std::array<ValueScale, kChannelCount>* scales = nullptr);

}  // namespace davrinex::exporter
