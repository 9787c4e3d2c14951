/*
 * Turns a log's header into a mapping of its columns to the axes by running a list of steps, each
 * of which edits the one mapping they share and returns notes that resolve_mapping merges. Later
 * steps win, so the command line's step has to come after the default step, which replaces the
 * mapping whole. A column that the header cannot satisfy ends the run with a MappingError that
 * suggests close names and lists the columns. The remaining functions put the result into words:
 * which defaults are still in use, and one line per axis.
 */
#include "export/log/mapping_steps.h"

#include <algorithm>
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
  // Both are held by reference: a setter writes straight into the mapping being resolved, so the
  // two objects must outlive the controls. A channel's enum value is its place in the mapping's
  // arrays.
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
  // Keeps the message and returns instead of throwing, so an unreadable value becomes a note and
  // does not by itself end the step.
  void report_error(const std::exception& error) override { unreadable_.push_back(error.what()); }

 private:
  ChannelMapping& mapping_;
  std::vector<std::string>& unreadable_;
};

// Lowers A to Z alone and leaves every other byte as it is, so the result does not depend on the
// locale.
std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// The edits (insert, delete, replace a character) that turn a into b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the table is enough: before pass i, row[j] is the distance from the first i - 1
  // characters of a to the first j of b. It starts as j, the inserts that an empty text needs. For
  // "rol" and "roll" the last row is 3, 2, 1, 0, 1, so the distance is 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous pass's value for j - 1, which row[j - 1] no longer has once this pass has
    // written it. A replacement is counted from there.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> closest_names(const std::vector<std::string>& names,
                                       std::string_view text) {
  constexpr std::size_t kMost = 3;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::string wanted = folded(text);
  // Lower is closer: the same name in another case, then a name holding
  // the text or held by it (the nearer in length the closer), then a few
  // edits away.
  const auto closeness = [&](const std::string& name) -> std::size_t {
    const std::string candidate = folded(name);
    // An empty text is found inside every string, so without this test an empty name or an empty
    // request would count as close to everything.
    if (candidate.empty() || wanted.empty()) {
      return kNone;
    }
    if (candidate == wanted) {
      return 0;
    }
    if (candidate.find(wanted) != std::string::npos ||
        wanted.find(candidate) != std::string::npos) {
      // The 1 keeps these behind an exact match. For "ch1", "CH1(us)" scores 1 + 7 - 3 = 5 and
      // "CH10(us)" scores 6.
      return 1 + (candidate.size() > wanted.size() ? candidate.size() - wanted.size()
                                                   : wanted.size() - candidate.size());
    }
    const std::size_t edits = edit_distance(wanted, candidate);
    // One edit is allowed for up to five characters, two from six on. For "aul", "Ail" is one edit
    // away and scores 1001; for "ial" it is two away and is dropped. The 1000 sorts these behind
    // names that contain the text.
    return edits <= std::max<std::size_t>(1, wanted.size() / 3) ? 1000 + edits : kNone;
  };
  std::vector<std::pair<std::size_t, std::size_t>> ranked;  // closeness, index
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t score = closeness(names[i]);
    if (score != kNone) {
      ranked.emplace_back(score, i);
    }
  }
  // Stable, so names with equal scores stay in the order they were given.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Only names of the closest kind: a name in another case alone, else
  // the names that hold the text, else those a few edits away.
  const auto kind = [](std::size_t score) { return score == 0 ? 0 : score < 1000 ? 1 : 2; };
  std::vector<std::string> closest;
  for (const auto& [score, index] : ranked) {
    // The list is sorted by score, so the first name of another kind ends it: nothing after it can
    // belong to the front's kind.
    if (closest.size() == kMost || kind(score) != kind(ranked.front().first)) {
      break;
    }
    closest.push_back(names[index]);
  }
  return closest;
}

namespace {

// "; did you mean "CH1(us)"? The columns are 0 Time, 1 1RSS(dB), ...".
std::string column_hint(const HeaderColumns& header, std::string_view column) {
  std::string hint;
  const std::vector<std::string> closest = closest_names(header.names, column);
  for (std::size_t i = 0; i < closest.size(); ++i) {
    // The first name is tested before the last, so a lone suggestion gets no "or"; three read "A",
    // "B" or "C".
    hint += (i == 0                    ? "; did you mean \""
             : i + 1 == closest.size() ? " or \""
                                       : ", \"") +
            closest[i] + "\"";
  }
  hint += closest.empty() ? "; the columns are " : "? The columns are ";
  // These numbers are the indices that find_column accepts in place of a name.
  for (std::size_t i = 0; i < header.names.size(); ++i) {
    hint += (i == 0 ? "" : ", ") + std::to_string(i) + " " + header.names[i];
  }
  return hint;
}

// A column given on the command line: a name of the header, or else an
// index as the selectors count them.
std::int32_t find_column(const HeaderColumns& header, const std::string& column, Channel channel) {
  // A comma log's names have no blanks around them (Split_header), so
  // neither has the name that picks one.
  std::string_view wanted = column;
  if (header.separator == ',') {
    const std::size_t first = wanted.find_first_not_of(" \t");
    // For " Ail " the first non-blank is at 1 and the last at 3, so three characters are taken.
    // Blanks alone become an empty name, as substr at npos would throw.
    wanted = first == std::string_view::npos
                 ? std::string_view()
                 : wanted.substr(first, wanted.find_last_not_of(" \t") - first + 1);
  }
  // Names are tried before indices: a column headed "2" is found by that name wherever it stands.
  // Of two columns with the same name the first is taken.
  for (std::size_t i = 0; i < header.names.size(); ++i) {
    if (header.names[i] == wanted) {
      return static_cast<std::int32_t>(i);
    }
  }
  std::int32_t index = -1;
  const char* end = column.data() + column.size();
  const auto [ptr, ec] = std::from_chars(column.data(), end, index);
  // The whole text must be the number: "3x" stops short of the end, and a value too large sets ec.
  // The test for '-' matters for "-0", which would otherwise parse as column 0.
  if (ec == std::errc() && ptr == end && !column.empty() && column.front() != '-' && index >= 0 &&
      static_cast<std::size_t>(index) < header.names.size()) {
    return index;
  }
  throw MappingError("no column \"" + column + "\" for " + std::string(channel_name(channel)) +
                     " in the header" + column_hint(header, column));
}

}  // namespace

// Passes one mapping through the steps in the order given; with no steps the result has nothing
// selected. When a step fails no mapping is returned, only the notes carried by the error.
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
    // Messages add up in step order, a default or saved mapping is replaced only by a step that
    // brings one, and a flag once true stays true.
    for (std::string& message : notes.unreadable) {
      resolved.notes.unreadable.push_back(std::move(message));
    }
    if (notes.radio_default) {
      resolved.notes.radio_default = notes.radio_default;
    }
    if (notes.saved) {
      resolved.notes.saved = notes.saved;
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      resolved.notes.given[c] = resolved.notes.given[c] || notes.given[c];
    }
    resolved.notes.reverse_given = resolved.notes.reverse_given || notes.reverse_given;
  }
  return resolved;
}

// The step refers to the registry, which must outlive it, and reads the store when it runs, not
// when it is made.
MappingStep saved_mapping_step(settings::Registry& registry) {
  return [&registry](const HeaderColumns& header, ChannelMapping& mapping) {
    MappingNotes notes;
    DraftControls controls(mapping, notes.unreadable);
    settings::restore_mapping(registry, header.separators, controls);
    // Copied before a later step can change an axis, so the note keeps the saved columns even
    // where the command line replaces them.
    if (settings::mapping_saved(registry)) {
      notes.saved = mapping.selector_index;
    }
    return notes;
  };
}

// Asks the store itself whether a mapping is saved, so it holds back whether or not the saved
// mapping's step ran before it.
MappingStep default_mapping_step(settings::Registry& registry) {
  return [&registry](const HeaderColumns& header, ChannelMapping& mapping) {
    MappingNotes notes;
    const auto defaults = settings::default_mapping(header.names);
    if (!defaults || settings::mapping_saved(registry)) {
      return notes;
    }
    mapping.selector_index = defaults->selector_index;
    mapping.reversed = defaults->reversed;
    notes.radio_default = defaults;
    return notes;
  };
}

// The step owns the overrides and only reads them, so it can run on several logs, looking the
// columns up afresh in each header.
MappingStep override_step(MappingOverrides overrides) {
  return [overrides = std::move(overrides)](const HeaderColumns& header, ChannelMapping& mapping) {
    MappingNotes notes;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      if (overrides.columns[c]) {
        const std::int32_t index = find_column(header, *overrides.columns[c], Channel(c));
        mapping.selector_index[c] = index;
        notes.given[c] = true;
        // A radio's column brings its direction: the flag the saved
        // mapping had for another column would mirror the knob.
        const auto rule =
            settings::direction_reversed(Channel(c), header.names[static_cast<std::size_t>(index)]);
        if (rule) {
          mapping.reversed[c] = *rule;
        }
      }
    }
    // Comes after the loop so that flags from the command line win over the direction rule. They
    // replace the flags of all axes, including those given no column.
    if (overrides.reversed) {
      mapping.reversed = *overrides.reversed;
      notes.reverse_given = true;
    }
    return notes;
  };
}

std::optional<std::string> radio_default_note(const HeaderColumns& header,
                                              const ResolvedMapping& resolved) {
  if (!resolved.notes.radio_default) {
    return std::nullopt;
  }
  const settings::DefaultMapping& defaults = *resolved.notes.radio_default;
  std::string kept;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    // Only the column is compared: an axis that the command line gave the default's own column
    // still counts as kept, and so does one whose direction was changed.
    if (resolved.mapping.selector_index[c] == defaults.selector_index[c]) {
      kept += (kept.empty() ? "" : ", ") + std::string(channel_name(Channel(c))) + " " +
              header.names[static_cast<std::size_t>(defaults.selector_index[c])];
    }
  }
  if (kept.empty()) {
    return std::nullopt;
  }
  if (defaults.kind == settings::DefaultKind::sticks) {
    return "no mapping saved: " + kept + ", the radio's sticks";
  }
  // The channels are what the model made of the sticks: a mix or a
  // reversed servo shows on them, and the knobs then follow the servos.
  return "no mapping saved and no sticks Ail, Ele, Rud, Thr: " + kept +
         ", the radio's default channel order; these are channel outputs after the model's "
         "mixing and servo reversing, so a model may reverse them";
}

std::string_view channel_name(Channel channel) {
  return kChannelNames[static_cast<std::size_t>(channel)];
}

// The match is exact, case included: "roll" is found, "Roll" gives no channel.
std::optional<Channel> channel_from_name(std::string_view name) {
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    if (kChannelNames[c] == name) {
      return Channel(c);
    }
  }
  return std::nullopt;
}

std::string describe_mapping(const HeaderColumns& header, const ChannelMapping& mapping,
                             const std::array<ValueScale, kChannelCount>* scales) {
  std::string text;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const std::int32_t index = mapping.selector_index[c];
    std::string line(kChannelNames[c]);
    // Pads the name to six characters so that the text after it lines up.
    line.resize(6, ' ');
    // The other branch takes both -1 and an index past the header's last column.
    if (index >= 0 && static_cast<std::size_t>(index) < header.names.size()) {
      line += std::to_string(index) + " \"" + header.names[static_cast<std::size_t>(index)] + "\"";
    } else {
      line += "none (field 0)";
    }
    if (mapping.reversed[c]) {
      line += ", reversed";
    }
    if (scales != nullptr && (*scales)[c].kind == ValueScale::Kind::range) {
      line +=
          ", range " + std::to_string((*scales)[c].low) + ":" + std::to_string((*scales)[c].high);
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace davrinex::exporter
