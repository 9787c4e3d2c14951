// The settings store over the real Windows registry (advapi32). Each key
// object wraps one HKEY, created with full access or opened for reading
// (KEY_READ); the calls are exactly
// RegCreateKeyExA, RegOpenKeyExA, RegQueryValueExA, RegSetValueExA and
// RegCloseKey. What to store and when is mapping.h's business.
#pragma once

#include "settings/registry.h"

namespace davrinex::platform {

class WinRegistry : public settings::Registry {
 public:
  std::unique_ptr<settings::RegistryKey> create_key(settings::RegRoot root,
                                                    std::string_view path) override;
  std::unique_ptr<settings::RegistryKey> open_key(settings::RegRoot root,
                                                  std::string_view path) override;
};

}  // namespace davrinex::platform
