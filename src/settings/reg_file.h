// The registry model kept in memory and its text form, the registry editor's
// export format ("REGEDIT4"). Plain values and pure functions: reading and
// writing the file, and deciding when to do so, is left to FileRegistry.
// Key and value names compare case-insensitively (ASCII letters only) and
// keep their spelling; strings are 8-bit bytes, kept byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/registry.h"

namespace davrinex::settings {

struct RegValue {
  std::string name;  // "" is the key's default value, written as @
  std::uint32_t type = reg_type::none;
  std::vector<std::uint8_t> data;  // raw bytes; a REG_SZ includes its closing NUL
};

struct RegKeyData {
  std::string path;              // full path, root first: "HKEY_LOCAL_MACHINE\SOFTWARE\Orv"
  std::vector<RegValue> values;  // in file order
};

// The keys in file order; a key is listed only when it is a section of the
// file or was created, though its parents count as existing too.
struct RegModel {
  std::vector<RegKeyData> keys;
};

// "HKEY_LOCAL_MACHINE" and its kin.
std::string_view root_name(RegRoot root);

// The full path of `subkey` under `root`; empty path components are dropped.
std::string key_path(RegRoot root, std::string_view subkey);

// The first line of the files that format_reg_file writes.
inline constexpr std::string_view kRegEdit4Header = "REGEDIT4";

// ASCII letters in lower case, every other byte as it is: names compare
// by it.
char fold_case(char c);
bool names_equal(std::string_view a, std::string_view b);

RegKeyData* find_key(RegModel& model, std::string_view path);
const RegKeyData* find_key(const RegModel& model, std::string_view path);

// True when the key or any key below it is in the model, as the registry
// keeps the parents of every key.
bool key_exists(const RegModel& model, std::string_view path);

// Gives the key, adding it and each missing parent below the root.
RegKeyData& create_key(RegModel& model, std::string_view path);

const RegValue* find_value(const RegKeyData& key, std::string_view name);

// Replaces the value of that name in place, or appends it.
void set_value(RegKeyData& key, RegValue value);

// Parses a store file: "REGEDIT4" or "Windows Registry Editor Version 5.00"
// (8-bit, or UTF-16LE with a byte order mark), CRLF or LF line ends, blank
// lines, ';' comments and continued hex lines. Empty when anything does not
// parse: the file is damaged.
std::optional<RegModel> parse_reg_file(std::string_view bytes);

// The "REGEDIT4" text of the model, CRLF line ends, long hex data continued
// over several lines as the registry editor writes it.
std::string format_reg_file(const RegModel& model);

}  // namespace davrinex::settings
