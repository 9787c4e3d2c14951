#include "export/mapping_steps.h"

#include <charconv>
#include <memory>
#include <utility>

#include "settings/default_mapping.h"
#include "settings/mapping.h"

namespace davrinex::exporter {
namespace {

constexpr std::array<std::string_view, kChannelCount> kChannelNames = {"roll", "nick", "yaw",
                                                                       "gas"};

// The selectors and reverse boxes of the window, as a plain mapping, so
// that the settings library restores onto it exactly as onto the window.
class DraftControls : public settings::MappingControls {
 public:
  DraftControls(ChannelMapping& mapping, std::function<void(const std::string&)>& warn)
      : mapping_(mapping), warn_(warn) {}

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
  void report_error(const std::exception& error) override {
    if (warn_) {
      warn_(error.what());
    }
  }

 private:
  ChannelMapping& mapping_;
  std::function<void(const std::string&)>& warn_;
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

ChannelMapping resolve_mapping(const HeaderColumns& header, std::span<const MappingStep> steps) {
  ChannelMapping mapping;
  mapping.selector_index.fill(-1);
  mapping.reversed.fill(false);
  for (const MappingStep& step : steps) {
    step(header, mapping);
  }
  return mapping;
}

MappingStep saved_mapping_step(settings::Registry& registry,
                               std::function<void(const std::string&)> warn) {
  return [&registry, warn = std::move(warn)](const HeaderColumns& header,
                                             ChannelMapping& mapping) mutable {
    DraftControls controls(mapping, warn);
    settings::restore_mapping(registry, header.separators, controls);
  };
}

MappingStep default_channel_step(
    settings::Registry& registry,
    std::function<void(const std::array<std::int32_t, kChannelCount>&)> applied) {
  return [&registry, applied = std::move(applied)](const HeaderColumns& header,
                                                   ChannelMapping& mapping) {
    const auto indices = settings::default_channel_mapping(header.names);
    if (!indices) {
      return;
    }
    {
      const std::unique_ptr<settings::RegistryKey> key =
          registry.open_key(settings::kMappingRoot, settings::kMappingKey);
      bool saved = false;
      for (std::size_t c = 0; c < kChannelCount; ++c) {
        saved = saved || key->value_exists(settings::kPosValues[c]) ||
                key->value_exists(settings::kRevValues[c]);
      }
      key->close();
      if (saved) {
        return;
      }
    }
    mapping.selector_index = *indices;
    mapping.reversed.fill(false);
    if (applied) {
      applied(*indices);
    }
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
  };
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
