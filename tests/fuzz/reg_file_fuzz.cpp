// The store file's parser on arbitrary bytes. Whatever parses must format
// to a text that parses again to the same model, and formatting that model
// must give the same text: a save never changes what a later load reads.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "settings/reg_file.h"

namespace {

using davrinex::settings::format_reg_file;
using davrinex::settings::parse_reg_file;
using davrinex::settings::RegModel;

void check(bool ok) {
  if (!ok) {
    std::abort();
  }
}

bool same(const RegModel& a, const RegModel& b) {
  if (a.keys.size() != b.keys.size()) {
    return false;
  }
  for (std::size_t k = 0; k < a.keys.size(); ++k) {
    const auto& x = a.keys[k];
    const auto& y = b.keys[k];
    if (x.path != y.path || x.values.size() != y.values.size()) {
      return false;
    }
    for (std::size_t v = 0; v < x.values.size(); ++v) {
      if (x.values[v].name != y.values[v].name || x.values[v].type != y.values[v].type ||
          x.values[v].data != y.values[v].data) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<RegModel> model = parse_reg_file(bytes);
  if (!model) {
    return 0;
  }
  const std::string text = format_reg_file(*model);
  const std::optional<RegModel> again = parse_reg_file(text);
  check(again.has_value());
  check(same(*model, *again));
  check(format_reg_file(*again) == text);
  return 0;
}
