#include "settings/mapping.h"

#include <memory>
#include <optional>

namespace davrinex::settings {

namespace {

std::string message(std::string_view format_head, std::string_view name) {
  std::string text(format_head);
  text += " '";
  text += name;
  text += "'";
  return text;
}

// Closes the key on every way out of an operation, errors included.
class KeyCloser {
 public:
  explicit KeyCloser(RegistryKey& key) : key_(key) {}
  ~KeyCloser() { key_.close(); }
  KeyCloser(const KeyCloser&) = delete;
  KeyCloser& operator=(const KeyCloser&) = delete;

 private:
  RegistryKey& key_;
};

// Reads one REG_DWORD. A value that cannot be read is shown in the error box
// and counts as absent, so that one bad value does not stop every later
// Open: the restore completes and the next save rewrites it.
std::optional<std::int32_t> read_dword(RegistryKey& key, std::string_view name,
                                       MappingControls& controls) {
  if (!key.value_exists(name)) {
    return std::nullopt;
  }
  const ValueRead read = key.read_value(name);
  if (read.status != ValueRead::Status::ok) {
    controls.report_error(RegistryError(message("Failed to get data for", name)));
    return std::nullopt;
  }
  if (read.type != reg_type::dword) {
    controls.report_error(RegistryError(message("Invalid data type for", name)));
    return std::nullopt;
  }
  // A shorter value has its missing high bytes 0.
  const std::uint32_t bits = static_cast<std::uint32_t>(read.data[0]) |
                             static_cast<std::uint32_t>(read.data[1]) << 8 |
                             static_cast<std::uint32_t>(read.data[2]) << 16 |
                             static_cast<std::uint32_t>(read.data[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

void write_dword(RegistryKey& key, std::string_view name, std::int32_t value) {
  if (!key.write_dword(name, value)) {
    throw RegistryError(message("Failed to set data for", name));
  }
}

}  // namespace

void save_mapping(Registry& registry, const MappingControls& controls) {
  // The result of the open is not looked at: a key that could not be opened
  // makes the first write fail.
  const std::unique_ptr<RegistryKey> key = registry.create_key(kMappingRoot, kMappingKey);
  const KeyCloser closer(*key);
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    write_dword(*key, kPosValues[i], controls.selector_index(static_cast<Channel>(i)));
  }
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    write_dword(*key, kRevValues[i], controls.reversed(static_cast<Channel>(i)) ? 1 : 0);
  }
}

bool mapping_saved(Registry& registry) {
  const std::unique_ptr<RegistryKey> key = registry.open_key(kMappingRoot, kMappingKey);
  const KeyCloser closer(*key);
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    if (key->value_exists(kPosValues[i]) || key->value_exists(kRevValues[i])) {
      return true;
    }
  }
  return false;
}

void restore_mapping(Registry& registry, std::int32_t separators, MappingControls& controls) {
  std::array<std::int32_t, kChannelCount> index{};
  {
    // An absent key reads as a key without values.
    const std::unique_ptr<RegistryKey> key = registry.open_key(kMappingRoot, kMappingKey);
    const KeyCloser closer(*key);
    for (std::size_t i = 0; i < kChannelCount; ++i) {
      if (const auto value = read_dword(*key, kPosValues[i], controls)) {
        index[i] = *value;
      }
    }
    // Setting a box runs its click handler when the state changes.
    for (std::size_t i = 0; i < kChannelCount; ++i) {
      if (const auto value = read_dword(*key, kRevValues[i], controls)) {
        controls.set_reversed(static_cast<Channel>(i), *value != 0);
      }
    }
  }
  // An index at or beyond the separator count names no entry of the
  // selectors; a negative one clears the selection.
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    if (index[i] < separators) {
      controls.set_selector_index(static_cast<Channel>(i), index[i]);
    }
  }
}

}  // namespace davrinex::settings
