// Writing the registry model as the registry editor's "REGEDIT4" text.
#include "settings/reg_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace davrinex::settings {
namespace {

constexpr std::string_view kEol = "\r\n";

// The registry editor breaks a hex line once it has reached this width.
constexpr std::size_t kHexLineWidth = 77;

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void append_hex_data(std::string& out, std::string_view prefix,
                     const std::vector<std::uint8_t>& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += prefix;
  std::size_t column = prefix.size();
  for (std::size_t i = 0; i < data.size(); ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 0xF]);
    column += 2;
    if (i + 1 == data.size()) {
      break;
    }
    out.push_back(',');
    ++column;
    if (column >= kHexLineWidth) {
      out += "\\";
      out += kEol;
      out += "  ";
      column = 2;
    }
  }
}

// A REG_SZ goes out as a quoted string only when that gives back the same
// bytes: one closing NUL, no other NUL, nothing that would end the line.
bool writable_as_string(const RegValue& value) {
  const auto& d = value.data;
  if (value.type != reg_type::sz || d.empty() || d.back() != 0) {
    return false;
  }
  return std::none_of(d.begin(), d.end() - 1,
                      [](std::uint8_t b) { return b == 0 || b == '\r' || b == '\n'; });
}

std::string type_number(std::uint32_t type) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[type & 0xF]);
    type >>= 4;
  } while (type != 0);
  return digits;
}

void append_value(std::string& out, const RegValue& value) {
  const std::string name = value.name.empty() ? "@" : quote(value.name);
  if (writable_as_string(value)) {
    out += name + "=" +
           quote(std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                  value.data.size() - 1));
  } else if (value.type == reg_type::dword && value.data.size() == 4) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += name + "=dword:";
    for (int i = 3; i >= 0; --i) {
      out.push_back(kDigits[value.data[static_cast<std::size_t>(i)] >> 4]);
      out.push_back(kDigits[value.data[static_cast<std::size_t>(i)] & 0xF]);
    }
  } else if (value.type == reg_type::binary) {
    append_hex_data(out, name + "=hex:", value.data);
  } else {
    append_hex_data(out, name + "=hex(" + type_number(value.type) + "):", value.data);
  }
  out += kEol;
}

}  // namespace

std::string format_reg_file(const RegModel& model) {
  std::string out(kRegEdit4Header);
  out += kEol;
  out += kEol;
  for (const auto& key : model.keys) {
    out += '[';
    out += key.path;
    out += ']';
    out += kEol;
    for (const auto& value : key.values) {
      append_value(out, value);
    }
    out += kEol;
  }
  return out;
}

}  // namespace davrinex::settings
