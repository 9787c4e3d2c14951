#include "export/mapping_steps.h"

#include <charconv>
#include <utility>

#include "settings/default_mapping.h"
#include "settings/mapping.h"

namespace davrinex::exporter {
namespace {

// The selectors and reverse boxes of the window, as a plain mapping, so
// that the settings library restores onto it exactly as onto the window.
class DraftControls : public settings::MappingControls {
 public:
  DraftControls(ChannelMapping& mapping, std::vector<std::string>& unreadable)
      : mapping_(mapping), unreadable_(unreadable) {}

  std::int32_t selector_index(Channel channel) const override {
    return mapping_.selector_index[static_cast<std::size_t>(channel)];
  }
  bool reversed(Channel channel) const override {
    return mapping_.reversed[static_cast<std::size_t>(channel)];
  }
  void set_reversed(Channel channel, bool reversed) override {
    mapping_.reversed[static_cast<std::size_t>(channel)] = reversed;
  }
  void set_selector_index(Channel channel, std::int32_t index) override {
    // A negative index leaves the selector without a selection.
    mapping_.selector_index[static_cast<std::size_t>(channel)] = index < 0 ? -1 : index;
  }
  void report_error(const std::exception& error) override { unreadable_.push_back(error.what()); }

 private:
  ChannelMapping& mapping_;
  std::vector<std::string>& unreadable_;
};

// A column given on the command line: a name of the header, or else an
// index as the selectors count them.
std::int32_t find_column(const HeaderColumns& header, const std::string& column, Channel channel) {
  for (std::size_t i = 0; i < header.names.size(); ++i) {
    if (header.names[i] == column) {
      return static_cast<std::int32_t>(i);
    }
  }
  std::int32_t index = -1;
  const char* end = column.data() + column.size();
  const auto [ptr, ec] = std::from_chars(column.data(), end, index);
  if (ec == std::errc() && ptr == end && !column.empty() && column.front() != '-' && index >= 0 &&
      static_cast<std::size_t>(index) < header.names.size()) {
    return index;
  }
  throw MappingError("no column \"" + column + "\" for " + std::string(channel_name(channel)) +
                     " in the header");
}

}  // namespace

ResolvedMapping resolve_mapping(const HeaderColumns& header, std::span<const MappingStep> steps) {
  ResolvedMapping resolved;
  resolved.mapping.selector_index.fill(-1);
  resolved.mapping.reversed.fill(false);
  for (const MappingStep& step : steps) {
    MappingNotes notes;
    try {
      notes = step(header, resolved.mapping);
    } catch (const MappingError& error) {
      throw MappingError(error.what(), std::move(resolved.notes));
    }
    for (std::string& message : notes.unreadable) {
      resolved.notes.unreadable.push_back(std::move(message));
    }
    if (notes.radio_default) {
      resolved.notes.radio_default = notes.radio_default;
    }
  }
  return resolved;
}

MappingStep saved_mapping_step(settings::Registry& registry) {
  return [&registry](const HeaderColumns& header, ChannelMapping& mapping) {
    MappingNotes notes;
    DraftControls controls(mapping, notes.unreadable);
    settings::restore_mapping(registry, header.separators, controls);
    return notes;
  };
}

MappingStep default_channel_step(settings::Registry& registry) {
  return [&registry](const HeaderColumns& header, ChannelMapping& mapping) {
    MappingNotes notes;
    const auto indices = settings::default_channel_mapping(header.names);
    if (!indices || settings::mapping_saved(registry)) {
      return notes;
    }
    mapping.selector_index = *indices;
    mapping.reversed.fill(false);
    notes.radio_default = indices;
    return notes;
  };
}

MappingStep override_step(MappingOverrides overrides) {
  return [overrides = std::move(overrides)](const HeaderColumns& header, ChannelMapping& mapping) {
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      if (overrides.columns[c]) {
        mapping.selector_index[c] = find_column(header, *overrides.columns[c], Channel(c));
      }
    }
    if (overrides.reversed) {
      mapping.reversed = *overrides.reversed;
    }
    return MappingNotes{};
  };
}

std::optional<std::string> radio_default_note(const HeaderColumns& header,
                                              const ResolvedMapping& resolved) {
  if (!resolved.notes.radio_default) {
    return std::nullopt;
  }
  const std::array<std::int32_t, kChannelCount>& defaults = *resolved.notes.radio_default;
  std::string kept;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    if (resolved.mapping.selector_index[c] == defaults[c]) {
      kept += (kept.empty() ? "" : ", ") + std::string(channel_name(Channel(c))) + " " +
              header.names[static_cast<std::size_t>(defaults[c])];
    }
  }
  if (kept.empty()) {
    return std::nullopt;
  }
  return "no mapping saved: " + kept + ", the radio's default channel order";
}

std::string_view channel_name(Channel channel) {
  return kChannelNames[static_cast<std::size_t>(channel)];
}

std::optional<Channel> channel_from_name(std::string_view name) {
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    if (kChannelNames[c] == name) {
      return Channel(c);
    }
  }
  return std::nullopt;
}

std::string describe_mapping(const HeaderColumns& header, const ChannelMapping& mapping) {
  std::string text;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const std::int32_t index = mapping.selector_index[c];
    std::string line(kChannelNames[c]);
    line.resize(6, ' ');
    if (index >= 0 && static_cast<std::size_t>(index) < header.names.size()) {
      line += std::to_string(index) + " \"" + header.names[static_cast<std::size_t>(index)] + "\"";
    } else {
      line += "none (field 0)";
    }
    if (mapping.reversed[c]) {
      line += ", reversed";
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace davrinex::exporter
