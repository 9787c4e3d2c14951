// The column mapping a log is rendered with, resolved in steps over the
// log's header: it starts as the window's Open command leaves the selectors
// (nothing selected, no axis reversed), then each step changes what it
// knows about. The steps now are the mapping saved by the window, restored
// by its own rules, the radio's default channels when nothing is saved, and
// the overrides of the command line.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/registry.h"
#include "stick_log/header.h"
#include "stick_log/log_store.h"
#include "stick_log/record.h"

namespace davrinex::exporter {

using MappingStep = std::function<void(const HeaderColumns& header, ChannelMapping& mapping)>;

// A column or axis name that the log cannot satisfy; that log is skipped.
class MappingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

ChannelMapping resolve_mapping(const HeaderColumns& header, std::span<const MappingStep> steps);

// The window's saved mapping, restored as the Open command restores it.
// Values that cannot be read are passed to `warn` and count as absent.
MappingStep saved_mapping_step(settings::Registry& registry,
                               std::function<void(const std::string&)> warn);

// When the settings store holds none of the saved mapping's values and the
// header names CH1(us) to CH4(us), the radio's default channel order: roll
// CH1, nick CH2, gas CH3, yaw CH4 (no axis reversed). `applied` is told the
// indices it set. A store that cannot be read holds no values.
MappingStep default_channel_step(
    settings::Registry& registry,
    std::function<void(const std::array<std::int32_t, kChannelCount>&)> applied);

// What the command line sets: a column per axis, by the header's name or by
// the index the selectors give it (0 for the first name); and the set of
// reversed axes, which replaces the saved flags.
struct MappingOverrides {
  std::array<std::optional<std::string>, kChannelCount> columns;
  std::optional<std::array<bool, kChannelCount>> reversed;
};
MappingStep override_step(MappingOverrides overrides);

// "roll", "nick", "yaw", "gas".
std::string_view channel_name(Channel channel);
std::optional<Channel> channel_from_name(std::string_view name);

// One line per axis: its name, the selector index and column name, and
// "reversed" where it is.
std::string describe_mapping(const HeaderColumns& header, const ChannelMapping& mapping);

}  // namespace davrinex::exporter
