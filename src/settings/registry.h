// A registry-style store: hierarchical keys under named roots, holding
// named values that each have a type and raw bytes. Only the operations the
// program needs: create a key (with its missing parents), open an existing
// key, test whether a value exists, read a value into a 4-byte buffer, write
// a 4-byte integer, close. A key whose open failed makes every value call
// fail: a test reports the value absent, a read or a write fails.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace davrinex::settings {

enum class RegRoot { classes_root, current_user, local_machine, users, current_config };

// The standard value types, kept as their type numbers.
namespace reg_type {
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t sz = 1;
inline constexpr std::uint32_t expand_sz = 2;
inline constexpr std::uint32_t binary = 3;
inline constexpr std::uint32_t dword = 4;  // 4 bytes, little-endian
inline constexpr std::uint32_t dword_big_endian = 5;
inline constexpr std::uint32_t link = 6;
inline constexpr std::uint32_t multi_sz = 7;
inline constexpr std::uint32_t qword = 11;
}  // namespace reg_type

// The outcome of reading a value into a 4-byte buffer.
struct ValueRead {
  enum class Status {
    ok,         // type, size and data are set
    more_data,  // the data is longer than 4 bytes; type and size are set
    failed,     // no such value, or no open key
  };
  Status status = Status::failed;
  std::uint32_t type = reg_type::none;
  std::uint32_t size = 0;              // bytes of the value's data
  std::array<std::uint8_t, 4> data{};  // the first `size` bytes are the value's, the rest 0
};

// One open (or failed) key. Closing is idempotent; the destructor closes.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  virtual bool is_open() const = 0;
  virtual bool value_exists(std::string_view name) = 0;
  virtual ValueRead read_value(std::string_view name) = 0;
  // Writes a REG_DWORD, replacing any value of that name. False on failure.
  virtual bool write_dword(std::string_view name, std::int32_t value) = 0;
  virtual void close() = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens the key with full access, creating it and its missing parents.
  // Never null: a key that could not be opened reports is_open() false.
  virtual std::unique_ptr<RegistryKey> create_key(RegRoot root, std::string_view path) = 0;
  // Opens an existing key for reading only, so that a key the user may
  // read but not write still gives its values; never creates anything.
  virtual std::unique_ptr<RegistryKey> open_key(RegRoot root, std::string_view path) = 0;
};

}  // namespace davrinex::settings
