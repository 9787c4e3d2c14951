#include "platform/win_registry.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace davrinex::platform {

using settings::RegistryKey;
using settings::RegRoot;
using settings::ValueRead;
namespace reg_type = settings::reg_type;

namespace {

HKEY root_key(RegRoot root) {
  switch (root) {
    case RegRoot::classes_root:
      return HKEY_CLASSES_ROOT;
    case RegRoot::current_user:
      return HKEY_CURRENT_USER;
    case RegRoot::local_machine:
      return HKEY_LOCAL_MACHINE;
    case RegRoot::users:
      return HKEY_USERS;
    case RegRoot::current_config:
      return HKEY_CURRENT_CONFIG;
  }
  return HKEY_LOCAL_MACHINE;
}

// One HKEY, or none when the open failed: then every value call fails
// without reaching the system, as with a key that was never there.
class WinRegistryKey : public RegistryKey {
 public:
  explicit WinRegistryKey(HKEY key) : key_(key) {}
  WinRegistryKey(const WinRegistryKey&) = delete;
  WinRegistryKey& operator=(const WinRegistryKey&) = delete;
  ~WinRegistryKey() override { close(); }

  bool is_open() const override { return key_ != nullptr; }

  bool value_exists(std::string_view name) override {
    if (key_ == nullptr) {
      return false;
    }
    // A query without a buffer succeeds for any value of that name.
    const std::string value_name(name);
    return RegQueryValueExA(key_, value_name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
  }

  ValueRead read_value(std::string_view name) override {
    ValueRead result;
    if (key_ == nullptr) {
      return result;
    }
    const std::string value_name(name);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(result.data.size());
    BYTE buffer[4] = {};
    const LONG status = RegQueryValueExA(key_, value_name.c_str(), nullptr, &type, buffer, &size);
    if (status == ERROR_SUCCESS) {
      result.status = ValueRead::Status::ok;
      std::memcpy(result.data.data(), buffer, std::min<std::size_t>(size, result.data.size()));
    } else if (status == ERROR_MORE_DATA) {
      result.status = ValueRead::Status::more_data;
    } else {
      return result;
    }
    result.type = type;
    result.size = size;
    return result;
  }

  bool write_dword(std::string_view name, std::int32_t value) override {
    if (key_ == nullptr) {
      return false;
    }
    const std::string value_name(name);
    // REG_DWORD is little-endian, as is every machine this runs on.
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(key_, value_name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
  }

  void close() override {
    if (key_ != nullptr) {
      RegCloseKey(key_);
      key_ = nullptr;
    }
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> WinRegistry::create_key(RegRoot root, std::string_view path) {
  const std::string key_path(path);
  HKEY key = nullptr;
  if (RegCreateKeyExA(root_key(root), key_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    key = nullptr;
  }
  return std::make_unique<WinRegistryKey>(key);
}

std::unique_ptr<RegistryKey> WinRegistry::open_key(RegRoot root, std::string_view path) {
  const std::string key_path(path);
  HKEY key = nullptr;
  // Read access only: a user who may read the key but not write it still
  // gets the saved values.
  if (RegOpenKeyExA(root_key(root), key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    key = nullptr;
  }
  return std::make_unique<WinRegistryKey>(key);
}

}  // namespace davrinex::platform
