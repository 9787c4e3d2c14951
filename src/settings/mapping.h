// The saved column mapping: four selector indices and four reverse flags,
// eight REG_DWORD values under HKEY_LOCAL_MACHINE\SOFTWARE\Orv\Davrinex.
// Saving writes all eight in a fixed order; restoring reads them back and
// applies them to the window's controls through MappingControls.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/registry.h"
#include "stick_log/record.h"

namespace davrinex::settings {

inline constexpr RegRoot kMappingRoot = RegRoot::local_machine;
inline constexpr std::string_view kMappingKey = "SOFTWARE\\Orv\\Davrinex";
inline constexpr std::array<std::string_view, kChannelCount> kPosValues = {"roll_pos", "nick_pos",
                                                                           "yaw_pos", "gas_pos"};
inline constexpr std::array<std::string_view, kChannelCount> kRevValues = {"roll_rev", "nick_rev",
                                                                           "yaw_rev", "gas_rev"};

// "Failed to set data for '%s'", "Failed to get data for '%s'",
// "Invalid data type for '%s'".
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window's selectors and reverse boxes as the mapping sees them.
class MappingControls {
 public:
  virtual ~MappingControls() = default;
  virtual std::int32_t selector_index(Channel channel) const = 0;  // -1: none
  virtual bool reversed(Channel channel) const = 0;
  // Runs the box's click handler when the state changes.
  virtual void set_reversed(Channel channel, bool reversed) = 0;
  // Runs no change handler.
  virtual void set_selector_index(Channel channel, std::int32_t index) = 0;
  // Shows an error in the default error box; the restore then goes on.
  virtual void report_error(const std::exception& error) = 0;
};

// Writes the eight values: the four indices, then the four flags (0 or 1).
// A failing write raises RegistryError naming its value; the values after
// it are not written. The key is closed on every way out.
void save_mapping(Registry& registry, const MappingControls& controls);

// Whether the store holds any of the eight values: whether a mapping was
// saved at all, readable or not. A store that cannot be read holds none.
bool mapping_saved(Registry& registry);

// Reads the four indices, then the four flags, setting each reverse box
// whose flag is stored; then applies each index that is below `separators`.
// An unreadable value is reported, counts as absent, and the restore goes on.
void restore_mapping(Registry& registry, std::int32_t separators, MappingControls& controls);

}  // namespace davrinex::settings
