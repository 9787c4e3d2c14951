#include "export/log/mapping_checks.h"

#include <algorithm>

#include "settings/default_mapping.h"

namespace davrinex::exporter {
namespace {

bool printable(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
  });
}

// The text of field `field` of a line divided at `separator`.
std::string_view field_text(std::string_view line, std::int64_t field, char separator) {
  std::size_t start = 0;
  for (std::int64_t f = 0; f < field; ++f) {
    const std::size_t end = line.find(separator, start);
    if (end == std::string_view::npos) {
      return {};
    }
    start = end + 1;
  }
  return line.substr(start, line.find(separator, start) - start);
}

bool all_of_char(std::string_view text, char c) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [c](char x) { return x == c; });
}

std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

// "roll", "roll and gas", "roll, nick and yaw".
std::string axis_list(const std::vector<std::size_t>& axes) {
  std::string text;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    text += (i == 0                 ? ""
             : i + 1 == axes.size() ? " and "
                                    : ", ") +
            std::string(channel_name(Channel(axes[i])));
  }
  return text;
}

std::string scale_text(const ValueScale& scale) {
  if (scale.kind == ValueScale::Kind::window) {
    return "window";
  }
  return std::to_string(scale.low) + ":" + std::to_string(scale.high);
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

}  // namespace

ValueScale column_scale(const HeaderColumns& header, std::int32_t selector_index) {
  if (header.separator != ',' || selector_index < 0 ||
      static_cast<std::size_t>(selector_index) >= header.names.size()) {
    return {};
  }
  const std::string& name = header.names[static_cast<std::size_t>(selector_index)];
  if (is_channel_column(name)) {
    return kChannelRange;
  }
  if (is_stick_column(name)) {
    return kStickRange;
  }
  return {};
}

std::array<ValueScale, kChannelCount> axis_scales(const HeaderColumns& header,
                                                  const ChannelMapping& mapping,
                                                  const std::optional<ValueScale>& range) {
  std::array<ValueScale, kChannelCount> scales;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    scales[c] = range ? *range : column_scale(header, mapping.selector_index[c]);
  }
  return scales;
}

std::string column_title(const HeaderColumns& header, std::string_view header_line,
                         std::int32_t selector_index) {
  if (selector_index >= 0 && static_cast<std::size_t>(selector_index) < header.names.size()) {
    return header.names[static_cast<std::size_t>(selector_index)];
  }
  std::string title(field_text(header_line, 0, header.separator));
  title.erase(std::remove(title.begin(), title.end(), '"'), title.end());
  return title;
}

std::string mapping_line(const HeaderColumns& header, std::string_view header_line,
                         const ChannelMapping& mapping,
                         const std::array<ValueScale, kChannelCount>& scales) {
  std::string line = "mapping:";
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const std::int32_t index = mapping.selector_index[c];
    const bool selected = index >= 0 && static_cast<std::size_t>(index) < header.names.size();
    line += (c == 0 ? " " : ", ") + std::string(channel_name(Channel(c))) + " " +
            (selected ? std::to_string(index) : std::string("field 0")) + " " +
            quoted(column_title(header, header_line, index)) + " " + scale_text(scales[c]) +
            (mapping.reversed[c] ? " reversed" : "");
  }
  return line;
}

bool holds_number(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return false;
  }
  text.remove_prefix(first);
  if (convert_number(text) != 0) {
    return true;
  }
  // What reads as 0 is a number when it is written as one.
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
    return all_of_char(text.substr(1), '0');
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return all_of_char(text.substr(2), '0');
  }
  if (text[0] == '-' || text[0] == '+') {
    text.remove_prefix(1);
  }
  return all_of_char(text, '0');
}

std::array<ColumnFacts, kChannelCount> column_facts(const LineStore& lines, std::size_t records,
                                                    const ChannelMapping& mapping, char separator) {
  std::array<ColumnFacts, kChannelCount> facts{};
  std::array<std::optional<std::int32_t>, kChannelCount> first{};
  records = std::min(records, lines.size() - 1);
  for (std::size_t r = 0; r < records; ++r) {
    const std::string& line = lines[r + 1];
    if (line.empty()) {
      continue;
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      const std::string_view text =
          field_text(line, std::int64_t{mapping.selector_index[c]} + 1, separator);
      if (!holds_number(text)) {
        continue;
      }
      facts[c].any_number = true;
      const std::int32_t value = convert_number(text);
      if (!first[c]) {
        first[c] = value;
      } else if (*first[c] != value) {
        facts[c].changes = true;
      }
    }
  }
  return facts;
}

namespace {

// What the pilot sees of an axis mirrored against the direction rule:
// "right aileron moves the roll knob left". The pilot's words fit the
// axis's own stick and the channels (as the radio's default servo
// directions have them); another stick grows "the column".
std::string mirrored_motion(Channel channel, std::string_view column) {
  constexpr std::array<std::string_view, kChannelCount> kOwnStick = {
      "right aileron moves the roll knob left",
      "the elevator stick pushed up moves the nick knob down",
      "right rudder moves the yaw knob left", "throttle up moves the gas knob down"};
  constexpr std::array<std::string_view, kChannelCount> kTowards = {"left", "down", "left", "down"};
  const auto c = static_cast<std::size_t>(channel);
  if (is_channel_column(column) || column == settings::kDefaultStickNames[c]) {
    return std::string(kOwnStick[c]);
  }
  return "a growing " + quoted(std::string(column)) + " moves the " +
         std::string(channel_name(channel)) + " knob " + std::string(kTowards[c]);
}

}  // namespace

std::vector<std::string> mirrored_warnings(const HeaderColumns& header,
                                           std::string_view header_line,
                                           const ResolvedMapping& resolved) {
  const ChannelMapping& mapping = resolved.mapping;
  // The flags that would draw every knob where its stick is: the rule's on
  // the radio's columns, the saved ones on every other column, for the
  // rule knows nothing of those.
  std::array<bool, kChannelCount> wanted = mapping.reversed;
  std::vector<std::size_t> mirrored;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const std::string column = column_title(header, header_line, mapping.selector_index[c]);
    const auto rule = settings::direction_reversed(Channel(c), column);
    if (rule && *rule != mapping.reversed[c]) {
      wanted[c] = *rule;
      mirrored.push_back(c);
    }
  }
  std::string option;
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    if (wanted[c]) {
      option += (option.empty() ? "--reverse " : ",") + std::string(channel_name(Channel(c)));
    }
  }
  if (option.empty()) {
    option = "--no-reverse";
  }
  std::vector<std::string> warnings;
  for (const std::size_t c : mirrored) {
    const std::string name(channel_name(Channel(c)));
    const std::string column = column_title(header, header_line, mapping.selector_index[c]);
    warnings.push_back(
        name + " reads " + quoted(column) +
        " mirrored, as the window's saved mapping has it: " + mirrored_motion(Channel(c), column) +
        "; " + option + " draws every knob where its stick is");
  }
  return warnings;
}

std::vector<std::string> mapping_warnings(const HeaderColumns& header, std::string_view header_line,
                                          const ResolvedMapping& resolved,
                                          const std::array<ColumnFacts, kChannelCount>& facts) {
  const ChannelMapping& mapping = resolved.mapping;
  std::vector<std::string> warnings;
  const auto title = [&](std::size_t c) {
    return column_title(header, header_line, mapping.selector_index[c]);
  };
  // The column of every axis is its field: no selection reads field 0.
  const auto field = [&](std::size_t c) {
    const std::int32_t index = mapping.selector_index[c];
    return index >= 0 && static_cast<std::size_t>(index) < header.names.size() ? index + 1 : 0;
  };
  std::array<bool, kChannelCount> told{};
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    std::vector<std::size_t> sharing;
    for (std::size_t d = c; d < kChannelCount; ++d) {
      if (!told[d] && field(d) == field(c)) {
        sharing.push_back(d);
      }
    }
    if (sharing.size() < 2) {
      continue;
    }
    for (const std::size_t d : sharing) {
      told[d] = true;
    }
    warnings.push_back(axis_list(sharing) + (sharing.size() == 2 ? " both" : " all") +
                       " read the column " + quoted(title(c)) +
                       "; give each axis its own with --roll, --nick, --yaw and --gas");
  }
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    const std::string name(channel_name(Channel(c)));
    const std::string column = title(c);
    if (same_name(column, "Date") || same_name(column, "Time")) {
      warnings.push_back(name + " reads the " + column + " column, which is no stick; pick its " +
                         "column with --" + name);
    } else if (!facts[c].any_number) {
      warnings.push_back(name + " reads " + quoted(column) +
                         ", which holds no number in any record; pick its column with --" + name);
    } else if (!facts[c].changes) {
      warnings.push_back(name + " reads " + quoted(column) +
                         ", which never changes; pick its column with --" + name);
    }
  }
  // A saved mapping still wins, but on a radio log it should read the
  // radio's sticks or channels.
  const auto defaults = settings::default_mapping(header.names);
  if (resolved.notes.saved && defaults) {
    std::string misplaced;
    std::string fix;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      const std::string column = title(c);
      if (resolved.notes.given[c] || is_channel_column(column) || is_stick_column(column)) {
        continue;
      }
      const std::string name(channel_name(Channel(c)));
      misplaced += (misplaced.empty() ? "" : ", ") + name + " on " + quoted(column);
      fix += " --" + name + " \"" +
             header.names[static_cast<std::size_t>(defaults->selector_index[c])] + "\"";
    }
    if (!misplaced.empty()) {
      warnings.push_back("the mapping saved by the window puts " + misplaced +
                         ", no stick or channel column of this radio log; give" + fix +
                         (defaults->kind == settings::DefaultKind::sticks
                              ? " for the radio's sticks"
                              : " for the radio's default channels"));
    }
  }
  if (resolved.notes.saved && !resolved.notes.reverse_given) {
    for (std::string& warning : mirrored_warnings(header, header_line, resolved)) {
      warnings.push_back(std::move(warning));
    }
  }
  return warnings;
}

bool looks_like_stick_log(const LineStore& lines, std::size_t records) {
  if (!printable(lines[0])) {
    return false;
  }
  // Text has printable lines; a binary file split at its line-end bytes has
  // almost none.
  constexpr std::size_t kLooked = 16;
  records = std::min({records, kLooked, lines.size() - 1});
  for (std::size_t r = 1; r <= records; ++r) {
    if (printable(lines[r])) {
      return true;
    }
  }
  return records == 0;
}

bool looks_like_radio_log(const HeaderColumns& header, bool time_column,
                          const std::array<ColumnFacts, kChannelCount>& facts) {
  // A semicolon log of columns is the window's, which shows whatever it
  // holds; a header of one field alone (a comment line before another
  // device's table) names no column of a log either way.
  if (time_column || (header.separator != ',' && header.separators > 0)) {
    return true;
  }
  const bool radio_column = std::any_of(
      header.names.begin(), header.names.end(),
      [](const auto& name) { return is_stick_column(name) || is_channel_column(name); });
  return radio_column || std::any_of(facts.begin(), facts.end(),
                                     [](const ColumnFacts& column) { return column.any_number; });
}

}  // namespace davrinex::exporter
