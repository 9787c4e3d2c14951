// Split_header on arbitrary text: the names are the fields after the first
// semicolon, without double quotes, and the count is that of the semicolons.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "stick_log/log_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  const davrinex::HeaderColumns columns = davrinex::Split_header(header);

  std::string unquoted = header;
  unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
  const auto semicolons = std::count(header.begin(), header.end(), ';');
  if (columns.separators != semicolons) {
    std::abort();
  }
  if (columns.names.size() != static_cast<std::size_t>(std::max<long>(semicolons, 1))) {
    std::abort();
  }
  std::string joined;
  for (std::size_t i = 0; i < columns.names.size(); ++i) {
    joined += (i > 0 ? ";" : "") + columns.names[i];
  }
  const std::size_t first = unquoted.find(';');
  if (joined != (first == std::string::npos ? unquoted : unquoted.substr(first + 1))) {
    std::abort();
  }
  return 0;
}
