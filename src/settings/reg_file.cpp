#include "settings/reg_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "stick_log/record.h"
#include "text/cp1250.h"

namespace davrinex::settings {

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && names_equal(text.substr(0, prefix.size()), prefix);
}

// 1 to 8 hex digits and nothing else.
std::optional<std::uint32_t> parse_hex_u32(std::string_view text) {
  if (text.empty() || text.size() > 8) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (const char c : text) {
    const int d = hex_digit(c);
    if (d < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return value;
}

// "01,02 , ff" with an optional trailing comma; empty gives no bytes.
std::optional<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  text = trim(text);
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = trim(text.substr(0, comma));
    if (item.empty() || item.size() > 2) {
      return std::nullopt;
    }
    const auto value = parse_hex_u32(item);
    if (!value) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(*value));
    if (comma == std::string_view::npos) {
      break;
    }
    text = trim(text.substr(comma + 1));
  }
  return bytes;
}

// Reads a quoted string with the escapes \\ and \" from the start of `text`;
// `rest` gets what follows the closing quote.
std::optional<std::string> parse_quoted(std::string_view text, std::string_view& rest) {
  if (text.empty() || text.front() != '"') {
    return std::nullopt;
  }
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      rest = text.substr(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) {
        return std::nullopt;
      }
      out.push_back(text[++i]);
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

std::optional<RegValue> parse_data(std::string_view data) {
  RegValue value;
  if (!data.empty() && data.front() == '"') {
    std::string_view rest;
    auto text = parse_quoted(data, rest);
    if (!text || !trim(rest).empty()) {
      return std::nullopt;
    }
    value.type = reg_type::sz;
    value.data.assign(text->begin(), text->end());
    value.data.push_back(0);
    return value;
  }
  if (starts_with_nocase(data, "dword:")) {
    const auto number = parse_hex_u32(trim(data.substr(6)));
    if (!number) {
      return std::nullopt;
    }
    value.type = reg_type::dword;
    for (int shift = 0; shift < 32; shift += 8) {
      value.data.push_back(static_cast<std::uint8_t>(*number >> shift));
    }
    return value;
  }
  if (starts_with_nocase(data, "hex:")) {
    value.type = reg_type::binary;
    data.remove_prefix(4);
  } else if (starts_with_nocase(data, "hex(")) {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    const auto type = parse_hex_u32(data.substr(4, close - 4));
    if (!type) {
      return std::nullopt;
    }
    value.type = *type;
    data.remove_prefix(close + 2);
  } else {
    return std::nullopt;
  }
  auto bytes = parse_hex_bytes(data);
  if (!bytes) {
    return std::nullopt;
  }
  value.data = std::move(*bytes);
  return value;
}

// A value line: "name"=data or @=data.
std::optional<RegValue> parse_value_line(std::string_view line) {
  std::string name;
  std::string_view rest;
  if (line.front() == '@') {
    rest = line.substr(1);
  } else {
    auto quoted = parse_quoted(line, rest);
    if (!quoted) {
      return std::nullopt;
    }
    name = std::move(*quoted);
  }
  rest = trim(rest);
  if (rest.empty() || rest.front() != '=') {
    return std::nullopt;
  }
  auto value = parse_data(trim(rest.substr(1)));
  if (value) {
    value->name = std::move(name);
  }
  return value;
}

// A section's key path: components separated by single backslashes under a
// root named HKEY_...; an empty component does not parse.
bool valid_key_path(std::string_view path) {
  if (!starts_with_nocase(path, "HKEY_")) {
    return false;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('\\', start);
    const std::size_t length = (end == std::string_view::npos ? path.size() : end) - start;
    if (length == 0) {
      return false;
    }
    if (end == std::string_view::npos) {
      return true;
    }
    start = end + 1;
  }
}

// Hashes a name as it compares: ASCII letters in lower case (FNV-1a).
std::size_t folded_hash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(fold_case(c))) * 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

// The keys of a model being parsed, found by their names, so that a file of
// many sections reads in time linear in its size: an open-addressing table
// of positions in the model's key list, with each key's hash beside it.
class KeyIndex {
 public:
  explicit KeyIndex(RegModel& model) : model_(model), slots_(64, kEmpty) {}

  // The section's key, added when it is new; gives its position.
  std::size_t key(std::string_view path) {
    const std::size_t hash = folded_hash(path);
    std::size_t slot = hash & (slots_.size() - 1);
    for (; slots_[slot] != kEmpty; slot = (slot + 1) & (slots_.size() - 1)) {
      const std::size_t key = slots_[slot];
      if (hashes_[key] == hash && names_equal(model_.keys[key].path, path)) {
        return key;
      }
    }
    const std::size_t key = model_.keys.size();
    model_.keys.push_back(RegKeyData{std::string(path), {}});
    hashes_.push_back(hash);
    slots_[slot] = key;
    if (2 * model_.keys.size() > slots_.size()) {
      grow();
    }
    return key;
  }

 private:
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

  void grow() {
    std::vector<std::size_t> slots(2 * slots_.size(), kEmpty);
    for (std::size_t key = 0; key < hashes_.size(); ++key) {
      std::size_t slot = hashes_[key] & (slots.size() - 1);
      while (slots[slot] != kEmpty) {
        slot = (slot + 1) & (slots.size() - 1);
      }
      slots[slot] = key;
    }
    slots_ = std::move(slots);
  }

  RegModel& model_;
  std::vector<std::size_t> slots_;   // positions of keys, or kEmpty
  std::vector<std::size_t> hashes_;  // by position
};

// set_value for a key that may hold very many values: past a few, its
// values are found through an index of their names, kept per key.
class ValueIndex {
 public:
  void set(RegKeyData& key, std::size_t position, RegValue value) {
    constexpr std::size_t kFewValues = 16;
    if (key.values.size() < kFewValues) {
      set_value(key, std::move(value));
      return;
    }
    std::unordered_map<std::string, std::size_t>& names = indexed_[position];
    if (names.empty()) {
      for (std::size_t i = 0; i < key.values.size(); ++i) {
        names.try_emplace(folded(key.values[i].name), i);
      }
    }
    const auto [it, added] = names.try_emplace(folded(value.name), key.values.size());
    if (added) {
      key.values.push_back(std::move(value));
      return;
    }
    RegValue& existing = key.values[it->second];
    existing.type = value.type;
    existing.data = std::move(value.data);
  }

 private:
  static std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
      c = fold_case(c);
    }
    return out;
  }

  std::unordered_map<std::size_t, std::unordered_map<std::string, std::size_t>> indexed_;
};

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A line end closes a line; it does not open an empty one after it.
  while (start < text.size() || (start == 0 && text.empty())) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A file written by the Windows registry editor in its Unicode form becomes
// the 8-bit Windows-1250 text the rest of the store works in. A character
// that has no place in that code page makes the file unreadable.
std::optional<std::string> utf16le_to_cp1250(std::string_view bytes) {
  if (bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8);
    const std::optional<std::uint8_t> byte = text::unicode_to_cp1250(unit);
    if (!byte) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace

std::optional<RegModel> parse_reg_file(std::string_view bytes) {
  std::string converted;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    auto text = utf16le_to_cp1250(bytes.substr(2));
    if (!text) {
      return std::nullopt;
    }
    converted = std::move(*text);
    bytes = converted;
  }
  const std::vector<std::string_view> lines = split_lines(bytes);
  const std::string_view header = trim(lines.front());
  if (header != kRegEdit4Header && header != kHeader5) {
    return std::nullopt;
  }
  RegModel model;
  KeyIndex keys(model);
  ValueIndex values;
  std::optional<std::size_t> current;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = trim(lines[i]);
    if (line.empty() || line.front() == ';') {
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']') {
        return std::nullopt;
      }
      const std::string_view path = line.substr(1, line.size() - 2);
      if (!valid_key_path(path)) {
        return std::nullopt;
      }
      current = keys.key(path);
      continue;
    }
    if (!current) {
      return std::nullopt;
    }
    // Hex data may go on over the next lines, each one ended by a backslash.
    // Nothing else can end in a backslash: a string ends with its quote.
    std::string joined;
    if (line.back() == '\\') {
      joined = line;
      while (!joined.empty() && joined.back() == '\\') {
        if (i + 1 >= lines.size()) {
          return std::nullopt;
        }
        joined.pop_back();
        joined += trim(lines[++i]);
      }
      line = joined;
    }
    auto value = parse_value_line(line);
    if (!value) {
      return std::nullopt;
    }
    values.set(model.keys[*current], *current, std::move(*value));
  }
  return model;
}

}  // namespace davrinex::settings
