// Number conversion against std::from_chars, and record decoding on
// arbitrary lines and mappings, at semicolons and at commas. The first five
// bytes choose the mapping.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stick_log/record.h"

namespace {

bool all_of(std::string_view text, bool (*accept)(char)) {
  for (const char c : text) {
    if (!accept(c)) {
      return false;
    }
  }
  return true;
}

bool is_decimal(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The conversion rules, restated with the standard library's parsers.
std::int32_t expected_number(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  std::string_view hex;
  if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
    hex = text.substr(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = text.substr(2);
  } else {
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
      digits.remove_prefix(1);
    }
    if (digits.empty() || !all_of(digits, is_decimal)) {
      return 0;
    }
    // from_chars takes a minus but no plus.
    const std::string_view parsed = text[0] == '+' ? digits : text;
    std::int32_t value = 0;
    const auto result = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    return result.ec == std::errc() ? value : 0;
  }
  if (hex.empty() || !all_of(hex, is_hex)) {
    return 0;
  }
  std::uint32_t value = 0;
  const auto result = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  return result.ec == std::errc() ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (davrinex::convert_number(text) != expected_number(text)) {
    std::abort();
  }
  if (size < 5) {
    return 0;
  }
  davrinex::ChannelMapping mapping;
  for (std::size_t c = 0; c < davrinex::kChannelCount; ++c) {
    // Mostly small columns, now and then one far beyond any record.
    const auto byte = static_cast<std::int8_t>(data[c]);
    mapping.selector_index[c] = byte == -128 ? 2147483647 : byte % 8;
    mapping.reversed[c] = (data[4] >> c & 1) != 0;
  }
  const davrinex::StickPositions before{1, 2, 3, 4};
  const davrinex::StickPositions after = davrinex::decode_record(text.substr(5), mapping, before);
  if (text.size() == 5 && after != before) {
    std::abort();
  }
  for (const std::int32_t v : after) {
    if (text.size() > 5 && (v < -110 || v > 110)) {
      std::abort();
    }
  }
  // Neither separator is part of a number: a line read at commas decodes as
  // the same line with commas and semicolons swapped read at semicolons.
  std::string swapped(text.substr(5));
  for (char& c : swapped) {
    c = c == ',' ? ';' : c == ';' ? ',' : c;
  }
  if (davrinex::decode_record(text.substr(5), mapping, before, ',') !=
      davrinex::decode_record(swapped, mapping, before)) {
    std::abort();
  }
  return 0;
}
